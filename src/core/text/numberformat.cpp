/*
 * Converts numbers to text and back under the two separators held by the format object. Going out,
 * general keeps up to 15 significant digits and pattern a fixed number of decimals; both first
 * obtain a plain digit string and then lay it out with the separators. Coming in, tryToDouble and
 * tryToInt do the parsing, and the throwing versions wrap them and quote the text in the error.
 * The decimal separator governs both directions, so text written under one separator may fail to
 * read, or read differently, under another.
 */
#include "core/text/numberformat.h"

#include "core/support/error.h"
#include "core/text/quote.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace core {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

/// Inserts `sep` between groups of three digits of an integer digit string.
std::string groupThousands(const std::string& digits, char sep)
{
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // n - i is the number of digits still to come, so groups are counted from the right:
        // 1234567 gets a separator before index 1 and index 4. The test on i keeps a six-digit
        // number from starting with one.
        if (i > 0 && (n - i) % 3 == 0)
            out += sep;
        out += digits[i];
    }
    return out;
}

/// Rounds a non-negative value to `decimals` places, half away from zero, working on its
/// exact decimal expansion. Returns the integer digits and the fraction digits.
void roundExact(double magnitude, int decimals, std::string& intPart, std::string& fracPart)
{
    // %.*f with enough places prints the exact binary value (glibc is exact).
    char buf[512];
    // At least 40 places are printed, so there is a decimal point to split at. The largest double
    // has 309 integer digits, which leaves room in the buffer for up to 161 decimals.
    std::snprintf(buf, sizeof buf, "%.*f", decimals + 40, magnitude);
    std::string s(buf);
    const auto dot = s.find('.');
    std::string ip = s.substr(0, dot);
    std::string fp = s.substr(dot + 1);
    // Beyond 40 extra places the expansion of doubles in our range is already exact or
    // far below any tie; a tie needs the digit after the kept ones to be 5 followed by zeros,
    // which only an exact expansion shows. Use the full expansion when needed.
    if (fp.size() > static_cast<std::size_t>(decimals)) {
        // The first dropped digit alone decides. 0.125 at two places gives 0.13, while 1.005,
        // stored as 1.00499..., gives 1.00.
        const bool roundUp = fp[decimals] >= '5';
        fp.resize(decimals);
        if (roundUp) {
            // Both parts are joined so that a carry can cross the point: 9.96 at one place is cut
            // to 99, carries to 00, gains a leading 1 and is split again as 10 and 0.
            std::string all = ip + fp;
            int i = static_cast<int>(all.size()) - 1;
            while (i >= 0) {
                if (all[i] == '9') {
                    all[i] = '0';
                    --i;
                } else {
                    ++all[i];
                    break;
                }
            }
            if (i < 0)
                all.insert(all.begin(), '1');
            // The split counts from the right, because the inserted 1 may have lengthened the
            // integer part.
            ip = all.substr(0, all.size() - decimals);
            fp = all.substr(all.size() - decimals);
        }
    }
    intPart = ip.empty() ? "0" : ip;
    fracPart = fp;
}

} // namespace

std::string NumberFormat::general(double value) const
{
    std::string out;
    appendGeneral(out, value);
    return out;
}

void NumberFormat::appendGeneral(std::string& out, double value) const
{
    // Special values leave early because the text of a NaN or an infinity has no exponent to parse
    // below. Negative zero equals 0.0, so it also gives a plain 0 without a sign.
    if (value == 0.0 || std::isnan(value) || std::isinf(value)) {
        if (std::isnan(value))
            out += "NAN";
        else if (std::isinf(value))
            out += value > 0 ? "INF" : "-INF";
        else
            out += '0';
        return;
    }
    char buf[64];
    // 15 significant digits, correctly rounded: [-]d.dddddddddddddde[+-]xx
    const char* const end =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14).ptr;
    const char* p = buf;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    // Built in place: this runs for every number of a large table.
    char digits[15];
    std::size_t n = 0;
    digits[n++] = p[0];
    // Skips the first digit and the point, which is present because 14 decimals were requested.
    const char* q = p + 2;
    for (; *q != 'e' && n < sizeof digits; ++q)
        digits[n++] = *q;
    // Drops trailing zeros but keeps at least one digit: 123.456 arrives as 1.23456000000000e+02
    // and leaves the six digits 123456.
    while (n > 1 && digits[n - 1] == '0')
        --n;
    ++q; // past the 'e'
    const bool negativeExponent = *q == '-';
    int exponent = 0;
    for (++q; q < end; ++q)
        exponent = exponent * 10 + (*q - '0');
    if (negativeExponent)
        exponent = -exponent;

    // The exponent is the one after rounding to 15 digits, so 999999999999999.9 counts as 1E15 and
    // takes the exponent form.
    if (exponent >= -5 && exponent < 15) {
        if (exponent >= 0) {
            const std::size_t intLen = static_cast<std::size_t>(exponent) + 1;
            // 1200 has the digits 12 and intLen 4, so two zeros are added; 123.456 has intLen 3
            // and splits into 123 and 456.
            if (n <= intLen) {
                out.append(digits, n);
                out.append(intLen - n, '0');
            } else {
                out.append(digits, intLen);
                out += decimalSeparator;
                out.append(digits + intLen, n - intLen);
            }
        } else {
            out += '0';
            out += decimalSeparator;
            // 0.00012 has exponent -4, so three zeros stand between the separator and the digits
            // 12.
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out.append(digits, n);
        }
    } else {
        out += digits[0];
        if (n > 1) {
            out += decimalSeparator;
            out.append(digits + 1, n - 1);
        }
        out += 'E';
        out += std::to_string(exponent);
    }
}

std::string NumberFormat::pattern(double value, std::string_view pat) const
{
    bool grouping = false;
    if (!pat.empty() && pat.front() == ',') {
        grouping = true;
        pat.remove_prefix(1);
    }
    int decimals = 0;
    // Only the number of characters after the point matters: "0.00" gives 2, and a pattern without
    // a point gives 0.
    if (const auto dot = pat.find('.'); dot != std::string_view::npos)
        decimals = static_cast<int>(pat.size() - dot - 1);
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";

    std::string ip, fp;
    roundExact(std::fabs(value), decimals, ip, fp);
    // Tested on the rounded digits, so that -0.04 under "0.0" comes out as 0.0 and not -0.0.
    const bool allZero = std::all_of(ip.begin(), ip.end(), [](char c) { return c == '0'; }) &&
                         std::all_of(fp.begin(), fp.end(), [](char c) { return c == '0'; });
    std::string out = grouping ? groupThousands(ip, thousandSeparator) : ip;
    if (decimals > 0)
        out += decimalSeparator + fp;
    return (value < 0 && !allZero) ? "-" + out : out;
}

bool NumberFormat::tryToDouble(std::string_view text, double& out) const
{
    std::string_view s = trimBlanks(text);
    if (s.empty())
        return false;
    // The digits are copied with a '.' for the separator; a text of any length converts (a
    // long one, such as a value written with all its decimals, through a buffer of its own).
    char shortBuf[128];
    std::string longBuf;
    char* buf = shortBuf;
    // Each input character yields at most one output character, so a buffer as long as the trimmed
    // text is enough.
    if (s.size() >= sizeof shortBuf) {
        longBuf.resize(s.size());
        buf = longBuf.data();
    }
    std::size_t n = 0;
    std::size_t i = 0;
    // A leading plus is dropped because from_chars does not accept one; a minus is passed on.
    if (s[i] == '+' || s[i] == '-') {
        if (s[i] == '-')
            buf[n++] = '-';
        ++i;
    }
    bool digits = false;
    bool seenSep = false;
    bool seenExp = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            buf[n++] = c;
            digits = true;
        } else if (c == decimalSeparator && !seenSep && !seenExp) {
            buf[n++] = '.';
            seenSep = true;
        } else if ((c == 'e' || c == 'E') && digits && !seenExp) {
            buf[n++] = 'e';
            seenExp = true;
            // The exponent's sign is consumed here, as the loop accepts no sign elsewhere. Text
            // that ends after the 'e' or its sign, such as "1e+", is refused.
            if (i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-'))
                buf[n++] = s[++i];
            if (i + 1 >= s.size())
                return false;
        } else {
            return false;
        }
    }
    if (!digits)
        return false;
    double v = 0.0;
    auto res = std::from_chars(buf, buf + n, v, std::chars_format::general);
    // A value outside the range of a double counts as not convertible. On every failure `out`
    // keeps its former value.
    if (res.ec != std::errc() || res.ptr != buf + n)
        return false;
    out = v;
    return true;
}

double NumberFormat::toDouble(std::string_view text) const
{
    double v = 0.0;
    if (!tryToDouble(text, v))
        throw Error(quotedForMessage(text) + " is not a valid floating point value");
    return v;
}

bool NumberFormat::tryToInt(std::string_view text, std::int32_t& out) const
{
    std::string_view s = trimBlanks(text);
    // from_chars reads a minus but not a plus, so the plus is removed first.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    std::int32_t v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    // The whole text must be used up: "12.0" and "12a" fail, as does a number that does not fit 32
    // bits.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        return false;
    out = v;
    return true;
}

std::int32_t NumberFormat::toInt(std::string_view text) const
{
    std::int32_t v = 0;
    if (!tryToInt(text, v))
        throw Error(quotedForMessage(text) + " is not a valid integer value");
    return v;
}

bool NumberFormat::toBool(std::string_view text) const
{
    const std::string_view s = trimBlanks(text);
    // Folds ASCII letters only, independent of the locale.
    auto equalsNoCase = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
               });
    };
    if (equalsNoCase(s, "true"))
        return true;
    if (equalsNoCase(s, "false"))
        return false;
    double v = 0.0;
    // Numbers follow the separator in force, so "0,0" is false when it is ',' and an error when it
    // is '.'.
    if (tryToDouble(s, v))
        return v != 0.0;
    throw Error(quotedForMessage(text) + " is not a valid boolean value");
}

double roundHalfEven(double value)
{
    // nearbyint follows the current floating-point rounding mode; under the default one 2.5 gives
    // 2 and 3.5 gives 4.
    return std::nearbyint(value);
}

double truncate(double value)
{
    return std::trunc(value);
}

} // namespace core
