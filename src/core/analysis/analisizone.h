#pragma once

#include "core/analysis/membriaree.h"
#include "core/model/dataset.h"
#include "core/model/zona.h"
#include "core/support/feedback.h"
#include "core/text/numberformat.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace core {

/// The numbers of the zone window's three texts: cell side (m), drawing scale (pixels per metre)
/// and the time step of the flow count (s).
struct GrigliaZone {
    double LatoArea = 5.0;
    double scala = 2.0;
    double deltaTempo = 1.0;
};

/// Converts the three texts with `formato`. Throws core::Error naming the box ("Grid size",
/// "Graphic drawing scale", "dT") when its text does not convert, when the cell side or the scale
/// is not greater than 0 (a zero would divide every position by zero), or when the time step is
/// negative.
GrigliaZone leggiGrigliaZone(const TestiZone& testi, const NumberFormat& formato);

/// Snaps every zone to the grid of cells of side `LatoArea` (m) at drawing scale `scala`
/// (pixels per metre): each edge and size, in metres, goes to the nearest whole number of cells,
/// halves to even (X = 25 px at s = 2, a = 5 is 2.5 cells and goes to 20 px; a size below half a
/// cell becomes 0). Both numbers must be greater than 0 (see `leggiGrigliaZone`).
void RettificaPosizioneZone(std::vector<Zona>& zone, double LatoArea, double scala);

/// The cell index of a position or size of `quoziente` cells: the nearest integer when the
/// quotient lies within single-precision reach of it, else the quotient truncated toward zero
/// (only whole cells count). A snapped zone's quotient is an integer up to the rounding of its
/// single-precision pixels, which may leave it just below: 16.5 px / 1.1 / 5 gives
/// 2.9999999999999996, and truncating would read one cell short of what the zone's metres say.
/// "Within reach" is 1e-4, or 1e-6 of the quotient beyond 100 cells, where one pixel's float
/// rounding alone may move it further.
std::int64_t indiceCella(double quoziente);

/// The whole cells a zone covers: columns c0..c1 and rows r0..r1 of the grid tables (none when
/// c1 < c0 or r1 < r0). A zone reaching left of or above the grid is clipped to it
/// (`ritagliata`), so the header line and the coordinate column are never read as cells.
struct CelleZona {
    std::int64_t c0 = 0, c1 = -1, r0 = 0, r1 = -1;
    bool ritagliata = false;
    bool vuota() const { return c1 < c0 || r1 < r0; }
};
CelleZona celleZona(const Zona& zona, const GrigliaZone& griglia);

/// How a zone column combines the cells of its table: sum, mean of the non-zero cells
/// (unweighted, 0 when all are 0), largest value starting from 0.
enum class AggregatoZona { Somma, MediaNonNulli, Massimo };

/// One of the eight zone columns that read a grid table (the total pane of `membro`).
struct ColonnaTabellaZone {
    int colonna; ///< column of the results grid
    MembroAree membro;
    AggregatoZona aggregato;
};
/// Columns 5 to 11 and 13, in that order.
const std::array<ColonnaTabellaZone, 8>& ColonneTabelleZone();

/// A grid table as the dangerous-area windows save it: line 0 a header, line r + 1 grid row r
/// with its coordinate in field 0 and cell c in field c + 1, tab-separated. Read whole, as
/// ISO-8859-1 unless it starts with a UTF-8 byte-order mark.
class TabellaGriglia {
public:
    TabellaGriglia() = default;
    /// Throws core::Error naming the file when it cannot be read.
    explicit TabellaGriglia(const std::filesystem::path& percorso);

    const std::filesystem::path& percorso() const { return percorso_; }
    /// Combines the cells of `celle` (rows outer, columns inner), each converted with `formato`.
    /// Throws core::Error naming the file, the line and the field when a cell does not convert or
    /// lies past the table's last line or field (`nomeZona` says whose zone it was).
    double aggrega(const CelleZona& celle, AggregatoZona aggregato, const NumberFormat& formato,
                   const std::string& nomeZona) const;

private:
    std::filesystem::path percorso_;
    std::vector<std::string> righe_;
};

/// The eight total-pane tables the zone columns read, in `ColonneTabelleZone` order, from
/// `cartella`, named after the distraction time `T` and the minimum energy `M` as typed (the
/// defaults "3" and "0" give "Aree energia totale Totale 3  L.0.txt" and so on). Throws
/// core::Error naming the first table that is missing or cannot be read.
std::array<TabellaGriglia, 8> leggiTabelleZone(const std::filesystem::path& cartella, const std::string& T,
                                               const std::string& M);

/// One row of the results grid `Tabella_Zone_TXT`: sixteen cells.
using RigaZone = std::array<std::string, 16>;
inline constexpr std::size_t RigheEtichetteZone = 3;
/// The column headers of the grid: "Zone_Name" … "Travel_Time".
const std::array<const char*, 16>& IntestazioniZone();
/// Grid rows 0, 1 and 2: the titles, the quantities and the units of the columns.
std::array<RigaZone, RigheEtichetteZone> righeEtichetteZone();

/// The counts of the flow step, per zone: the vehicles counted (once per zone per file) and the
/// time they spent from their first observation with a corner inside to their last in the file.
struct FlussiZone {
    std::vector<std::int64_t> veicoli;
    std::vector<double> tempo;   ///< s
    std::size_t fileContati = 0; ///< files whose every instant was counted
};

/// Adds the vehicles of one trajectory table to `flussi` (sized for `zone`): every observation
/// with an identifier ≥ 0 of a vehicle already counted in a zone adds `dT` to that zone's time;
/// otherwise its corners are tested in order, and the first inside (left and top edges inside,
/// right and bottom outside; the zone in metres = pixels / `scala`) counts the vehicle and adds
/// `dT`. Checks `feedback` every 20 instants and returns false when it asks to stop.
bool contaFlussi(const Traiettorie& tabella, const std::vector<Zona>& zone, double scala, double dT,
                 FlussiZone& flussi, Feedback& feedback = silentFeedback());

/// Everything one "Analyze zones" works on.
struct ZoneDaAnalizzare {
    std::vector<Zona> zone; ///< already snapped (`RettificaPosizioneZone`)
    GrigliaZone griglia;
    std::filesystem::path CartellaGriglie;
    std::string TempoDistrazione = "3";      ///< names the grid tables
    std::string LimiteEnergiaMinima = "0";   ///< names the grid tables
    bool AnalizzaFlussi = false;             ///< "Flow Sum"
    std::vector<std::filesystem::path> file; ///< the trajectory files of the flow step, in order
    FormatoTraiettorie TipoFileinput = FormatoTraiettorie::Corvina;
};

/// What may follow the analysis as it goes: the grid once its table columns are filled, and
/// the number of files counted so far by the flow step.
struct OsservatoreZone {
    std::function<void(const std::vector<RigaZone>& righe)> colonnePronte;
    std::function<void(std::size_t fileContati)> fileContato;
};

/// "Analyze zones": fills `righe` (replaced) with the three label rows and one row per zone — name,
/// X, Y, Width, Height in metres, the eight aggregates of the grid tables, Dead+Injured from the
/// texts of the dead and injured cells, and Flow_Total and Travel_Time ("0" unless counted) — in
/// the general format of `formato`. With "Flow Sum" the flow step loads each file in turn (the
/// comma-separated ones in the one frame of a combined run) into a table of its own and counts it;
/// Flow_Total is the vehicles per file rounded half to even, Travel_Time the time per vehicle.
/// Entries of the file list that are no trajectory files are left out, as in a multiple run.
/// Returns the notes for the user: zones clipped to the grid, the entries left out, the loaders'
/// interval warnings, a stop. Stopping (through `feedback`) keeps the flows of the files counted entirely.
/// Throws core::Error for a missing table, a cell that does not convert or lies past its table,
/// a file that cannot be loaded, or "Flow Sum" without files; the rows already filled stay.
std::vector<std::string> AnalizzaZone(const ZoneDaAnalizzare& dati, std::vector<RigaZone>& righe,
                                      const NumberFormat& formato, Feedback& feedback = silentFeedback(),
                                      const OsservatoreZone& osservatore = {});

/// "Save table": every grid row, its sixteen cells joined by tabs.
std::vector<std::string> righeSalvaTabellaZone(const std::vector<RigaZone>& righe);
/// "Export": the column headers joined by tabs, then the zone rows (from row 3) likewise.
std::vector<std::string> righeEsportaZone(const std::vector<RigaZone>& righe);

} // namespace core
