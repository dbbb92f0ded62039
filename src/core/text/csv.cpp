/*
 * Builds CSV text and writes it out. csvNumber() and csvField() each make one cell, csvLine()
 * joins cells, and writeCsvLines() stores finished lines. csvLine() adds no quotes, so text that
 * may hold a comma, quote or line break must pass through csvField() first.
 */
#include "core/text/csv.h"

#include "core/text/textfile.h"

#include <charconv>
#include <cmath>

namespace core {

std::string csvNumber(double value)
{
    // NaN and infinities become an empty cell.
    if (!std::isfinite(value))
        return {};
    if (value == 0.0)
        return "0"; // also for -0
    // The shortest digits that read back to the same value, in scientific form: "1.2345e-03".
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
    const std::string_view text(buf, static_cast<std::size_t>(end - buf));
    const std::size_t e = text.find('e');
    int exponent = 0;
    // from_chars takes a minus sign but rejects a plus, so only '+' is skipped.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    if (exponent < -5 || exponent >= 15)
        return std::string(text);
    // Plain digits between 1e-5 and 1e15, as other programs write such numbers.
    std::string digits;
    std::string out = value < 0.0 ? "-" : "";
    for (const char c : text.substr(0, e))
        if (c >= '0' && c <= '9')
            digits += c;
    // For 0.0012345 the exponent is -3, so two zeros precede the digits 12345.
    if (exponent < 0) {
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        // 1200 has digits "12" and whole = 4, so two zeros are appended; 12.5 has "125" and whole
        // = 2, so the point falls inside.
        if (digits.size() <= whole) {
            out += digits + std::string(whole - digits.size(), '0');
        } else {
            out += digits.substr(0, whole) + "." + digits.substr(whole);
        }
    }
    return out;
}

std::string csvField(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        // Inner quotes are doubled: a"b becomes "a""b".
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string csvLine(const std::vector<std::string>& cells)
{
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += ',';
        line += cells[i];
    }
    return line;
}

void writeCsvLines(const std::filesystem::path& path, const std::vector<std::string>& lines)
{
    AtomicFileWriter file(path);
    std::string block;
    for (const std::string& line : lines) {
        block += line;
        block += "\r\n";
    }
    // The last line ends in CRLF too; no lines give an empty block.
    file.write(block);
    file.commit();
}

} // namespace core
