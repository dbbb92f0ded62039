#pragma once

#include "core/analysis/esecuzioni.h"
#include "core/io/fileparziale.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace core {

/// The settings of a run as a partial records them (the setting texts, the options, the engine
/// and the format); the caller may add its own entries after them.
VociImpostazioni vociImpostazioni(const Modello& modello);

/// Sets the model's settings, engine and format from the entries of `vociImpostazioni` (other
/// entries are left to the caller). Throws core::Error for an entry that is not valid.
void applicaVociImpostazioni(const VociImpostazioni& voci, Modello& modello);

/// The host of the analysis of one dataset for a partial result: it writes each counted
/// collision, the null-interval mark and the table rows to the partial as they come.
class RegistroParziale : public OspiteEsecuzione {
public:
    RegistroParziale(ScrittoreParziale& scrittore, std::size_t vociPerFetta)
        : scrittore_(scrittore), vociPerFetta_(vociPerFetta)
    {
    }
    void collisioneContata(const Modello&, const CollisioneContata& c) override { scrittore_.collisione(c); }
    void intervalloNullo(const Modello&, int istanti) override { scrittore_.intervalloNullo(istanti); }
    std::size_t vociPerFetta() const override { return vociPerFetta_; }

private:
    ScrittoreParziale& scrittore_;
    std::size_t vociPerFetta_;
};

/// Analyses dataset `file` for a combined run (settings, network and engine of `modello`,
/// positions in frame `cornice`) and writes its partial result to `destinazione`, with the
/// settings `voci`. A folder entry that holds no trajectories gets a partial that says so.
/// Nothing is written when the analysis is stopped (false) or fails (core::Error naming the
/// file, also for a dataset whose analysis stops a combined run: times that go back).
bool ScriviParziale(Modello& modello, const std::filesystem::path& file,
                    const std::optional<Cornice>& cornice, const VociImpostazioni& voci,
                    const std::filesystem::path& destinazione, std::size_t vociPerFetta, Feedback& feedback);

/// The partials opened and checked for a merge, in dataset-name order.
struct ParzialiVerificati {
    std::vector<std::filesystem::path> percorsi;
    std::vector<IntestazioneParziale> intestazioni;
    std::vector<ChiusuraParziale> chiusure;
};

/// Opens every partial, checks its checksum and sorts them by dataset name, as a combined run of
/// their folder takes its files. Refuses (core::Error naming the file) a partial that cannot be
/// read, of another format or program version, damaged, of settings other than the first's, a
/// dataset given twice, a number of partials other than `attesi` when given. `comeDati`: the
/// partials of a run of files in the order given (no sorting; two datasets of one name from two
/// folders are then allowed, as in the run).
ParzialiVerificati verificaParziali(const std::vector<std::filesystem::path>& parziali,
                                    std::optional<std::size_t> attesi, bool comeDati = false);

/// Merges verified partials into what "Multiple dataset analysis" (combined) of their datasets
/// writes under `cartella` ("Tabelle"): the same report, tables, area and occurrence tables,
/// and through the host the same pictures. `modello` holds the partials' settings (see
/// `applicaVociImpostazioni`) and the network. Throws core::Error naming the file at fault.
/// The host's `puntoCollisione` and `collisioneContata` are called while a second thread fills
/// the accumulators: they must not read `modello.risultati.acc`.
void UnisciParziali(Modello& modello, const ParzialiVerificati& parziali,
                    const std::filesystem::path& cartella, OspiteEsecuzione& ospite, Feedback& feedback);

} // namespace core
