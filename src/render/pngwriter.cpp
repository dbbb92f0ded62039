#include "render/pngwriter.h"

#include "core/support/error.h"

#include <QSaveFile>

#include <zlib.h>

#include <algorithm>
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

/// Straight (not premultiplied) value of a premultiplied component, by alpha then component.
using StraightTable = std::array<std::array<std::uint8_t, 256>, 256>;

/// Built once from the picture conversion itself, so that every pixel is divided back exactly as
/// it would be: one row per alpha, one column per component, the components above alpha (out of
/// range in a premultiplied picture) included.
const StraightTable& straightTable()
{
    static const StraightTable table = [] {
        QImage pairs(256, 256, QImage::Format_ARGB32_Premultiplied);
        for (int a = 0; a < 256; ++a) {
            auto* row = reinterpret_cast<QRgb*>(pairs.scanLine(a));
            for (std::uint32_t v = 0; v < 256; ++v)
                row[v] = (static_cast<std::uint32_t>(a) << 24) | (v << 16) | (v << 8) | v;
        }
        const QImage rgba = pairs.convertToFormat(QImage::Format_RGBA8888);
        StraightTable t{};
        for (int a = 0; a < 256; ++a) {
            const std::uint8_t* row = rgba.constScanLine(a);
            for (std::size_t v = 0; v < 256; ++v)
                t[static_cast<std::size_t>(a)][v] = row[v * 4];
        }
        return t;
    }();
    return table;
}

/// One row of a premultiplied picture as straight RGBA bytes.
void straightRow(const StraightTable& table, const QRgb* row, int width, std::uint8_t* out)
{
    // Most pixels of a map are transparent: written at once, as the table divides them back.
    const std::array<std::uint8_t, 4> transparent = {table[0][0], table[0][0], table[0][0], 0};
    for (int x = 0; x < width; ++x, out += 4) {
        const QRgb p = row[x];
        if (p == 0) {
            std::memcpy(out, transparent.data(), 4);
            continue;
        }
        const auto& divided = table[p >> 24];
        out[0] = divided[(p >> 16) & 0xFF];
        out[1] = divided[(p >> 8) & 0xFF];
        out[2] = divided[p & 0xFF];
        out[3] = static_cast<std::uint8_t>(p >> 24);
    }
}

/// Adler-32 of `count` zero bytes after `adler`: the sum of the bytes stays, the sum of the sums
/// grows by the first sum `count` times.
uLong adlerOfZeros(uLong adler, std::size_t count)
{
    constexpr std::uint64_t modulo = 65521;
    const std::uint64_t a = adler & 0xFFFF, b = (adler >> 16) & 0xFFFF;
    return static_cast<uLong>(((b + (count % modulo) * a) % modulo) << 16 | a);
}

/// Adler-32 of `data` after `adler`, runs of zeros folded in at once: the filtered rows of a map
/// are mostly zeros.
uLong adlerSkippingZeros(uLong adler, const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t block = 64;
    std::size_t pending = 0, zeros = 0; // start of the bytes not summed yet, zeros among them
    for (std::size_t at = 0; at < size; at += block) {
        const std::size_t n = std::min(block, size - at);
        std::uint64_t any = 0;
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, data + at + i, 8);
            any |= word;
        }
        for (; i < n; ++i)
            any |= data[at + i];
        if (any == 0) {
            if (zeros == 0 && pending < at)
                adler = adler32(adler, data + pending, static_cast<uInt>(at - pending));
            zeros += n;
            pending = at + n;
        } else {
            if (zeros > 0)
                adler = adlerOfZeros(adler, zeros);
            zeros = 0;
        }
    }
    if (zeros > 0)
        return adlerOfZeros(adler, zeros);
    return pending < size ? adler32(adler, data + pending, static_cast<uInt>(size - pending)) : adler;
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
    const StraightTable& table = straightTable();
    const int width = image.width();
    const auto line = [&](int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y)); };
    // Filter "Up" on every row: the rows of a map repeat, so most filtered rows are zeros.
    const std::size_t bytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> above(bytes, 0), current(bytes), filtered(bytes + 1);
    filtered[0] = 2;
    const QRgb* previous = first > 0 ? line(first - 1) : nullptr;
    if (previous)
        straightRow(table, previous, width, above.data());
    bool filteredZero = false; // every filtered byte after the filter type is zero
    std::vector<std::uint8_t> buffer(1 << 16);
    bool ok = true;
    for (int y = first; ok && y < last; ++y) {
        const QRgb* row = line(y);
        if (previous && std::memcmp(row, previous, bytes) == 0) {
            // The same pixels as the row above: the same bytes, nothing left after filtering.
            if (!filteredZero)
                std::fill(filtered.begin() + 1, filtered.end(), std::uint8_t{0});
            filteredZero = true;
        } else {
            straightRow(table, row, width, current.data());
            // Sixteen bytes at a time, a count the compiler turns into vector operations.
            std::uint8_t any = 0;
            std::size_t i = 0;
            for (; i + 16 <= bytes; i += 16)
                for (std::size_t k = i; k < i + 16; ++k) {
                    const auto d = static_cast<std::uint8_t>(current[k] - above[k]);
                    filtered[k + 1] = d;
                    any |= d;
                }
            for (; i < bytes; ++i) {
                const auto d = static_cast<std::uint8_t>(current[i] - above[i]);
                filtered[i + 1] = d;
                any |= d;
            }
            above.swap(current);
            filteredZero = any == 0;
        }
        previous = row;
        piece.adler = filteredZero ? adlerOfZeros(adler32(piece.adler, filtered.data(), 1), bytes)
                                   : adlerSkippingZeros(piece.adler, filtered.data(), filtered.size());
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
