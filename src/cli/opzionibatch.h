#pragma once

#include "cli/opzionisumo.h"
#include "core/io/costruttoretraiettorie.h"
#include "core/io/fileparziale.h"
#include "core/model/modello.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace batch {

/// The options of the batch command.
struct Opzioni {
    core::Impostazioni impostazioni;
    std::vector<std::string> percorsi;
    std::string cartellaUscita;
    std::string rete;
    std::string motore = "fast";
    std::string formato;        ///< "ssam", "corvina" or empty: from the files' extension
    std::string esportaSsam;    ///< where to write the conversion of a comma-separated file
    OpzioniSumo sumo;           ///< the SUMO simulator's files
    bool usciteChieste = false; ///< an option asks for an analysis output beyond the defaults
    bool tempi = false;
    std::string parziale; ///< --partial: the partial result to write of the one file given
    int jobs = 1;         ///< --jobs: datasets of a combined run analysed at a time
    /// The options given (names without their values), to tell a setting given from its default.
    std::set<std::string> date;
};

/// Reads the options of the batch command; throws UsageError. `richiedePercorsi`: at least one
/// path must be given.
Opzioni leggiArgomenti(const std::vector<std::string>& args, bool richiedePercorsi = true);

/// The format of the run: --format, else SUMO's with --fcd or when the files are (see `corsaSumo`),
/// else comma-separated when the files named are ".csv" files. Throws UsageError.
core::FormatoTraiettorie formatoDellaCorsa(const Opzioni& o);

/// The format `formato` names ("ssam" or "corvina"), else comma-separated when the files among
/// `percorsi` (folders aside) are ".csv" files. Throws UsageError naming them as `cosa` when
/// some are and some are not.
core::FormatoTraiettorie formatoDeiNomi(const std::string& formato, const std::vector<std::string>& percorsi,
                                        const char* cosa);

/// Expands folders into their files of the run's format ("*.txt" or "*.csv"), sorted by name.
/// Throws core::Error for a path that is neither, or a folder without such files.
std::vector<std::filesystem::path> fileDaAnalizzare(const std::vector<std::string>& percorsi,
                                                    core::FormatoTraiettorie formato);

/// Sets the model up for a run of the options: settings, engine, format and the decimal comma
/// of the numbers typed.
void impostaModello(core::Modello& modello, const Opzioni& o, core::FormatoTraiettorie formato);

/// Loads the network (--network) and the SUMO scenario into the model. Throws core::Error.
void caricaRete(core::Modello& modello, const Opzioni& o, core::Feedback& feedback);

/// The settings a partial result records: those of the model (`core::vociImpostazioni`), the
/// files of the network and of the SUMO scenario (absolute path and checksum of each), the other
/// SUMO options, and the frame of the positions.
core::VociImpostazioni vociDellaCorsa(const core::Modello& modello, const Opzioni& o,
                                      const std::optional<core::Cornice>& cornice);

/// The entries of `vociDellaCorsa` that name files: their option and the entry.
struct OpzioneFile {
    const char* opzione;
    const char* voce;
};
extern const OpzioneFile kOpzioniFile[4];

/// The text of the files of one entry: "checksum<TAB>absolute path" per file, one a line.
std::string improntaFile(const std::vector<std::string>& percorsi);

/// The files of an entry of `improntaFile` whose contents differ from what it recorded; empty
/// when all are the same. `percorsi` replace the recorded paths when given.
std::string fileCambiato(const std::string& impronta, const std::vector<std::string>* percorsi = nullptr);

/// The paths recorded by `improntaFile`.
std::vector<std::string> percorsiImpronta(const std::string& impronta);

} // namespace batch
