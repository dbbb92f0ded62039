#pragma once

#include "core/model/zona.h"
#include "core/text/numberformat.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace core {

/// The seven header lines of a zone file (.zon); lines 1, 3 and 5 are replaced by the texts.
inline constexpr const char* IntestazioneFileZone[7] = {
    "Dimensione celle della griglia in metri", "", "Scala della rete", "", "Delta istante temporale", "",
    "nome\tx\ty\tlarghezza\taltezza"};

/// A zone as its file holds it: name and rectangle in metres.
struct ZonaInMetri {
    std::string nome;
    double x = 0.0;
    double y = 0.0;
    double larghezza = 0.0;
    double altezza = 0.0;
};

/// What a zone file holds: the three texts as typed and the zones in file order.
struct FileZone {
    TestiZone testi;
    std::vector<ZonaInMetri> zone;
};

/// The lines of the zone file of `zone` (pixels) at drawing scale `scala` (pixels per metre):
/// the header with the three texts, then per zone its name and X, Y, Width, Height divided by the
/// scale (each single-precision value widened first), tab-separated, in the general format of
/// `formato`. A tab or line break in a name would split the line, so it is written as a blank.
std::vector<std::string> righeFileZone(const std::vector<Zona>& zone, const TestiZone& testi, double scala,
                                       const NumberFormat& formato);

/// Writes `righeFileZone` as UTF-8 with a byte-order mark, CR LF after every line, replacing the
/// file atomically. Throws core::Error.
void SalvaFileZone(const std::filesystem::path& percorso, const std::vector<Zona>& zone,
                   const TestiZone& testi, double scala, const NumberFormat& formato);

/// Reads a zone file's text (UTF-8, a byte-order mark skipped; CR LF, LF or CR line ends).
/// Lines 1, 3 and 5 are the texts; lines 0, 2, 4 and 6 are not read; every later line is a zone:
/// name, x, y, width, height (m) separated by single tabs, further fields ignored, empty lines
/// skipped. The file must be whole before anything is taken from it, so throws core::Error naming
/// `origine`, the line and the field for: a missing header line, a grid size or a scale that is
/// not a number greater than 0, a time step that is not a number, a zone line of fewer than five
/// fields, a number that does not convert (with `formato`), a negative width or height, or a zone
/// whose pixels at the file's scale leave the single-precision range.
FileZone leggiFileZone(std::string_view testo, const NumberFormat& formato, const std::string& origine);
/// The same from a file. Throws core::Error, also when the file cannot be read.
FileZone leggiFileZone(const std::filesystem::path& percorso, const NumberFormat& formato);

/// The zones of a file in pixels at the file's own scale: X = x × scale and so on, in single
/// precision. The file must come from `leggiFileZone` (its scale converts).
std::vector<Zona> zoneDelFile(const FileZone& file, const NumberFormat& formato);

} // namespace core
