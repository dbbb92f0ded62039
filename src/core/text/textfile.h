#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

/// Splits text into lines at CR LF, LF or CR. A final line break does not add an empty line.
std::vector<std::string> splitLines(std::string_view text);

/// Reads a whole file as UTF-8 (a byte-order mark is skipped). Throws core::Error.
std::string readUtf8File(const std::filesystem::path& path);
/// Reads a whole file as ISO-8859-1 and returns its text in UTF-8. Throws core::Error.
std::string readLatin1File(const std::filesystem::path& path);

/// UTF-8 to ISO-8859-1; characters outside Latin-1 become '?'.
std::string utf8ToLatin1(std::string_view utf8);
/// ISO-8859-1 to UTF-8.
std::string latin1ToUtf8(std::string_view latin1);

/// Writes the lines (given in UTF-8) as ISO-8859-1, each ended by CR LF, through a
/// temporary file renamed into place. Throws core::Error.
void writeLatin1Lines(const std::filesystem::path& path, const std::vector<std::string>& lines);
/// The same for `count` lines handed over one at a time by `line(i)`, written as they come, so a
/// large table is never held twice in memory.
void writeLatin1Lines(const std::filesystem::path& path, std::size_t count,
                      const std::function<std::string_view(std::size_t)>& line);
/// Writes the lines as UTF-8 with a byte-order mark, each ended by CR LF. Throws core::Error.
void writeUtf8BomLines(const std::filesystem::path& path, const std::vector<std::string>& lines);

/// Splits one line at tab characters; consecutive tabs give empty cells.
std::vector<std::string_view> splitTabs(std::string_view line);

} // namespace core
