#include "render/pngwriter.h"

#include "core/support/error.h"

#include <QSaveFile>

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace render {

namespace {

void putBigEndian(std::uint8_t* out, std::uint32_t value)
{
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

/// Length, type, data and CRC of one chunk.
bool writeChunk(QSaveFile& out, const char (&type)[5], const std::uint8_t* data, std::size_t size)
{
    std::array<std::uint8_t, 8> head{};
    putBigEndian(head.data(), static_cast<std::uint32_t>(size));
    for (int i = 0; i < 4; ++i)
        head[4 + i] = static_cast<std::uint8_t>(type[i]);
    uLong crc = crc32(0L, head.data() + 4, 4);
    if (size > 0)
        crc = crc32(crc, data, static_cast<uInt>(size));
    std::array<std::uint8_t, 4> tail{};
    putBigEndian(tail.data(), static_cast<std::uint32_t>(crc));
    return out.write(reinterpret_cast<const char*>(head.data()), 8) == 8 &&
           (size == 0 || out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) ==
                             static_cast<qint64>(size)) &&
           out.write(reinterpret_cast<const char*>(tail.data()), 4) == 4;
}

/// One row as straight (not premultiplied) RGBA bytes, divided back as the picture's own
/// conversion does it.
void straightRow(const QImage& image, int y, std::uint8_t* out)
{
    const QImage row(image.constScanLine(y), image.width(), 1, image.bytesPerLine(), image.format());
    const QImage rgba = row.convertToFormat(QImage::Format_RGBA8888);
    std::memcpy(out, rgba.constScanLine(0), static_cast<std::size_t>(image.width()) * 4);
}

/// Rows [first, last) filtered and deflated on their own (raw deflate, no dictionary from the
/// rows before): a piece of the image data that joins the others as the bytes of one stream.
struct Piece {
    std::vector<std::uint8_t> bytes;
    uLong adler = adler32(0L, Z_NULL, 0); ///< of the filtered rows
    std::size_t length = 0;               ///< of the filtered rows
    bool ok = false;
};

void compressRows(const QImage& image, int first, int last, bool final, Piece& piece)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    // Filter "Up" on every row: the rows of a map repeat, so most filtered rows are zeros.
    const std::size_t bytes = static_cast<std::size_t>(image.width()) * 4;
    std::vector<std::uint8_t> above(bytes, 0), current(bytes), filtered(bytes + 1);
    if (first > 0)
        straightRow(image, first - 1, above.data());
    std::vector<std::uint8_t> buffer(1 << 16);
    bool ok = true;
    for (int y = first; ok && y < last; ++y) {
        straightRow(image, y, current.data());
        filtered[0] = 2;
        for (std::size_t i = 0; i < bytes; ++i)
            filtered[i + 1] = static_cast<std::uint8_t>(current[i] - above[i]);
        above.swap(current);
        piece.adler = adler32(piece.adler, filtered.data(), static_cast<uInt>(filtered.size()));
        piece.length += filtered.size();
        stream.next_in = filtered.data();
        stream.avail_in = static_cast<uInt>(filtered.size());
        const int flush = y + 1 < last ? Z_NO_FLUSH : (final ? Z_FINISH : Z_SYNC_FLUSH);
        do {
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt>(buffer.size());
            ok = deflate(&stream, flush) != Z_STREAM_ERROR;
            piece.bytes.insert(piece.bytes.end(), buffer.data(),
                               buffer.data() + (buffer.size() - stream.avail_out));
        } while (ok && stream.avail_out == 0);
    }
    deflateEnd(&stream);
    piece.ok = ok;
}

} // namespace

void writePngFast(const QImage& source, const std::filesystem::path& file)
{
    if (source.isNull())
        throw core::Error(file.string(), 0, 0, "the picture is empty, nothing to write");
    const QImage image = source.format() == QImage::Format_ARGB32_Premultiplied
                             ? source
                             : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    // A large picture is compressed in two halves at once, joined as one stream.
    const bool halves = static_cast<double>(image.width()) * image.height() > 1e6 && image.height() >= 2 &&
                        std::thread::hardware_concurrency() > 1;
    const int middle = halves ? image.height() / 2 : image.height();
    Piece top, bottom;
    if (halves) {
        std::thread other([&] { compressRows(image, 0, middle, false, top); });
        compressRows(image, middle, image.height(), true, bottom);
        other.join();
    } else {
        compressRows(image, 0, image.height(), true, top);
        bottom.ok = true;
    }

    QSaveFile out(QString::fromStdU16String(file.u16string()));
    const auto fail = [&](const std::string& why) {
        out.cancelWriting();
        return core::Error(file.string(), 0, 0, "the picture cannot be written (" + why + ")");
    };
    if (!top.ok || !bottom.ok)
        throw fail("compression failed");
    if (!out.open(QIODevice::WriteOnly))
        throw fail(out.errorString().toStdString());

    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::uint8_t header[13] = {};
    putBigEndian(header, static_cast<std::uint32_t>(image.width()));
    putBigEndian(header + 4, static_cast<std::uint32_t>(image.height()));
    header[8] = 8; // bits per sample
    header[9] = 6; // RGBA
    // The zlib stream: its header, the pieces, the checksum of all the filtered rows.
    std::vector<std::uint8_t> stream{0x78, 0x01};
    stream.insert(stream.end(), top.bytes.begin(), top.bytes.end());
    top.bytes = {};
    stream.insert(stream.end(), bottom.bytes.begin(), bottom.bytes.end());
    const uLong adler =
        halves ? adler32_combine(top.adler, bottom.adler, static_cast<z_off_t>(bottom.length)) : top.adler;
    stream.resize(stream.size() + 4);
    putBigEndian(stream.data() + stream.size() - 4, static_cast<std::uint32_t>(adler));

    const bool ok = out.write(reinterpret_cast<const char*>(signature), 8) == 8 &&
                    writeChunk(out, "IHDR", header, sizeof header) &&
                    writeChunk(out, "IDAT", stream.data(), stream.size()) &&
                    writeChunk(out, "IEND", nullptr, 0);
    if (!ok)
        throw fail(out.errorString().toStdString());
    if (!out.commit())
        throw fail(out.errorString().toStdString());
}

} // namespace render
