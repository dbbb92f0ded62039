#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

/// The number format shared by every conversion between numbers and text: display,
/// files written and files read. The trajectory loaders switch the decimal separator;
/// it is never switched back. The "system" separator is '.'.
class NumberFormat {
public:
    char decimalSeparator = '.';
    char thousandSeparator = ','; ///< follows the decimal separator: '.' when it is ',', else ','

    void setDecimalSeparator(char c)
    {
        decimalSeparator = c;
        thousandSeparator = c == ',' ? '.' : ',';
    }

    /// Shortest text of at most 15 significant digits, no grouping; exponent form
    /// ("9,5E-6", "1E15") only below 1e-5 or from 1e15 on. 0 gives "0".
    std::string general(double value) const;
    /// The same text appended to `out`, without building texts of its own (for large tables).
    void appendGeneral(std::string& out, double value) const;

    /// Pattern formatting: "0", "0.0", "0.00", "0.000", "0.0000", ",0", ",0.0".
    /// Ties round half away from zero on the exact binary value; never "-0".
    std::string pattern(double value, std::string_view pattern) const;

    /// Text to number with the separator in force; surrounding blanks, a sign and an
    /// exponent are accepted. Throws core::Error naming the text when it does not convert.
    double toDouble(std::string_view text) const;
    /// Non-throwing form: false when the text does not convert.
    bool tryToDouble(std::string_view text, double& out) const;
    /// 32-bit integer; throws core::Error naming the text.
    std::int32_t toInt(std::string_view text) const;
    bool tryToInt(std::string_view text, std::int32_t& out) const;
    /// "True"/"False" in any case, or any number (non-zero is true); throws core::Error.
    bool toBool(std::string_view text) const;
};

/// Nearest integer, halves to even (the default rounding mode).
double roundHalfEven(double value);
/// Toward zero.
double truncate(double value);

} // namespace core
