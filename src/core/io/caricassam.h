#pragma once

#include "core/io/costruttoretraiettorie.h"
#include "core/model/dataset.h"
#include "core/support/feedback.h"
#include "core/text/numberformat.h"

#include <filesystem>
#include <istream>
#include <string>
#include <vector>

namespace core {

/// Heading of the segment from (X1, Y1) to (X2, Y2), degrees in [0, 360), in the drawing frame
/// (Y down): 0 along +X, 90 along +Y.
double AngoloDelSegmento(double X1, double Y1, double X2, double Y2);

/// Offset (dx, dy), of length `h`, from the start of the segment (X1, Y1) -> (X2, Y2) to the side
/// reached by turning the direction of travel by +90 degrees in the drawing frame (for a segment
/// along +X: (0, h)). False, with `dx` and `dy` untouched, when the computation overflows.
bool CalcolaScostamentoCoordinate(double X1, double Y1, double X2, double Y2, double h, double& dx,
                                  double& dy);

/// Loads a comma-separated trajectory file (SSAM form) into `dataset`: lines 1 to 15 skipped, then
/// time lines (one cell) each followed by its vehicle lines (time, identifier, -, lane, front X and
/// Y, rear X and Y, length, width, speed, acceleration; '.' decimals, Y upward). Every observation
/// gets its heading from rear to front and its four corners in the drawing frame of `opzioni.cornice`,
/// or of the file's own minima without one; the table is laid out in instants as for the
/// trajectory text files. Sets `NomeDelFile`, `dtFile`, the working area, the decimal separator of
/// `formato` to ',' and, as `opzioni` say, `CartellaDelFile` and `Lista_File` ("*.csv" entries).
/// The file is parsed once, line by line, after a look at its first lines for the time step, and
/// never held whole; the details of the vehicles (lane, acceleration) are read again from it on
/// request. Headings are kept as their 15-digit text reads back, so that the table converted by
/// `EsportaTabellaSsam` reads back to this table.
/// Throws core::Error naming file, line and cell for a first data line that is not a time line,
/// a file with no time line, a time step that is not positive, a vehicle line of fewer than 12
/// cells, a cell that does not convert or a position, size or speed that cannot be physical (see
/// `Grandezza`); the table is then left empty. Blank lines at the end of the file are ignored.
EsitoCaricamento CaricaTraiettorieSSAM(Dataset& dataset, NumberFormat& formato,
                                       const std::filesystem::path& percorso,
                                       const OpzioniCaricamento& opzioni = {},
                                       Feedback& feedback = silentFeedback());

/// The same from a stream (the table, `dtFile`, the working area and the separator only;
/// `origine` names the source in errors; the details are kept in memory). The stream is read
/// from its start again after its first lines, so it should be seekable; any other stream is
/// first copied whole.
EsitoCaricamento CaricaTraiettorieSSAM(Dataset& dataset, NumberFormat& formato, std::istream& in,
                                       const std::string& origine, const OpzioniCaricamento& opzioni = {},
                                       Feedback& feedback = silentFeedback());

/// The one frame of a combined run over `files`: the offsets from the minima of all their
/// positions, the vertical shift from the smallest corner Y of all their vehicles. A quick pass
/// over each file (twice: the corners need the offsets). Throws core::Error as the loader does.
Cornice corniceSsam(const std::vector<std::filesystem::path>& files, Feedback& feedback = silentFeedback());

} // namespace core
