#pragma once

#include <stdexcept>
#include <string>

namespace core {

/// An input or output problem with the place where it happened. `what()` is the full
/// text shown to the user ("file, line N, column M: ...").
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& text) : std::runtime_error(text), message_(text) {}
    Error(std::string file, long line, long column, const std::string& text)
        : std::runtime_error(compose(file, line, column, text)), message_(text), file_(std::move(file)),
          line_(line), column_(column)
    {
    }

    const std::string& message() const { return message_; }
    const std::string& file() const { return file_; }
    long line() const { return line_; }     ///< 1-based, 0 when unknown
    long column() const { return column_; } ///< 1-based, 0 when unknown

private:
    static std::string compose(const std::string& file, long line, long column, const std::string& text)
    {
        std::string s = file;
        if (line > 0)
            s += (s.empty() ? "line " : ", line ") + std::to_string(line);
        if (column > 0)
            s += ", column " + std::to_string(column);
        return s.empty() ? text : s + ": " + text;
    }

    std::string message_;
    std::string file_;
    long line_ = 0;
    long column_ = 0;
};

} // namespace core
