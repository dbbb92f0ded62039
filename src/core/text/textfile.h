#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

/// Splits text into lines at CR LF, LF or CR. A final line break does not add an empty line.
std::vector<std::string> splitLines(std::string_view text);

/// Opens `path` for reading in binary mode. Throws core::Error naming the file and the reason
/// (a folder: "cannot read the file (Is a directory)").
void openForReading(std::ifstream& in, const std::filesystem::path& path);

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
/// Creates `cartella` with the folders above it. Throws core::Error naming the folder.
void creaCartella(const std::filesystem::path& cartella);

/// Writes a file through a temporary file beside it that `commit` renames into place; a writer
/// destroyed before its commit removes the temporary file, so a failure never leaves half a
/// file behind.
class AtomicFileWriter {
public:
    /// Throws core::Error when the file cannot be created.
    explicit AtomicFileWriter(const std::filesystem::path& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void write(std::string_view bytes);
    /// Ends the writing: flushes and closes the temporary file, which waits for `commit` (or for
    /// the writer's end, which removes it). Throws core::Error.
    void finish();
    /// Flushes and renames the file into place. Throws core::Error.
    void commit();

private:
    std::filesystem::path path_;
    std::filesystem::path tmp_;
    std::ofstream out_;
    bool open_ = true;
    bool finished_ = false;
};

/// Writes ISO-8859-1 lines (given in UTF-8), each ended by CR LF, one at a time (see
/// `AtomicFileWriter`).
class Latin1LineWriter {
public:
    explicit Latin1LineWriter(const std::filesystem::path& path) : file_(path) {}
    void line(std::string_view utf8);
    /// See `AtomicFileWriter::finish`: no line may follow.
    void finish();
    void commit();

private:
    AtomicFileWriter file_;
    std::string block_;
};

/// Writes the lines as UTF-8 with a byte-order mark, each ended by CR LF. Throws core::Error.
void writeUtf8BomLines(const std::filesystem::path& path, const std::vector<std::string>& lines);

/// Splits one line at tab characters; consecutive tabs give empty cells.
std::vector<std::string_view> splitTabs(std::string_view line);

} // namespace core
