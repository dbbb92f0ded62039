#pragma once

#include "core/text/numberformat.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace core {

/// An occurrence table as the frequency viewer holds it: the values in file order and the
/// number of times each occurred (same index).
struct DatiFrequenze {
    std::vector<double> VettoreEnergia;
    std::vector<std::int64_t> VettoreFrequenza;
    /// Smallest and largest value; 1e9 and -1e9 when the table has no value line.
    double Min = 1'000'000'000.0;
    double Max = -1'000'000'000.0;
};

/// Reads the lines of an occurrence table. Line 0 is the header and is skipped; every further
/// line is one entry, its first tab-separated field the value (a decimal number in `formato`),
/// the second its count (a decimal integer), further fields ignored. A blank line is an entry
/// with value and count 0. Throws core::Error naming `file`, the line (1-based, as an editor
/// counts) and the field that does not convert; a table without even a header line is refused, and
/// so is one whose counts add up (in magnitude) beyond 1E15.
DatiFrequenze leggiFrequenze(const std::vector<std::string>& righe, const NumberFormat& formato,
                             const std::string& file = {});
/// The same, reading `file` (ISO-8859-1). Throws core::Error.
DatiFrequenze caricaFrequenze(const std::filesystem::path& file, const NumberFormat& formato);

/// The occurrences sorted into classes by `soglie` (one class per threshold T[r]): class 0 holds
/// the values up to T[0], class r the values in (T[r-1], T[r]] for 0 < r < R-1, the last class the
/// values above T[R-1] (with one threshold, every value). Counts are 64-bit; a percentage is
/// count × 100 / total, or 0 when the total is 0.
struct ClassificazioneFrequenze {
    std::vector<std::int64_t> conteggi;
    std::vector<double> percentuali;
    std::int64_t totale = 0;
};
ClassificazioneFrequenze classificaFrequenze(const DatiFrequenze& dati, const std::vector<double>& soglie);

/// The thresholds typed in the table's "Soglia" cells, as numbers of `formato`. Throws
/// core::Error naming the row (1-based) of a cell that is empty or not a number.
std::vector<double> leggiSoglie(const std::vector<std::string>& testi, const NumberFormat& formato);

/// "Default thresholds": 2500, 10000, 50000, 100000, 500000, 500000 J (the last two equal, so the
/// last class starts where the one before it ends).
std::vector<std::string> soglieBase();

/// "Uniform thresholds" for `righe` rows (more than one) up to `massimo`: step = massimo / righe,
/// row r gets step·(r+1), the last row step·(righe-1) like the row before it.
std::vector<double> soglieUniformi(double massimo, int righe);

/// The text of the thresholds table: "Frequenza\t%Frequenza\tSoglie", then one line per row
/// with its cells joined by tabs.
std::vector<std::string> righeTabellaSoglie(const std::vector<std::vector<std::string>>& celle);

/// The points of a line chart with a square at every point that are enough to draw it on a plot of
/// `larghezza` × `altezza` pixels showing [xmin, xmax] × [ymin, ymax]: of every run of consecutive
/// points that fall in one pixel column, the first, the first of each pixel row and the last, in
/// their order. The line of the run stays in that column between the same rows and every square
/// lands where one lands now, so the picture is the same; a long table gives the chart a few
/// points per column instead of thousands. Indices into `x` and `y`, ascending.
std::vector<std::size_t> puntiVisibili(const std::vector<double>& x, const std::vector<std::int64_t>& y,
                                       double xmin, double xmax, double ymin, double ymax, int larghezza,
                                       int altezza);

/// One band of the frequency pyramid: the quadrilateral (sinistraBasso, yBasso),
/// (sinistraAlto, yAlto), (destraAlto, yAlto), (destraBasso, yBasso), in pixels, Y down. The
/// apex band has sinistraAlto == destraAlto at the apex.
struct BandaPiramide {
    double sinistraBasso, destraBasso, yBasso;
    double sinistraAlto, destraAlto, yAlto;
};

/// The pyramid of a `larghezza` × `altezza` picture: a triangle with its base from (20, H-20) to
/// (W-20, H-20) and its apex at (W/2, 20), cut from the base upwards into one band per class,
/// the band of class r (all but the last) with the area percentuali[r] % of the triangle's, the
/// last class the triangle that is left. Each edge is solved from its band's area; bands that
/// would pass the apex stop there. No band for a picture without room for the triangle
/// (40 pixels or less in either direction) or without classes.
std::vector<BandaPiramide> bandePiramide(double larghezza, double altezza,
                                         const std::vector<double>& percentuali);

} // namespace core
