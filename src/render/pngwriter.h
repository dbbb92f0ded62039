#pragma once

#include <QImage>

#include <filesystem>

namespace render {

/// Writes `image` as an 8-bit RGBA PNG file, replaced atomically, built for speed on large, mostly
/// empty pictures: rows filtered against the row above, deflated at the fastest level, one row in
/// memory besides the picture. The pixels read back are those of `image` (premultiplied colours
/// are divided back). Throws core::Error naming the file when the picture is empty or the file
/// cannot be written.
void writePngFast(const QImage& image, const std::filesystem::path& file);

} // namespace render
