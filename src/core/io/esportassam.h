#pragma once

#include "core/model/traiettorie.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string_view>

namespace core {

/// Title line of the trajectory table converted from a comma-separated trajectory file.
inline constexpr std::string_view kTitoloTabellaSsam = "TABELLA RISULTATI TEMPORALI importata da SSAM";

/// The shape of a trajectory text table written from a table.
struct FormaTabellaTesto {
    std::string_view titolo;             ///< the title line
    bool conPeso = false;                ///< a last column "Peso" [kg] with the mass
    std::size_t senzaSegnapostoFino = 0; ///< placeholders of the instants before this one are left out
};

/// Writes `tab` as a trajectory text table of the given shape, handing the bytes to `versa` a block
/// at a time: UTF-8 with a byte-order mark, CR LF, the title line, the column headers, their units,
/// then one line per entry, instant by instant (time, identifier, speed, corner [0], footprint
/// length and width, heading, corners [1] to [3], and the mass when asked). Numbers in the shortest
/// form with a decimal comma; corners from their single-precision values.
void scriviTabellaTesto(const Traiettorie& tab, const FormaTabellaTesto& forma,
                        const std::function<void(std::string_view)>& versa);

/// Writes `traiettorie` as a trajectory text file that `CaricaTraiettorieCorvina` reads back:
/// UTF-8 with a byte-order mark, CR LF, the title line, the 14 column headers, their units, then
/// one line per entry, instant by instant and placeholders included (time, identifier, speed,
/// corner [0], footprint length and width, heading, corners [1] to [3]). Numbers in the shortest
/// form with a decimal comma; corners from their single-precision values. The file is written
/// through a temporary file, line by line. Throws core::Error when it cannot be written.
void EsportaTabellaSsam(const Traiettorie& traiettorie, const std::filesystem::path& percorso);

/// The same bytes into `out`.
void EsportaTabellaSsam(const Traiettorie& traiettorie, std::ostream& out);

} // namespace core
