#pragma once

#include "core/model/dataset.h"
#include "core/model/modello.h"
#include "core/support/feedback.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace batch {

/// The batch command's options for the SUMO simulator's files.
struct OpzioniSumo {
    bool fcd = false;                  ///< --fcd: the trajectory files are floating-car data
    std::vector<std::string> tipi;     ///< --vtypes FILE (several allowed)
    std::string rete;                  ///< --sumo-net FILE
    std::vector<std::string> poligoni; ///< --sumo-poly FILE (several allowed)
    std::string tipiOstacolo;          ///< --obstacle-types TYPE=Kind,...
    bool senzaCorsieInterne = false;   ///< --sumo-no-internal
    std::string esporta;               ///< --export-sumo FILE
    std::string errore;                ///< an option given without its value
    bool usate() const { return fcd || !tipi.empty() || !rete.empty() || !poligoni.empty(); }
};

/// Takes the option at `args[i]` when it is one of the SUMO options (its value too, moving `i`
/// on). Returns false for any other argument. An option without its value is noted in
/// `o.errore`, which `controllaOpzioniSumo` reports.
bool leggiOpzioneSumo(const std::vector<std::string>& args, std::size_t& i, OpzioniSumo& o);

/// True when the run reads SUMO trajectories without being told: every file named is one
/// (its root element is <fcd-export>), and every folder named holds some and no trajectory text
/// or comma-separated files.
bool corsaSumo(const std::vector<std::string>& percorsi);

/// The fault of the options, empty when they go together: `formato` is the run's format,
/// `reteOst` the --network file, `percorsi` the paths to analyse.
std::string controllaOpzioniSumo(const OpzioniSumo& o, core::FormatoTraiettorie formato,
                                 const std::string& reteOst, const std::vector<std::string>& percorsi);

/// Reads the vehicle types, the network and its polygons into the model, in that order.
/// Throws core::Error naming the file at fault.
void caricaScenarioSumo(core::Modello& modello, const OpzioniSumo& o, core::Feedback& feedback);

/// With --export-sumo, loads `file` and writes its conversion to a trajectory text file; the
/// dataset is left empty afterwards. False when the option was not given.
bool esportaSumo(core::Modello& modello, const OpzioniSumo& o, const std::filesystem::path& file,
                 core::Feedback& feedback);

/// The lines of the usage text for these options.
std::string usoSumo();

} // namespace batch
