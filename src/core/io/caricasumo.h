#pragma once

#include "core/io/costruttoretraiettorie.h"
#include "core/model/dataset.h"
#include "core/support/feedback.h"
#include "core/text/numberformat.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace core {

/// Loads a floating-car-data file of the SUMO simulator (`<fcd-export>`, plain or
/// gzip-compressed) into `dataset`, through the same table builder as the trajectory text files
/// (instants, placeholders, working area, interval check). Each `<vehicle>` of a `<timestep>`
/// becomes an observation: the timestep's time, the vehicle's id as key and its number by first
/// appearance (1, 2, ...) as `identificativo`, speed m/s -> km/h, the heading from the angle
/// (clockwise from north) and the footprint built back from the front bumper's centre (x, y) with
/// the length, width and mass of its type (`dataset.sumo`, else the simulator's defaults for a
/// passenger car, the types named in one warning through `feedback`).
///
/// Positions are brought into the drawing frame by `opzioni.cornice` (read as X = x + OffsetX,
/// Y = OffsetY - y), else by the network's frame (`dataset.sumo.cornice`), else by the file's
/// own: its vehicles' extent 10 m inside the top-left corner.
///
/// The file is read twice, never held whole: a first pass checks it and lays out its instants,
/// the second builds the table. Sets `NomeDelFile` (".xml" and ".gz" left out), `dtFile`, the
/// working area, the decimal separator of `formato` to ',' and, as `opzioni` say,
/// `CartellaDelFile` and `Lista_File`. Throws core::Error naming file, line and column for
/// malformed XML, another root element, a timestep without time, a vehicle without id, x, y,
/// angle or speed, an attribute that is not a number, or times that do not grow; the table is
/// then left empty.
EsitoCaricamento CaricaTraiettorieSumo(Dataset& dataset, NumberFormat& formato,
                                       const std::filesystem::path& percorso,
                                       const OpzioniCaricamento& opzioni = {},
                                       Feedback& feedback = silentFeedback());

/// True when `percorso` is an XML file (plain or gzip-compressed) whose root element is
/// `<fcd-export>`. Reads only its first bytes.
bool fileFcd(const std::filesystem::path& percorso);

/// The frame of a combined run over `files`: the network's when `dataset.sumo` has one, else
/// the extent of the vehicles of all the files 10 m inside the top-left corner. A checking pass
/// over each file; throws core::Error as the loader does.
Cornice corniceSumo(const Dataset& dataset, const std::vector<std::filesystem::path>& files,
                    Feedback& feedback = silentFeedback());

/// A frame of the simulator's files as `OpzioniCaricamento::cornice` carries it, and back.
Cornice comeCornice(CorniceSumo c);
CorniceSumo daCornice(const Cornice& c);

/// Title line of the trajectory table converted from a floating-car-data file.
inline constexpr std::string_view kTitoloTabellaSumo = "TABELLA RISULTATI TEMPORALI importata da SUMO";

/// Writes `traiettorie` as a trajectory text file that `CaricaTraiettorieCorvina` reads back to
/// the same table: UTF-8 with a byte-order mark, CR LF, the title line, the column headers, their
/// units, then one line per entry (time, identifier, speed, corner [0], footprint length and
/// width, heading, corners [1] to [3], mass), numbers in the shortest form with a decimal comma.
/// The "-1" placeholders are left out but those of the instants after the last vehicle, which
/// keep the table's length: the reader gives the others back as they were. Written through a
/// temporary file. Throws core::Error when it cannot be written.
void EsportaTabellaSumo(const Traiettorie& traiettorie, const std::filesystem::path& percorso);

} // namespace core
