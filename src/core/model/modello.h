#pragma once

#include "core/model/collisione.h"
#include "core/model/ostacolo.h"
#include "core/model/traiettorie.h"
#include "core/text/numberformat.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace core {

/// The settings of the main window as the user typed them. Every value is converted each
/// time a command needs it; the texts of the distraction time and of the minimum energy also
/// go verbatim into output file names.
struct Impostazioni {
    std::string TempoDistrazione = "3";       ///< "Maximum distraction time [s]"
    std::string scala = "2";                  ///< "Graphic drawing scale", pixels per metre
    std::string LatoArea = "5";               ///< "Grid size" [m]
    std::string LimiteEnergiaMinima = "0";    ///< "Min. energy threshold", J
    std::string ArrotondaOccorrenze = "1000"; ///< "Rounds frequencies"
    std::string Angolo = "15";                ///< "Angle", degrees

    bool NonMostrareLaTabella = true;         ///< "Do not show individual collisions table"
    bool AnalizzaFileSingolarmente = false;   ///< "Analyze datasets individually"
    bool AnalisiAree = false;                 ///< "Analyze dangerous areas"
    bool ValutaOccorrenze = false;            ///< "Analyze frequencies"
    bool DisegnaCollisioniEnergia = true;     ///< hidden "Mappa collisioni (energia)"
    bool DisegnaCollisioniSbandamento = true; ///< hidden "Mappa collisioni (sband.)"
};

/// Per-collision accumulators of a run; single precision, one element per counted collision.
struct Accumulatori {
    std::int64_t CollFr = 0, CollSX = 0, CollDX = 0;
    std::int64_t Coppie = 0;
    std::int64_t CollElastici = 0, CollRigidi = 0;
    std::vector<float> EnergFR, EnergSX, EnergDX;
    std::vector<float> DistrFR, DistrSX, DistrDX;
    std::vector<float> GravFR, GravSX, GravDX;
    std::vector<float> EnergES, EnergCO;
    std::vector<float> DiffVettVelocTot;
    std::vector<float> ProbabilitaMorti_SenzaCinture, ProbabilitaMorti_ConCinture;
    std::vector<float> ProbabilitaFeriti_SenzaCinture, ProbabilitaFeriti_ConCinture;
    std::vector<float> EnergElastici, EnergRigidi;
    std::vector<float> DistrElastici, DistrRigidi;

    void clear() { *this = Accumulatori{}; }
};

/// Which scan the analysis runs: the fast one (grids and worker threads) or the plain reference
/// one; both give the same results.
enum class Motore { Veloce, Riferimento };

/// One row of the individual collisions table: its 38 cell texts kept as the one line the table
/// file writes, cells separated by tabs (a cell never holds a tab: cells are numbers and keys
/// read from tab-split files). A big table holds hundreds of thousands of rows, so a row is a
/// single string rather than 38 of them; a cell is found by counting tabs, which only the window
/// does, a screenful at a time.
class RigaTabella {
public:
    static constexpr std::size_t kColonne = 38;

    /// A row of empty cells.
    RigaTabella() = default;

    /// The text of column `col` (0..37); empty past the end.
    std::string_view operator[](std::size_t col) const;

    /// The cells joined by tabs, as the table file writes them.
    const std::string& linea() const;

    friend bool operator==(const RigaTabella& a, const RigaTabella& b) { return a.linea() == b.linea(); }

    /// Builds a row whose cells are set in any order; `componi` joins them once. Cheap to make
    /// for each row: number texts are short enough to need no memory of their own.
    class Costruttore {
    public:
        void imposta(std::size_t col, std::string_view testo) { celle_[col].assign(testo); }
        void imposta(std::size_t col, std::string&& testo) { celle_[col] = std::move(testo); }
        void imposta(std::size_t col, const char* testo) { imposta(col, std::string_view(testo)); }
        /// The row of the cells set so far, the others empty; the builder is then empty again.
        RigaTabella componi();

    private:
        std::array<std::string, kColonne> celle_;
    };

private:
    std::string linea_; ///< empty for a row of empty cells
};

/// Writes the line (test failure messages show rows this way).
std::ostream& operator<<(std::ostream& os, const RigaTabella& r);

/// The whole state of the program apart from its windows: the loaded dataset, the network,
/// the settings copied from the window, the accumulators, the report and the table.
/// There is exactly one of it; the windows and the batch command share it.
struct Modello {
    NumberFormat formato; ///< the process-wide number format
    Impostazioni impostazioni;

    // dataset
    Traiettorie traiettorie;
    double dtFile = 0.0;                 ///< time step found by the loader
    std::string NomeDelFile;             ///< file name without folder and last four characters
    std::string CartellaDelFile;         ///< folder of the dataset, no trailing separator
    std::string TipoFileinput;           ///< "CORVINA" or "SSAM"
    std::vector<std::string> Lista_File; ///< the folder's dataset files (names only), sorted
    bool AnalisiMultipla = false;
    /// "Stop analysis": once set, every later scan of the command ends at its first check.
    std::atomic<bool> fermaAnalisi{false};
    double AreaLavoroX = 0.0, AreaLavoroY = 0.0; ///< working area, m
    Rete rete;

    // settings taken by the commands that start work
    double LimiteEnergiaMinima = 0.0;
    double LimiteAngolo = 15.0;
    double scala = 2.0;
    double LatoArea = 5.0;
    Motore motore = Motore::Veloce; ///< scan engine of the analysis

    // results
    Accumulatori acc;
    std::chrono::system_clock::time_point TiniSim{};
    double EnergiaMassimaDiCollisioneRilevata = 0.0;
    std::vector<std::string> console; ///< console lines (UTF-8)
    std::vector<RigaTabella> tabella; ///< the individual collisions table

    // legend scale of the energy map
    std::vector<double> ScalaEnergie;
    std::vector<std::uint32_t> ScalaColori; ///< ARGB
};

} // namespace core
