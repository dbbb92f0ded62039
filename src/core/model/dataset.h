#pragma once

#include "core/model/scenariosumo.h"
#include "core/model/traiettorie.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

/// The kind of trajectory file the dataset commands read (`TipoFileinput`): the open commands
/// set it, the multiple runs load every file of the list with its loader. `Sumo`: the floating-car
/// data of the SUMO simulator (XML, plain or gzip-compressed).
enum class FormatoTraiettorie { Corvina, Ssam, Sumo };

/// The name of a format as the program shows it: "CORVINA", "SSAM", "SUMO".
const char* nomeFormato(FormatoTraiettorie formato);
/// The format of a name given by `nomeFormato`; none for any other text.
std::optional<FormatoTraiettorie> formatoDaNome(std::string_view nome);

/// The dataset in memory: its trajectory table, where it came from and the area it covers.
/// A trajectory load replaces all of it but `TipoFileinput` and `sumo`.
struct Dataset {
    Traiettorie traiettorie;
    double dtFile = 0.0;                         ///< time step found by the loader, s; 0 before any load
    std::string NomeDelFile;                     ///< file name without folder and last four characters
    std::string CartellaDelFile;                 ///< folder of the dataset, no trailing separator
    std::vector<std::string> Lista_File;         ///< the folder's dataset files (names only), sorted
    double AreaLavoroX = 0.0, AreaLavoroY = 0.0; ///< working area, m
    FormatoTraiettorie TipoFileinput = FormatoTraiettorie::Corvina;
    ScenarioSumo sumo; ///< vehicle types and network frame for the simulator's trajectory files
    /// The error that ended the last load, empty when it completed: what such a load leaves in
    /// the table may be shown but is not analysed.
    std::string erroreCaricamento;
};

} // namespace core
