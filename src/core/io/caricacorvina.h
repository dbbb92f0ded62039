#pragma once

#include "core/io/costruttoretraiettorie.h"
#include "core/model/dataset.h"
#include "core/support/feedback.h"
#include "core/text/numberformat.h"

#include <filesystem>
#include <istream>
#include <string>
#include <string_view>

namespace core {

/// The verbatim message of a trajectory file without the "identificativo" column.
inline constexpr std::string_view kMessaggioColonneMancanti =
    "Manca una delle colonne necessarie:\r\nidentificativo,Velocita\r\nVehicle_Corner_TopLeft_X,"
    "Vehicle_Corner_TopLeft_Y\r\nVehicle_Width\tVehicle_Height,Vehicle_RotationAn\r\nVehicle_Corner_TopRight_"
    "X,"
    "Vehicle_Corner_TopRight_Y,Vehicle_Corner_BottomRight_X,Vehicle_Corner_BottomRight_Y,"
    "Vehicle_Corner_BottomLeft_X,Vehicle_Corner_BottomLeft_Y";

/// Loads a trajectory text file (tab-separated, UTF-8) into `dataset`. Sets the decimal
/// separator of `formato` to ',', `NomeDelFile`, `dtFile`, the working area and, as `opzioni`
/// say, `CartellaDelFile` and `Lista_File` ("*.txt" entries of the folder, sorted by name).
/// The fields the analysis does not read are not kept in memory: `Traiettorie::dettagli` re-reads
/// them from the file when asked.
/// Throws core::Error: the missing-column message above (table left empty), or an error naming
/// file, line and column for a line that does not convert or whose corners, sizes, speed or mass
/// cannot be physical (see `Grandezza`; the instants built so far stay), or for a file whose
/// times cannot be laid out in instants. Blank lines at the end of the file are ignored.
EsitoCaricamento CaricaTraiettorieCorvina(Dataset& dataset, NumberFormat& formato,
                                          const std::filesystem::path& percorso,
                                          const OpzioniCaricamento& opzioni = {},
                                          Feedback& feedback = silentFeedback());

/// The same from a stream (the table, `dtFile`, the working area and the separator only;
/// `origine` names the source in errors). The stream is read twice, so it should be seekable;
/// any other stream is first copied whole.
EsitoCaricamento CaricaTraiettorieCorvina(Dataset& dataset, NumberFormat& formato, std::istream& in,
                                          const std::string& origine, Feedback& feedback = silentFeedback());

} // namespace core
