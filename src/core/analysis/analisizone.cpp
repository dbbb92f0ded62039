/*
 * Turns rectangular zones drawn in pixels into rows of a results table. Eight columns aggregate
 * the grid cells each zone covers, read from area tables saved earlier on disk; one sums two of
 * these, and two come from counting vehicles in the trajectory files. `AnalizzaZone` drives the
 * work: it maps zones to cells with `celleZona`, aggregates through `TabellaGriglia`, then, if
 * flows are asked for, loads one file at a time and passes it to `contaFlussi`, which accumulates
 * into a shared `FlussiZone`. The remaining functions validate the typed settings, snap zones to
 * the grid, and turn the rows into tab-separated text.
 */
#include "core/analysis/analisizone.h"

#include "core/analysis/esecuzioni.h"
#include "core/io/caricatraiettorie.h"
#include "core/support/error.h"
#include "core/text/quote.h"
#include "core/text/textfile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <unordered_set>

namespace core {

namespace fs = std::filesystem;

namespace {

using M = MembroAree;
using A = AggregatoZona;

// Each entry ties a column of the row to a grid table and to the way its cells combine. Column 12
// is absent because it is the sum of 10 and 11. The order here is also the order of the array from
// `leggiTabelleZone`, so both are indexed with the same position.
const std::array<ColonnaTabellaZone, 8> kColonne{{
    {5, M::EnergiaTotale, A::Somma},
    {6, M::EnergiaMedia, A::MediaNonNulli},
    {7, M::EnergiaMax, A::Massimo},
    {8, M::VettoreVelocitaTotale, A::Somma},
    {9, M::VettoreVelocitaMedia, A::MediaNonNulli},
    {10, M::Morti, A::Somma},
    {11, M::Feriti, A::Somma},
    {13, M::Collisioni, A::Somma},
}};

// Single heading line of the export, one name per column of a row. Its order must follow the
// indices in `kColonne` and the constants below.
const std::array<const char*, 16> kIntestazioni{
    "Zone_Name",      "Zone_X",     "Zone_Y",     "Zone_Width", "Zone_Height",    "Energy_Total",
    "Energy_Average", "Energy_Max", "dV_Total",   "dV_Average", "Dead_Seatbelts", "Injured_Seatbelts",
    "Dead_Injured",   "Collision",  "Flow_Total", "Travel_Time"};

// Columns that `AnalizzaZone` addresses directly. Moving one means moving it in `kColonne`, in
// `kIntestazioni` and in the label rows too.
constexpr int kColonnaMorti = 10, kColonnaFeriti = 11, kColonnaMortiFeriti = 12, kColonnaFlusso = 14,
              kColonnaTempo = 15;

/// Positions beyond this many cells lie past any table; keeps the indices in range.
constexpr double kMassimoCelle = 1e15;

// `casella` is the caption of the input box, put in the error so the user knows which text failed
// to parse.
double numeroDelTesto(const std::string& testo, const NumberFormat& formato, const char* casella)
{
    double v = 0.0;
    if (!formato.tryToDouble(testo, v))
        throw Error(std::string("\"") + casella + "\": " + quotedForMessage(testo) + " is not a number");
    return v;
}

/// The progress of one stretch of a longer work, [inizio, fine) of its whole, passed on to the
/// feedback of the whole; stopping and messages go straight through.
class FeedbackTratto : public Feedback {
public:
    static constexpr std::int64_t kScala = 1'000'000;
    FeedbackTratto(Feedback& f, double inizio, double fine) : f_(f), inizio_(inizio), fine_(fine) {}
    void progress(std::int64_t done, std::int64_t total) override
    {
        // A total of zero or less counts as the start of the stretch, and overshoot is clamped so
        // the stretch never spills into the next one. For the stretch [0.5, 1), progress 1 of 4
        // becomes 0.625, reported as 625000 of 1000000.
        const double parte = total > 0 ? std::clamp(static_cast<double>(done) / total, 0.0, 1.0) : 0.0;
        f_.progress(static_cast<std::int64_t>((inizio_ + (fine_ - inizio_) * parte) * kScala), kScala);
    }
    bool canceled() const override { return f_.canceled(); }
    void message(Severity s, std::string_view text) override { f_.message(s, text); }

private:
    // Held by reference: the feedback of the whole must outlive this object.
    Feedback& f_;
    double inizio_, fine_;
};

std::string leggiTesto(const fs::path& percorso)
{
    std::ifstream in;
    openForReading(in, percorso);
    std::ostringstream testo;
    testo << in.rdbuf();
    if (in.bad())
        throw Error(percorso.string(), 0, 0, "cannot be read");
    const std::string byte = std::move(testo).str();
    // A byte order mark marks the text as UTF-8 and is dropped, otherwise it would stick to the
    // first field. Without the mark the bytes are taken as Latin-1 and converted.
    if (byte.rfind("\xEF\xBB\xBF", 0) == 0)
        return byte.substr(3);
    return latin1ToUtf8(byte);
}

} // namespace

// Parses all three texts before checking ranges, so a text that is no number is reported ahead of
// a value out of range. Side and scale must be positive because the cell computations divide by
// them; a time step of 0 is accepted.
GrigliaZone leggiGrigliaZone(const TestiZone& testi, const NumberFormat& formato)
{
    GrigliaZone g;
    g.LatoArea = numeroDelTesto(testi.LatoArea, formato, "Grid size");
    g.scala = numeroDelTesto(testi.scala, formato, "Graphic drawing scale");
    g.deltaTempo = numeroDelTesto(testi.deltaTempo, formato, "dT");
    // Written as a negated comparison so that NaN is refused as well.
    if (!(g.LatoArea > 0.0))
        throw Error("\"Grid size\": the cell side must be greater than 0 (it is " +
                    quotedForMessage(testi.LatoArea) + ")");
    if (!(g.scala > 0.0))
        throw Error("\"Graphic drawing scale\": the scale must be greater than 0 (it is " +
                    quotedForMessage(testi.scala) + ")");
    if (g.deltaTempo < 0.0)
        throw Error("\"dT\": the time step cannot be negative (it is " + quotedForMessage(testi.deltaTempo) +
                    ")");
    return g;
}

// Snaps zones in place to multiples of the cell side `a` (m), with `s` pixels per metre; both must
// be nonzero. With a = 5 and s = 2, an X of 33 px is 16.5 m, or 3.3 cells; the nearest line is 3,
// so X becomes 15 m, or 30 px. Sizes snap independently of positions: a width of 4 px is 0.4 cells
// and becomes 0.
void RettificaPosizioneZone(std::vector<Zona>& zone, double a, double s)
{
    // Each edge and size in metres moves by its distance from the nearest grid line.
    const auto rettifica = [a, s](float& pixel) {
        const double m = static_cast<double>(pixel) / s;
        const double k = roundHalfEven(m / a);
        pixel = static_cast<float>((m - (m / a - k) * a) * s);
    };
    for (Zona& z : zone) {
        rettifica(z.X);
        rettifica(z.Y);
        rettifica(z.Width);
        rettifica(z.Height);
    }
}

// Converts a position in cells to an index, forgiving the rounding noise of float pixels divided
// by scale and side. 2.99995 is within 1e-4 of 3 and gives 3, where plain truncation would lose a
// cell; 2.7 gives 2. Truncation goes towards zero, so -0.5 gives 0.
std::int64_t indiceCella(double q)
{
    q = std::clamp(q, -kMassimoCelle, kMassimoCelle);
    const double intero = roundHalfEven(q);
    // The tolerance is absolute up to 100 cells and grows with the position beyond that, as the
    // float error does.
    const double portata = std::max(1e-4, std::abs(q) * 1e-6);
    return static_cast<std::int64_t>(std::abs(q - intero) <= portata ? intero : truncate(q));
}

// Gives the inclusive range of columns and rows a zone covers. With scale 2 and side 5, X = 30 px
// and Width = 40 px are 3 and 4 cells, so the columns run from 3 to 6. A width below one cell
// leaves c1 = c0 - 1, a range without cells. The right and bottom ends are not checked here:
// `TabellaGriglia::aggrega` compares them with the table it reads.
CelleZona celleZona(const Zona& z, const GrigliaZone& g)
{
    const double s = g.scala, a = g.LatoArea;
    CelleZona c;
    c.c0 = indiceCella(static_cast<double>(z.X) / s / a);
    c.c1 = c.c0 + indiceCella(static_cast<double>(z.Width) / s / a) - 1;
    c.r0 = indiceCella(static_cast<double>(z.Y) / s / a);
    c.r1 = c.r0 + indiceCella(static_cast<double>(z.Height) / s / a) - 1;
    // Clipping moves only the start, because the end was already worked out from the unclipped
    // one: columns -2 to 1 become 0 to 1. Ranges that have no cells to begin with are left alone
    // and not flagged.
    if (c.c0 < 0 && c.c1 >= c.c0 && c.r1 >= c.r0) {
        c.c0 = 0;
        c.ritagliata = true;
    }
    if (c.r0 < 0 && c.r1 >= c.r0 && c.c1 >= c.c0) {
        c.r0 = 0;
        c.ritagliata = true;
    }
    return c;
}

// Entries are in the order of the tables returned by `leggiTabelleZone`.
const std::array<ColonnaTabellaZone, 8>& ColonneTabelleZone()
{
    return kColonne;
}

TabellaGriglia::TabellaGriglia(const fs::path& percorso)
    : percorso_(percorso), righe_(splitLines(leggiTesto(percorso)))
{
}

// Combines the cells of one zone into a single number. A zone without cells gives 0 before any
// line is looked at, so it cannot fail on the table's bounds. A missing row or field, or a text
// that is no number, throws instead of counting as 0.
double TabellaGriglia::aggrega(const CelleZona& celle, AggregatoZona aggregato, const NumberFormat& formato,
                               const std::string& nomeZona) const
{
    double somma = 0.0, massimo = 0.0;
    std::int64_t nonNulli = 0;
    if (celle.vuota())
        return 0.0;
    for (std::int64_t r = celle.r0; r <= celle.r1; ++r) {
        const std::int64_t linea = r + 1;
        if (linea >= static_cast<std::int64_t>(righe_.size()))
            throw Error(percorso_.string(), 0, 0,
                        "zone " + quotedForMessage(nomeZona) +
                            " reaches past the last grid row: it needs line " + std::to_string(linea + 1) +
                            ", the table has " + std::to_string(righe_.size()) + " lines");
        const std::vector<std::string_view> campi = splitTabs(righe_[static_cast<std::size_t>(linea)]);
        if (celle.c1 + 1 >= static_cast<std::int64_t>(campi.size()))
            throw Error(percorso_.string(), linea + 1, 0,
                        "zone " + quotedForMessage(nomeZona) +
                            " reaches past the last grid column: it needs field " +
                            std::to_string(celle.c1 + 2) + ", the line has " + std::to_string(campi.size()) +
                            " fields");
        for (std::int64_t c = celle.c0; c <= celle.c1; ++c) {
            const std::string_view campo = campi[static_cast<std::size_t>(c + 1)];
            double v = 0.0;
            if (!formato.tryToDouble(campo, v))
                throw Error(percorso_.string(), linea + 1, 0,
                            "field " + std::to_string(c + 2) + " (grid column " + std::to_string(c) +
                                "): " + quotedForMessage(campo) + " is not a number");
            switch (aggregato) {
            case A::Somma:
                somma += v;
                break;
            case A::MediaNonNulli:
                // Zero cells stay out of both the sum and the count: 4, 0 and 8 average to 6, not
                // 4.
                if (v != 0.0) {
                    somma += v;
                    ++nonNulli;
                }
                break;
            case A::Massimo:
                // The maximum starts from 0, so a zone whose cells are all negative or zero gives
                // 0.
                if (v > massimo)
                    massimo = v;
                break;
            }
        }
    }
    switch (aggregato) {
    case A::MediaNonNulli:
        return nonNulli == 0 ? 0.0 : somma / static_cast<double>(nonNulli);
    case A::Massimo:
        return massimo;
    default:
        return somma;
    }
}

// Reads the eight tables whole, stopping with an error at the first one missing. `T` and `M` are
// the distraction time and minimum energy as text and go into the file name, so they must be
// written as they were when the tables were saved. Inside this function `M` is that text and hides
// the alias for `MembroAree`.
std::array<TabellaGriglia, 8> leggiTabelleZone(const fs::path& cartella, const std::string& T,
                                               const std::string& M)
{
    std::array<TabellaGriglia, 8> tabelle;
    for (std::size_t i = 0; i < kColonne.size(); ++i) {
        const fs::path percorso =
            cartella / nomeFileAree(kColonne[i].membro, PannelloAree::Totale, FileAree::Tabella, T, M);
        if (!fs::is_regular_file(percorso))
            throw Error(percorso.string(), 0, 0,
                        "the grid table is missing: save the area tables of an analysis with distraction "
                        "time " +
                            T + " and minimum energy " + M + " into this folder first");
        tabelle[i] = TabellaGriglia(percorso);
    }
    return tabelle;
}

const std::array<const char*, 16>& IntestazioniZone()
{
    return kIntestazioni;
}

// Three heading rows that open the table: quantity, statistic and unit, in the column order of
// `kIntestazioni`.
std::array<RigaZone, RigheEtichetteZone> righeEtichetteZone()
{
    return {{
        {"Zone", "Zone", "Zone", "Zone", "Zone", "Energy", "Energy", "Energy", "Vector speed difference",
         "Vector speed difference", "Dead", "Injured", "Dead+Injured", "Collision", "Flow", "Travel Time"},
        {"Name", "X", "Y", "Width", "Height", "Total", "Average", "Max", "Total", "Average", "Seatbelts",
         "Seatbelts", "Seatbelts", "Total", "Total", "Average"},
        {"[]", "[m]", "[m]", "[m]", "[m]", "[J]", "[J]", "[J]", "[km/h]", "[km/h]", "[0-1]", "[0-1]", "[0-1]",
         "[]", "[v]", "[s]"},
    }};
}

// Adds one file's vehicles to `flussi`, whose vectors the caller must already have sized to the
// zones. Returns false when the feedback asks to stop, which is checked every 20 instants and once
// at the end.
bool contaFlussi(const Traiettorie& tabella, const std::vector<Zona>& zone, double s, double dT,
                 FlussiZone& flussi, Feedback& feedback)
{
    struct Limiti {
        double sinistra, destra, alto, basso;
    };
    std::vector<Limiti> limiti;
    limiti.reserve(zone.size());
    for (const Zona& z : zone)
        limiti.push_back(
            {static_cast<double>(z.X) / s, (static_cast<double>(z.X) + static_cast<double>(z.Width)) / s,
             static_cast<double>(z.Y) / s, (static_cast<double>(z.Y) + static_cast<double>(z.Height)) / s});
    // One set of vehicle keys per zone, so a vehicle counts once in each zone it enters. The sets
    // live for one call, so the same key in another file counts again.
    std::vector<std::unordered_set<std::int32_t>> contati(zone.size());
    const std::size_t istanti = tabella.size();
    for (std::size_t m = 0; m < istanti; ++m) {
        for (const Veicolo& v : tabella[m]) {
            if (v.identificativo < 0)
                continue;
            for (std::size_t z = 0; z < zone.size(); ++z) {
                // A vehicle already counted in this zone adds `dT` at each later instant where it
                // appears, with no new test of its position.
                if (contati[z].count(v.identificativo)) {
                    flussi.tempo[z] += dT;
                    continue;
                }
                const Limiti& l = limiti[z];
                for (const TPointF& p : v.VeicoloDisegno_Vettore_Spigoli) {
                    const double x = p.X, y = p.Y;
                    // Left and top edges belong to the zone, right and bottom ones do not, so a
                    // corner on the border shared by two adjacent zones falls in only one. One
                    // corner inside is enough, and the search stops there so that the vehicle is
                    // counted once.
                    if (x >= l.sinistra && l.destra > x && y >= l.alto && l.basso > y) {
                        ++flussi.veicoli[z];
                        contati[z].insert(v.identificativo);
                        flussi.tempo[z] += dT;
                        break;
                    }
                }
            }
        }
        if (m % 20 == 0) {
            feedback.progress(static_cast<std::int64_t>(m), static_cast<std::int64_t>(istanti));
            if (feedback.canceled())
                return false;
        }
    }
    feedback.progress(static_cast<std::int64_t>(istanti), static_cast<std::int64_t>(istanti));
    return !feedback.canceled();
}

// Fills `righe` in place and returns the notes for the user. Columns from the grid tables come
// first and are handed to the observer before the flow count, which has to load every trajectory
// file. Errors from tables or files are thrown.
std::vector<std::string> AnalizzaZone(const ZoneDaAnalizzare& dati, std::vector<RigaZone>& righe,
                                      const NumberFormat& formato, Feedback& feedback,
                                      const OsservatoreZone& osservatore)
{
    std::vector<std::string> note;
    const GrigliaZone& g = dati.griglia;
    const auto etichette = righeEtichetteZone();
    righe.assign(etichette.begin(), etichette.end());
    righe.resize(RigheEtichetteZone + dati.zone.size());

    std::array<TabellaGriglia, 8> tabelle;
    // With no zones the tables are not needed, so their absence is no error.
    if (!dati.zone.empty())
        tabelle = leggiTabelleZone(dati.CartellaGriglie, dati.TempoDistrazione, dati.LimiteEnergiaMinima);
    for (std::size_t i = 0; i < dati.zone.size(); ++i) {
        const Zona& z = dati.zone[i];
        RigaZone& riga = righe[RigheEtichetteZone + i];
        riga[0] = z.nome;
        riga[1] = formato.general(static_cast<double>(z.X) / g.scala);
        riga[2] = formato.general(static_cast<double>(z.Y) / g.scala);
        riga[3] = formato.general(static_cast<double>(z.Width) / g.scala);
        riga[4] = formato.general(static_cast<double>(z.Height) / g.scala);
        const CelleZona celle = celleZona(z, g);
        if (celle.ritagliata)
            note.push_back("Zone '" + z.nome +
                           "' reaches left of or above the grid: only its cells on the grid are counted.");
        for (std::size_t t = 0; t < kColonne.size(); ++t)
            riga[static_cast<std::size_t>(kColonne[t].colonna)] =
                formato.general(tabelle[t].aggrega(celle, kColonne[t].aggregato, formato, z.nome));
        // Adds the two cells as parsed back from their text, so the total agrees with the figures
        // in the row.
        riga[kColonnaMortiFeriti] =
            formato.general(formato.toDouble(riga[kColonnaMorti]) + formato.toDouble(riga[kColonnaFeriti]));
        // These zeros stay in the table when flows are not requested.
        riga[kColonnaFlusso] = "0";
        riga[kColonnaTempo] = "0";
    }
    if (osservatore.colonnePronte)
        osservatore.colonnePronte(righe);
    if (!dati.AnalizzaFlussi)
        return note;

    if (dati.file.empty())
        throw Error("\"Flow Sum\" is ticked but there is no trajectory file to count: open one in the main "
                    "window first (its folder's files are counted)");
    // As in a multiple run, the folder's entries that are no trajectory files (a report or a
    // table saved beside the datasets) are left out, each with a note, and do not count.
    const FileDellaCorsa corsa = fileDellaCorsa(dati.TipoFileinput, dati.file, feedback);
    note.insert(note.end(), corsa.saltati.begin(), corsa.saltati.end());
    const std::vector<fs::path>& file = corsa.files;
    const std::size_t N = file.size();
    FlussiZone flussi;
    flussi.veicoli.assign(dati.zone.size(), 0);
    flussi.tempo.assign(dati.zone.size(), 0.0);
    // The files of one road share one frame when their loader moves positions, as in a combined run.
    const double quotaCornice = 0.02;
    FeedbackTratto trattoCornice(feedback, 0.0, quotaCornice);
    const std::optional<Cornice> cornice = corniceComune(dati.TipoFileinput, file, trattoCornice);
    // The loader works on a copy, so the cells keep being written with the caller's `formato`.
    NumberFormat formatoCarico = formato;
    // After the 2% for the common frame, files get equal shares, half for loading and half for
    // counting. With 4 files each gets 0.245: the second starts at 0.265, begins counting at
    // 0.3875 and ends at 0.51.
    const double perFile = (1.0 - quotaCornice) / static_cast<double>(N);
    for (std::size_t f = 0; f < N && !feedback.canceled(); ++f) {
        const double inizio = quotaCornice + perFile * static_cast<double>(f);
        // Declared inside the loop so that only one file's trajectories are in memory at a time.
        Dataset dataset;
        OpzioniCaricamento opzioni;
        opzioni.aggiornaCartella = false;
        opzioni.cornice = cornice;
        FeedbackTratto trattoCarico(feedback, inizio, inizio + perFile / 2);
        const EsitoCaricamento esito =
            caricaTraiettorie(dataset, formatoCarico, dati.TipoFileinput, file[f], opzioni, trattoCarico);
        if (!esito.avvisoIntervallo.empty()) {
            std::string avviso = esito.avvisoIntervallo;
            // Line breaks become spaces to keep each note on one line.
            std::replace(avviso.begin(), avviso.end(), '\r', ' ');
            std::replace(avviso.begin(), avviso.end(), '\n', ' ');
            note.push_back(file[f].filename().string() + ": " + avviso);
        }
        FeedbackTratto trattoConteggio(feedback, inizio + perFile / 2, inizio + perFile);
        if (!contaFlussi(dataset.traiettorie, dati.zone, g.scala, g.deltaTempo, flussi, trattoConteggio))
            break;
        // Advanced only after a file has been counted to its end; it is the divisor of the average
        // flow below.
        flussi.fileContati = f + 1;
        if (osservatore.fileContato)
            osservatore.fileContato(f + 1);
    }

    const std::size_t contati = flussi.fileContati;
    for (std::size_t i = 0; i < dati.zone.size(); ++i) {
        RigaZone& riga = righe[RigheEtichetteZone + i];
        riga[kColonnaFlusso] = "0";
        // With no file completed there is no average to take, and both flow columns stay at 0.
        if (contati == 0)
            continue;
        // The flow is the mean number of vehicles per file, rounded half to even: 5 vehicles over
        // 2 files give 2, while 7 give 4. The time is divided by vehicles instead, so a zone
        // nobody entered keeps its 0.
        const double media = static_cast<double>(flussi.veicoli[i]) / static_cast<double>(contati);
        riga[kColonnaFlusso] = std::to_string(static_cast<std::int64_t>(roundHalfEven(media)));
        if (flussi.veicoli[i] > 0)
            riga[kColonnaTempo] = formato.general(flussi.tempo[i] / static_cast<double>(flussi.veicoli[i]));
    }
    if (contati < N)
        note.push_back("Stopped: the flows cover the first " + std::to_string(contati) + " of " +
                       std::to_string(N) + " files.");
    return note;
}

// Joins every row with tabs, label rows included, with no tab at the end of a line.
std::vector<std::string> righeSalvaTabellaZone(const std::vector<RigaZone>& righe)
{
    std::vector<std::string> testo;
    testo.reserve(righe.size());
    for (const RigaZone& r : righe) {
        std::string linea = r[0];
        for (std::size_t c = 1; c < r.size(); ++c)
            linea += '\t' + r[c];
        testo.push_back(std::move(linea));
    }
    return testo;
}

// Replaces the label rows with the single heading line. A table with no zone rows gives the
// heading alone; the size check also keeps the iterator range valid for an empty one.
std::vector<std::string> righeEsportaZone(const std::vector<RigaZone>& righe)
{
    std::string intestazione = kIntestazioni[0];
    for (std::size_t c = 1; c < kIntestazioni.size(); ++c)
        intestazione += std::string("\t") + kIntestazioni[c];
    std::vector<std::string> testo{std::move(intestazione)};
    if (righe.size() > RigheEtichetteZone) {
        const std::vector<std::string> zone =
            righeSalvaTabellaZone(std::vector<RigaZone>(righe.begin() + RigheEtichetteZone, righe.end()));
        testo.insert(testo.end(), zone.begin(), zone.end());
    }
    return testo;
}

} // namespace core
