#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace core {

/// What a streamed XML document tells its reader, element by element.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    /// An element begins. `attributes` holds name, value pairs and ends with a null pointer.
    virtual void start(std::string_view name, const char* const* attributes) = 0;
    /// An element ends.
    virtual void end(std::string_view name) { (void)name; }
};

/// The value of attribute `name` among `attributes` (name, value pairs ending with a null
/// pointer), or null when the element does not carry it.
const char* xmlAttribute(const char* const* attributes, std::string_view name);

/// Reads an XML document with a streaming parser, a block at a time, so that a document far
/// larger than memory can be read: a file, plain or gzip-compressed (told apart by its first
/// bytes, not by its name), or a text in memory. Element starts and ends go to a handler as
/// they are met. A malformed document stops the reading with core::Error naming the source and
/// the parser's line and column.
class XmlReader {
public:
    /// Opens `path`. Throws core::Error when it cannot be opened.
    explicit XmlReader(const std::filesystem::path& path);
    /// Reads `text`; `origin` names it in errors.
    XmlReader(std::string text, std::string origin);
    ~XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    /// Parses the next block, handing its elements to `handler`; false once the document has
    /// ended (and was well formed). Throws core::Error for a malformed document or a file that
    /// cannot be read; an exception thrown by the handler stops the reading and comes through.
    bool next(XmlHandler& handler);
    /// Parses the rest of the document.
    void readAll(XmlHandler& handler)
    {
        while (next(handler)) {
        }
    }
    /// Ends the reading after the element being handled: the next `next` returns false. For a
    /// look at the start of a document only.
    void stop();

    /// 1-based line and column of the element being handled (of the fault, after an error).
    long line() const;
    long column() const;
    /// An error at the element being handled: "<origin>, line L, column C: <text>".
    [[noreturn]] void fail(const std::string& text) const;
    const std::string& origin() const { return origin_; }

    /// Bytes of the source consumed so far (compressed bytes for a compressed file) and the
    /// source's size, for progress.
    std::int64_t consumed() const;
    std::int64_t size() const { return size_; }

private:
    struct Source;
    struct Parser;
    void throwParserError() const;

    std::string origin_;
    std::int64_t size_ = 0;
    std::unique_ptr<Source> source_;
    std::unique_ptr<Parser> parser_;
    bool finished_ = false;
    bool stopped_ = false;
};

/// Name of the first element of the document in `path` (plain or gzip-compressed); empty when
/// the file cannot be read or holds no element before a fault of its XML.
std::string xmlRootElement(const std::filesystem::path& path);

} // namespace core
