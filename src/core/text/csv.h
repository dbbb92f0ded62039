#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace core {

/// The text of a number for a comma-separated file meant for other programs: a decimal point and
/// the shortest digits that read back to exactly the same double (never more than 17
/// significant), in plain notation from 1e-5 up to 1e15 ("1000000", "0.00012", "12") and in
/// exponent form beyond ("1e-06", "2.5e+20"). NaN and infinities give an empty cell.
std::string csvNumber(double value);

/// A cell as written: unchanged unless it holds a comma, a double quote, CR or LF, in which case
/// it is quoted and its quotes doubled.
std::string csvField(std::string_view text);

/// The cells joined by commas (each already a `csvNumber` or a `csvField`).
std::string csvLine(const std::vector<std::string>& cells);

/// Writes the lines as UTF-8 without a byte-order mark, each ended by CR LF, through a temporary
/// file renamed into place. Throws core::Error naming the file.
void writeCsvLines(const std::filesystem::path& path, const std::vector<std::string>& lines);

} // namespace core
