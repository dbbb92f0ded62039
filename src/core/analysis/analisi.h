#pragma once

#include "core/model/collisione.h"
#include "core/model/flussoistanti.h"
#include "core/model/modello.h"
#include "core/support/feedback.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

/// One counted collision as the results take it (energy above the minimum threshold): a
/// vehicle-vehicle one in direction `direzione`, or a vehicle-obstacle one (`ostacolo`).
/// Energies in J, distraction time in s, speed-vector difference in km/h, `centro` in m.
struct CollisioneContata {
    Direzione direzione = FR;
    bool ostacolo = false;
    bool elastico = false; ///< an obstacle that gives way
    TPointF centro;
    double energia = 0.0;
    double diffVettVelocita = 0.0;
    float distrazione = 0.0f;
    /// The four injury probabilities of `diffVettVelocita` as the results keep them (see
    /// `probabilitaContate`): deaths without and with seat belts, injuries without and with.
    std::array<float, 4> probabilita{};
    // Vehicle-vehicle collisions only.
    float gravita = 0.0f;
    float energiaEsame = 0.0f;
    float energiaColliso = 0.0f;
};

struct Probabilita;

/// The injury probabilities of a speed-vector difference as the results keep them: `p`
/// (`ValutaProbabilita` of it) rounded to single precision, in the order of
/// `CollisioneContata::probabilita`.
std::array<float, 4> probabilitaContate(const Probabilita& p);

/// What the analysis asks of whoever shows its results (the main window's maps, the batch
/// command's pictures). Called on the thread that runs the analysis.
class OspiteAnalisi {
public:
    virtual ~OspiteAnalisi() = default;
    /// At a reset of the accumulators: draw the network under the dots.
    virtual void disegnaRete(const Modello& modello) { (void)modello; }
    /// One counted collision at point `centro` (m) with energy `energia` (J) in direction `d`.
    virtual void puntoCollisione(const Modello& modello, TPointF centro, double energia, Direzione d)
    {
        (void)modello, (void)centro, (void)energia, (void)d;
    }
    /// What identifies one counted collision beyond its dot: the examined vehicle's instant (s) and
    /// key, what it hit (a vehicle's key, or an obstacle's number) and the speed change ΔV (km/h).
    struct DettaglioCollisione {
        double istante = 0.0;
        std::string_view veicoloEsame;
        std::string colpito;
        bool ostacolo = false;
        double diffVettVelocita = 0.0;
    };
    /// True when the host wants `dettaglioCollisione` for every dot; asked once per run.
    virtual bool vuoleDettagli() const { return false; }
    /// Follows `puntoCollisione` with what identifies the collision, when `vuoleDettagli()`.
    virtual void dettaglioCollisione(const Modello& modello, TPointF centro, double energia, Direzione d,
                                     const DettaglioCollisione& dettaglio)
    {
        (void)modello, (void)centro, (void)energia, (void)d, (void)dettaglio;
    }
    /// Every counted collision, in scan order, after its dot (`puntoCollisione`).
    virtual void collisioneContata(const Modello& modello, const CollisioneContata& collisione)
    {
        (void)modello, (void)collisione;
    }
    /// The dataset's two middle instants have one time (its `istanti` instants are not scanned).
    virtual void intervalloNullo(const Modello& modello, int istanti) { (void)modello, (void)istanti; }
    /// The results of the run are complete (once per report: the last dataset of a combined
    /// run, every dataset run individually): draw whatever shows them, the legends among them.
    virtual void risultatiPronti(const Modello& modello) { (void)modello; }
};

/// Takes the rows of the individual collisions table one at a time.
using VersaRiga = std::function<void(const RigaTabella&)>;

/// One analysis pass over the loaded trajectory table; `IndiceFile` is the dataset's position
/// in `Lista_File` (0 for a single run). Resets the accumulators at position 0 or when datasets
/// are analysed individually, scans every admissible vehicle and instant, fills the table and
/// the accumulators, and writes the report when this is the last (or only) dataset. The
/// closing lines are always appended to the console.
///
/// With `flusso`, the dataset is read while it is scanned: the table holds only the instants
/// the scan still needs, and the results are those of the whole table. The caller reads the
/// rest of the file afterwards. With `versaRiga`, each row of the individual collisions table
/// goes there, in table order, as soon as it is found, and `modello.risultati.tabella` ends empty.
///
/// Stops early, as a normal outcome, when `feedback.canceled()` or `modello.fermaAnalisi`: the
/// progress then stays where the scan stopped and the console ends with `rigaInterruzione`.
/// Throws core::Error for a collision whose quantities cannot be physical (beyond 1E18).
/// Throws core::Error when the table has fewer than two instants, and what `flusso` or
/// `versaRiga` throws.
void EseguiAnalisi(Modello& modello, int IndiceFile, OspiteAnalisi& ospite, Feedback& feedback,
                   FlussoIstanti* flusso = nullptr, const VersaRiga* versaRiga = nullptr);

/// Step 1 of a run at its reset: empty accumulators, start time, grid side and (with "Analyze
/// dangerous areas") grids sized by the dataset's working area, or provisional ones for a dataset
/// read while it is analysed (`inFlusso`); the host draws the network.
void AzzeraRisultati(Modello& modello, OspiteAnalisi& ospite, bool inFlusso);

/// Adds counted collision `c` to the results as the scan does: the accumulators, the host's dot
/// (`puntoCollisione`, `collisioneContata`) and, with "Analyze dangerous areas", the grids
/// (faults met there go to `avvisi`). `piene`, when given, is `ValutaProbabilita` of its
/// speed-vector difference, already worked out.
void ContaCollisione(Modello& modello, OspiteAnalisi& ospite, const CollisioneContata& c,
                     std::vector<std::string>& avvisi, const Probabilita* piene = nullptr);

/// The two halves of `ContaCollisione`, which touch different parts of the model and so may run
/// on two threads: the accumulators (`AccumulaCollisione`), and the host's dot and the grids
/// (`MostraCollisione`).
void AccumulaCollisione(Accumulatori& acc, const CollisioneContata& c);
void MostraCollisione(Modello& modello, OspiteAnalisi& ospite, const CollisioneContata& c,
                      std::vector<std::string>& avvisi, const Probabilita* piene = nullptr);

/// The end of a run of dataset `IndiceFile` whose scan is over: the console starts again with
/// `avvisi`, the report (and normalised grids) when this is the last or only dataset, the table
/// takes `righe`, and the closing lines follow (with `rigaInterruzione` when `fermata`).
void ConcludiAnalisi(Modello& modello, int IndiceFile, OspiteAnalisi& ospite,
                     const std::vector<std::string>& avvisi, std::vector<RigaTabella>&& righe, bool fermata);

/// The console line of a dataset of `istanti` instants whose two middle ones have one time.
std::string rigaIntervalloNullo(int istanti, int IndiceFile);

/// The console line that ends the report of a stopped run: how many of the instants to examine
/// the run examined ("Analisi interrotta: istanti esaminati 120 su 237 (50,6 %), ...").
std::string rigaInterruzione(const Accumulatori& acc, const NumberFormat& formato);

/// The text of the "Tempo impiegato" line for an elapsed time (hours:minutes:seconds).
std::string testoDurata(std::chrono::system_clock::duration durata);

} // namespace core
