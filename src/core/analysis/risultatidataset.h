#pragma once

#include "core/model/flussoistanti.h"
#include "core/model/risultati.h"
#include "core/model/traiettorie.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace core {

/// The vehicles present in a trajectory table, instant by instant: the exposure of a dataset.
/// An empty instant's "-1" placeholder is no vehicle.
class ContaEsposizione {
public:
    /// Counts the instants of `tabella` from the first not counted yet up to `fino` (excluded);
    /// their entries must still be in memory.
    void conta(const Traiettorie& tabella, std::size_t fino);
    /// Instants counted so far.
    std::size_t istanti() const { return istanti_; }
    /// Vehicles summed over the instants counted (vehicle-instants).
    std::int64_t presenze() const { return presenze_; }

private:
    std::size_t istanti_ = 0;
    std::int64_t presenze_ = 0;
};

/// A dataset read while it is analysed whose instants are counted for the exposure just before
/// they are released; every call is passed on to the dataset.
class FlussoEsposizione : public FlussoIstanti {
public:
    FlussoEsposizione(FlussoIstanti& flusso, const Traiettorie& tabella) : flusso_(flusso), tabella_(tabella)
    {
    }

    std::size_t istanti() const override { return flusso_.istanti(); }
    double tempo(std::size_t k) const override { return flusso_.tempo(k); }
    void leggiFino(std::size_t k) override { flusso_.leggiFino(k); }
    void rilascia(std::size_t k) override;
    std::size_t vociPerFetta() const override { return flusso_.vociPerFetta(); }

    /// Reads and counts the instants the analysis left, a slice at a time (an analysis that
    /// stopped early leaves most of them). Afterwards every instant is counted.
    void completa();
    const ContaEsposizione& esposizione() const { return conta_; }

private:
    FlussoIstanti& flusso_;
    const Traiettorie& tabella_;
    ContaEsposizione conta_;
};

/// Where the accumulators of a run stood before a dataset, so that the collisions of that dataset
/// alone can be told apart in a combined run. All zero before the first dataset of a run.
struct MarcaAccumulatori {
    std::int64_t CollFr = 0, CollSX = 0, CollDX = 0, CollElastici = 0, CollRigidi = 0, Coppie = 0;
    std::size_t EnergFR = 0, EnergSX = 0, EnergDX = 0;
    std::size_t DiffVettVelocTot = 0; ///< the four probability lists have the same length
};
MarcaAccumulatori marcaAccumulatori(const Accumulatori& acc);

/// The figures of one dataset that a comparison of alternatives needs: one row of "datasets.csv".
/// Counts and sums cover the collisions the run counted in this dataset (above the minimum
/// energy); the exposure covers the whole trajectory table.
struct RisultatoDataset {
    std::string alternativa; ///< the alternative the dataset belongs to; empty outside a comparison
    std::string dataset;     ///< `NomeDelFile`
    std::int64_t CollFr = 0, CollSX = 0, CollDX = 0;
    std::int64_t CollElastici = 0, CollRigidi = 0;
    std::int64_t Coppie = 0;
    double energia = 0.0;                    ///< sum of the vehicle-vehicle impact energies, J
    double MortiSenzaCinture = 0.0;          ///< expected dead without seat belts (sum of probabilities)
    double MortiConCinture = 0.0;            ///< expected dead with seat belts
    double FeritiSenzaCinture = 0.0;         ///< expected injured without seat belts
    double FeritiConCinture = 0.0;           ///< expected injured with seat belts
    double sommaDiffVettVelocita = 0.0;      ///< sum of the speed-vector differences, km/h
    std::int64_t numeroDiffVettVelocita = 0; ///< collisions (vehicle and obstacle) in that sum
    double tempoSimulato = 0.0;              ///< instants x time step, s
    double oreVeicolo = 0.0;                 ///< vehicle-instants x time step / 3600, h
};

/// The row of the dataset just analysed: what the accumulators `acc` gained since `prima`, the
/// exposure `esposizione` of its table of time step `dt` (s), named `dataset`. Sums are taken in
/// double precision over the stored values, in their order.
RisultatoDataset misuraDataset(const Accumulatori& acc, const MarcaAccumulatori& prima,
                               const ContaEsposizione& esposizione, double dt, std::string dataset);

/// One figure of a dataset: a column of "datasets.csv" and a row group of "comparison.csv".
struct FiguraDataset {
    const char* nome; ///< column name
    /// Its value for a dataset; NaN when the dataset gives it none (a mean without collisions,
    /// a rate without exposure).
    double (*valore)(const RisultatoDataset&);
    bool chiave; ///< a key figure: it gets a box plot
};

/// The figures in column order.
const std::vector<FiguraDataset>& FigureDataset();

/// The lines of "datasets.csv": the header ("alternative", "dataset", then the figures'
/// names), then one line per row, comma-separated, numbers as `csvNumber` writes them.
std::vector<std::string> righeDatasetCsv(const std::vector<RisultatoDataset>& righe);

/// Writes "datasets.csv" lines into `file` (see `writeCsvLines`). Throws core::Error.
void scriviDatasetCsv(const std::filesystem::path& file, const std::vector<RisultatoDataset>& righe);

} // namespace core
