/*
 * Builds the quoted excerpt of a text that error messages show. The text is walked one UTF-8
 * sequence at a time: a decoder checks the bytes and yields the code point, which decides whether
 * they are copied or written as hex escapes. Bytes that do not decode are taken singly, so the
 * walk picks up again at the next valid sequence.
 */
#include "core/text/quote.h"

namespace core {

namespace {

/// Length of the valid UTF-8 sequence at `s[i]` (shortest form, no surrogate, at most
/// U+10FFFF), 0 when the bytes there are not one; `code` receives its code point.
std::size_t utf8Sequence(std::string_view s, std::size_t i, char32_t& code)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    std::size_t n = 0;
    char32_t least = 0;
    if (c < 0x80) {
        code = c;
        return 1;
    }
    // 0xC0 and 0xC1 are left out because they could only begin an overlong form of an ASCII
    // character.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        code = c & 0x1Fu;
        least = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        code = c & 0x0Fu;
        least = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        code = c & 0x07u;
        least = 0x10000;
    } else {
        return 0;
    }
    if (i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0u) != 0x80u)
            return 0;
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 0xE9.
        code = (code << 6) | (b(i + k) & 0x3Fu);
    }
    // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below the least value
    // for three bytes, and ED A0 80 to the surrogate 0xD800.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return n;
}

void appendHex(std::string& out, unsigned char c)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out += kDigits[c >> 4];
    out += kDigits[c & 0x0F];
}

} // namespace

std::string quotedForMessage(std::string_view text, char quote, std::size_t maxChars)
{
    std::string out(1, quote);
    std::size_t chars = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // Tested before the next character is read, so a text of exactly maxChars characters gets
        // no dots.
        if (chars == maxChars) {
            out += "...";
            break;
        }
        char32_t code = 0;
        const std::size_t n = utf8Sequence(text, i, code);
        if (n == 0) {
            appendHex(out, static_cast<unsigned char>(text[i]));
            i += 1;
        } else if (code == '\t') {
            out += "\\t";
            i += 1;
        } else if (code < 0x20 || code == 0x7F) {
            appendHex(out, static_cast<unsigned char>(code));
            i += 1;
        } else if (code >= 0x80 && code <= 0x9F) {
            // A C1 control (U+0080..U+009F) is two bytes in UTF-8: both are shown.
            appendHex(out, static_cast<unsigned char>(text[i]));
            appendHex(out, static_cast<unsigned char>(text[i + 1]));
            i += n;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
        // Counts source characters, not output: an escape such as \x1B counts as one.
        ++chars;
    }
    out += quote;
    return out;
}

} // namespace core
