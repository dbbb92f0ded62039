/*
 * Reads and writes whole text files, converting between UTF-8 in memory and Latin-1 or UTF-8 on
 * disk, and splits text into lines and cells. Reads open the file in binary mode, load all its
 * bytes and then drop the byte-order mark or convert. Writes pass through AtomicFileWriter, which
 * fills a temporary file and renames it over the target on commit. Latin1LineWriter sits on top of
 * it and gathers converted lines into large blocks.
 */
#include "core/text/textfile.h"

#include "core/support/error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace core {

namespace fs = std::filesystem;

std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // CR LF counts as one break, while a doubled LF still gives an empty line.
            if (c == '\r' && i + 1 < n && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    // Only text after the last break remains here, so "a\r\nb\n" gives two lines and an empty text
    // none.
    if (start < n)
        lines.emplace_back(text.substr(start));
    return lines;
}

namespace {

std::string readBytes(const fs::path& path)
{
    std::ifstream in;
    openForReading(in, path);
    std::string data;
    in.seekg(0, std::ios::end);
    // A failed seek makes this -1, which skips the reading and is reported by the check below. An
    // empty file returns an empty string.
    const auto size = in.tellg();
    if (size > 0) {
        data.resize(static_cast<std::size_t>(size));
        in.seekg(0);
        in.read(data.data(), size);
    }
    if (!in && !in.eof())
        throw Error(path.string(), 0, 0, "cannot read the file");
    return data;
}

void writeBytes(const fs::path& path, const std::string& data)
{
    AtomicFileWriter out(path);
    out.write(data);
    out.commit();
}

} // namespace

void openForReading(std::ifstream& in, const fs::path& path)
{
    // A folder opens as a stream on some systems and fails only when read, with an error that
    // names no file.
    std::error_code ec;
    // With the error code, a path that cannot be examined does not throw here; the open below
    // reports it.
    if (fs::is_directory(path, ec))
        throw Error(path.string(), 0, 0, std::string("cannot read the file (") + std::strerror(EISDIR) + ")");
    in.open(path, std::ios::binary);
    if (!in)
        throw Error(path.string(), 0, 0, std::string("cannot open the file (") + std::strerror(errno) + ")");
}

std::string readUtf8File(const fs::path& path)
{
    std::string data = readBytes(path);
    // The casts matter where char is signed, as 0xEF would otherwise compare as a negative number.
    if (data.size() >= 3 && static_cast<unsigned char>(data[0]) == 0xEF &&
        static_cast<unsigned char>(data[1]) == 0xBB && static_cast<unsigned char>(data[2]) == 0xBF)
        data.erase(0, 3);
    return data;
}

std::string readLatin1File(const fs::path& path)
{
    return latin1ToUtf8(readBytes(path));
}

std::string utf8ToLatin1(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        std::uint32_t cp = 0;
        int extra = 0;
        if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out += '?';
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= utf8.size() || (static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        // Only the lead byte is replaced, and the scan resumes at the next one: a cut-off E2 82
        // gives two question marks, while the complete E2 82 AC (U+20AC) gives one.
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        out += cp <= 0xFF ? static_cast<char>(cp) : '?';
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string latin1ToUtf8(std::string_view latin1)
{
    std::string out;
    out.reserve(latin1.size());
    for (char ch : latin1) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // A byte from 0x80 up becomes two, with the top two bits in the first: E9 gives C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void writeLatin1Lines(const fs::path& path, const std::vector<std::string>& lines)
{
    writeLatin1Lines(path, lines.size(), [&](std::size_t i) { return std::string_view(lines[i]); });
}

void writeLatin1Lines(const fs::path& path, std::size_t count,
                      const std::function<std::string_view(std::size_t)>& line)
{
    // If `line` or a write throws, the writer's destructor removes the temporary file and a file
    // already at `path` stays as it was. Each view need only last until the writer's `line`
    // returns, as its text is copied into the block.
    Latin1LineWriter writer(path);
    for (std::size_t i = 0; i < count; ++i)
        writer.line(line(i));
    writer.commit();
}

AtomicFileWriter::AtomicFileWriter(const fs::path& path) : path_(path), tmp_(path)
{
    // Added to the full name, so "a.txt" becomes "a.txt.part" in the same folder and the rename
    // stays within one file system.
    tmp_ += ".part";
    out_.open(tmp_, std::ios::binary | std::ios::trunc);
    if (!out_)
        throw Error(path.string(), 0, 0,
                    std::string("cannot create the file (") + std::strerror(errno) + ")");
}

AtomicFileWriter::~AtomicFileWriter()
{
    // `open_` means not yet committed, so it is still true after `finish` or a failed rename, and
    // the temporary file is then removed.
    if (!open_)
        return;
    // Closed before removal because some systems refuse to delete an open file. The error code
    // keeps the destructor from throwing.
    out_.close();
    std::error_code ec;
    fs::remove(tmp_, ec);
}

void AtomicFileWriter::write(std::string_view bytes)
{
    // A failed write is not reported here: the stream keeps its error state, and `finish` throws
    // for it.
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void AtomicFileWriter::finish()
{
    // Lets `commit` follow an explicit `finish` without touching the closed stream.
    if (finished_)
        return;
    // Flushed before the test so that errors in bytes still buffered are seen.
    out_.flush();
    if (!out_)
        throw Error(path_.string(), 0, 0, "cannot write the file");
    out_.close();
    finished_ = true;
}

void AtomicFileWriter::commit()
{
    finish();
    std::error_code ec;
    fs::rename(tmp_, path_, ec);
    if (ec)
        throw Error(path_.string(), 0, 0, "cannot write the file (" + ec.message() + ")");
    // Set only after the rename succeeds, as the destructor would otherwise try to remove a file
    // already moved.
    open_ = false;
}

void Latin1LineWriter::line(std::string_view utf8)
{
    // Table rows are plain ASCII: copied as they are, without a converted copy each.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        block_ += utf8;
    else
        block_ += utf8ToLatin1(utf8);
    block_ += "\r\n";
    // Lines are gathered up to 1 MiB, so a large table needs few writes and little memory.
    if (block_.size() >= (1u << 20)) {
        file_.write(block_);
        block_.clear();
    }
}

void Latin1LineWriter::finish()
{
    file_.write(block_);
    // Emptied so that a `commit` after an explicit `finish` does not write the last block twice.
    block_.clear();
    file_.finish();
}

void Latin1LineWriter::commit()
{
    finish();
    file_.commit();
}

void writeUtf8BomLines(const fs::path& path, const std::vector<std::string>& lines)
{
    // The whole content is built in memory before the temporary file is created.
    std::string data = "\xEF\xBB\xBF";
    for (const auto& l : lines) {
        data += l;
        data += "\r\n";
    }
    writeBytes(path, data);
}

std::vector<std::string_view> splitTabs(std::string_view line)
{
    std::vector<std::string_view> cells;
    std::size_t start = 0;
    // Runs one step past the end to close the last cell: "a\t\tb" gives three cells and an empty
    // line gives one empty cell. The cells are views into `line`, whose characters must outlive
    // them.
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == '\t') {
            cells.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    return cells;
}

void creaCartella(const std::filesystem::path& cartella)
{
    std::error_code ec;
    // The return value is ignored because it is also false when the folder already exists, which
    // is no error here.
    std::filesystem::create_directories(cartella, ec);
    if (ec || !std::filesystem::is_directory(cartella))
        throw Error(cartella.string(), 0, 0, "cannot create the folder (" + ec.message() + ")");
}

} // namespace core
