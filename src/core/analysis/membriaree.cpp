/*
 * Combines the collision layers of the area grids into one value per cell and writes those values
 * as tab-separated tables. A constant table drives the work: each map's entry names the grid to
 * read, the rule that merges its layers and the start of its file names, so the computing and
 * saving code is shared by the maps. Saving runs from SalvaMatriciAree through SalvaMatrici and
 * righeTabellaAree to valoriPannello. The grids are only read here, so an analysis must have
 * filled them first.
 */
#include "core/analysis/membriaree.h"

#include "core/model/modello.h"
#include "core/support/error.h"
#include "core/text/numberformat.h"
#include "core/text/textfile.h"

namespace core {

namespace fs = std::filesystem;

namespace {

using M = MembroAree;
using G = GrigliaAree;
using R = RegolaPannello;

// The position of an entry must equal the numeric value of its MembroAree, because definizione
// indexes the table with it. Two maps may share a grid and differ only by rule: EnergiaTotale sums
// AreeCollisioni, while EnergiaMedia divides that same sum by the collision count. Each file name
// root ends in a space, since nomeFileAree appends the pane's word directly.
const std::array<DefinizioneMembroAree, NumeroMembriAree> kMembri{{
    {M::EnergiaTotale,
     "TAreeDiEnergiaTotale",
     "Aree di energia",
     980,
     590,
     G::AreeCollisioni,
     R::Somma,
     {"Sum collision energy between vehicle and vehicle", "Sum collision energy between vehicle and object",
      "Sum collision energy (V/V and V/O)"},
     "Aree energia totale ",
     "DisegnoCollisioni",
     "LegendaCollisioni"},
    {M::EnergiaMedia,
     "TAreeDiEnergiaMedia",
     "Aree con energia media",
     980,
     590,
     G::AreeCollisioni,
     R::Media,
     {"Average collision energy between vehicle and vehicle",
      "Average collision energy between vehicle and object", "Average collision energy (V/V and V/O)"},
     "Aree energia media ",
     "DisegnoEnergia",
     "LegendaEnergia"},
    {M::EnergiaMax,
     "TAreeDiEnergiaMax",
     "Aree con energia massima",
     980,
     590,
     G::AreeEnergia_Max,
     R::Massimo,
     {"Max collision energy between vehicle and vehicle", "Max collision energy between vehicle and object",
      "Max collision energy (V/V and V/O)"},
     "Aree energia max ",
     "DisegnoEnergia",
     "LegendaEnergia"},
    {M::Collisioni,
     "TAreeDiCollisione",
     "Areee di collisione",
     980,
     590,
     G::NumeroCollisioni,
     R::Conteggio,
     {"Collision numbers between vehicle and vehicle", "Collision numbers between vehicle and object",
      "Collision numbers (V/V and V/O)"},
     "Aree collisioni ",
     "DisegnoCollisioni",
     "LegendaCollisioni"},
    {M::VettoreVelocitaTotale,
     "TAreeDiVettoreVelocitaTotale",
     "Aree di collisione con vettore velocita'",
     980,
     590,
     G::AreeVettVelocita,
     R::Somma,
     {"Sum collision speed vectors between vehicle and vehicle",
      "Sum collision speed vectors between vehicle and object", "Sum collision speed vectors (V/V and V/O)"},
     "Aree VettoreVelocita totale ",
     "DisegnoVettoreVelocita",
     "LegendaVettoreVelocita"},
    {M::VettoreVelocitaMedia,
     "TAreeDiVettoreVelocitaMedia",
     "Aree di collisione con vettore velocita'",
     980,
     560,
     G::AreeVettVelocita,
     R::Media,
     {"Average collision speed vectors between vehicle and vehicle",
      "Average collision speed vectors between vehicle and object",
      "Average collision speed vectors (V/V and V/O)"},
     "Aree VettoreVelocita media ",
     "DisegnoVettoreVelocita",
     "LegendaVettoreVelocita"},
    {M::Morti,
     "TAreeDiMorti",
     "Numero di morti con cinture",
     980,
     560,
     G::AreeMorti,
     R::Somma,
     {"Number of deads for collision between vehicle and vehicle",
      "Number of deads for collisionbetween vehicle and object",
      "Total number of deads for collision (V/V and V/O)"},
     "Aree Morti ",
     "DisegnoMorti",
     "LegendaMorti"},
    {M::Feriti,
     "TAreeDiFeriti",
     "Numero di feriti con cinture",
     980,
     560,
     G::AreeFeriti,
     R::Somma,
     {"Number of injured for collision between vehicle and vehicle",
      "Number of injured for collision between vehicle and object",
      "Number of injured for collision (V/V and V/O)"},
     "Aree Feriti ",
     "DisegnoFeriti",
     "LegendaFeriti"},
}};

// NumeroCollisioni holds integers and cannot be returned as a vector of doubles. For it the
// default case gives AreeCollisioni, which the Conteggio rule leaves unread. The reference points
// into g, so it must not outlive it.
const std::vector<double>& grigliaReale(const GriglieAree& g, GrigliaAree griglia)
{
    switch (griglia) {
    case G::AreeEnergia_Max:
        return g.AreeEnergia_Max;
    case G::AreeVettVelocita:
        return g.AreeVettVelocita;
    case G::AreeMorti:
        return g.AreeMorti;
    case G::AreeFeriti:
        return g.AreeFeriti;
    default:
        return g.AreeCollisioni;
    }
}

/// The layers a pane combines: 0..2, 3..3 or 0..3.
std::pair<int, int> strati(PannelloAree p)
{
    // Both ends are inclusive. Layers 0 to 2 belong to collisions between vehicles and layer 3 to
    // those with obstacles, so the total pane is the union of the other two.
    switch (p) {
    case PannelloAree::VeicoloVeicolo:
        return {0, 2};
    case PannelloAree::VeicoloOstacolo:
        return {3, 3};
    default:
        return {0, 3};
    }
}

} // namespace

const std::array<DefinizioneMembroAree, NumeroMembriAree>& MembriAree()
{
    return kMembri;
}

const DefinizioneMembroAree& definizione(MembroAree membro)
{
    return kMembri[static_cast<std::size_t>(membro)];
}

// The trailing space is part of the file name: it separates this word from the text that follows
// it.
const char* parolaPannello(PannelloAree p)
{
    switch (p) {
    case PannelloAree::VeicoloVeicolo:
        return "Veicolo-Veicolo ";
    case PannelloAree::VeicoloOstacolo:
        return "Veicolo-Ostacolo ";
    default:
        return "Totale ";
    }
}

const char* etichettaTabellaPannello(PannelloAree p)
{
    switch (p) {
    case PannelloAree::VeicoloVeicolo:
        return "VehicleVehicle";
    case PannelloAree::VeicoloOstacolo:
        return "VehicleObject";
    default:
        return "Total";
    }
}

// The result is row-major, with the cell of row j and column i at j * colonne + i, and is empty
// when there are no grids.
std::vector<double> valoriPannello(const GriglieAree& g, MembroAree membro, PannelloAree pannello)
{
    if (!g.presenti())
        return {};
    const DefinizioneMembroAree& d = definizione(membro);
    const auto [primo, ultimo] = strati(pannello);
    const std::size_t celle = g.righe() * g.colonne();
    std::vector<double> valori(celle, 0.0);
    const std::vector<double>& V = grigliaReale(g, d.griglia);
    const std::vector<std::int32_t>& N = g.NumeroCollisioni;
    for (std::size_t c = 0; c < celle; ++c) {
        // The layers of a cell lie next to each other: layer k of cell c is at c * StratiAree + k.
        const std::size_t base = c * StratiAree;
        double v = 0.0;
        switch (d.regola) {
        case R::Somma:
            v = V[base + primo];
            for (int k = primo + 1; k <= ultimo; ++k)
                v += V[base + k];
            break;
        case R::Media: {
            // The average is weighted by collisions, not an average of the layers' averages. Layer
            // sums of 100, 0 and 50 with counts of 1, 0 and 2 give 150 / 3 = 50, where averaging
            // 100 and 25 would give 62.5.
            double somma = V[base + primo];
            std::int64_t conta = N[base + primo];
            for (int k = primo + 1; k <= ultimo; ++k) {
                somma += V[base + k];
                conta += N[base + k];
            }
            // A cell without collisions gets 0; dividing would give NaN.
            v = conta < 1 ? 0.0 : somma / static_cast<double>(conta);
            break;
        }
        case R::Massimo:
            // Starting from the first layer rather than from 0 also serves the obstacle pane,
            // whose single layer leaves the loop without a pass.
            v = V[base + primo];
            for (int k = primo + 1; k <= ultimo; ++k)
                if (V[base + k] > v)
                    v = V[base + k];
            break;
        case R::Conteggio: {
            // Adding in 64 bits keeps the sum of the 32-bit counts from overflowing.
            std::int64_t conta = N[base + primo];
            for (int k = primo + 1; k <= ultimo; ++k)
                conta += N[base + k];
            v = static_cast<double>(conta);
            break;
        }
        }
        valori[c] = v;
    }
    return valori;
}

// Total energy, the vehicle-vehicle pane, T "1" and M "500" give "Aree energia totale
// Veicolo-Veicolo 1  L.500.txt", with two spaces before the L. A legend has "Legenda " before T
// and ends in .png.
std::string nomeFileAree(MembroAree membro, PannelloAree pannello, FileAree tipo, const std::string& T,
                         const std::string& M)
{
    std::string nome = std::string(definizione(membro).radice) + parolaPannello(pannello);
    if (tipo == FileAree::Legenda)
        nome += "Legenda ";
    return nome + T + " " + " L." + M + (tipo == FileAree::Tabella ? ".txt" : ".png");
}

// Only builds the path: an empty sottoCartella gives "Tabelle", "x" gives "Tabelle x".
// SalvaMatrici creates the folder.
fs::path cartellaAree(const std::string& CartellaDelFile, const std::string& sottoCartella)
{
    return fs::path(CartellaDelFile) /
           (sottoCartella.empty() ? std::string("Tabelle") : "Tabelle " + sottoCartella);
}

std::vector<std::string> righeTabellaAree(const GriglieAree& g, MembroAree membro, PannelloAree pannello,
                                          const NumberFormat& formato)
{
    if (!g.presenti())
        return {};
    const std::vector<double> valori = valoriPannello(g, membro, pannello);
    // Most cells of a map are empty: their text is made once.
    const std::string zero = formato.pattern(0.0, "0.0");
    std::vector<std::string> righe;
    righe.reserve(g.righe() + 1);
    // The header line holds the pane's label, then the offset of each column: with a LatoArea of 5
    // they read 0, 5, 10.
    std::string riga = etichettaTabellaPannello(pannello);
    for (std::size_t i = 0; i < g.colonne(); ++i)
        riga += '\t' + formato.pattern(static_cast<double>(i) * g.LatoArea, "0");
    righe.push_back(std::move(riga));
    for (std::size_t j = 0; j < g.righe(); ++j) {
        // The string was moved from, so it is assigned afresh before anything is appended.
        riga = formato.pattern(static_cast<double>(j) * g.LatoArea, "0");
        for (std::size_t i = 0; i < g.colonne(); ++i) {
            const double v = valori[j * g.colonne() + i];
            riga += '\t';
            // Negative zero also compares equal to 0.0 and takes the ready text; small values
            // other than zero are still formatted.
            riga += v == 0.0 ? zero : formato.pattern(v, "0.0");
        }
        righe.push_back(std::move(riga));
    }
    return righe;
}

void SalvaMatrici(const Modello& m, MembroAree membro, const fs::path& cartella, const std::string& T,
                  const std::string& M)
{
    const GriglieAree& g = m.risultati.aree;
    // Without this check righeTabellaAree would return no lines and empty files would be written.
    if (!g.presenti())
        throw Error("There are no dangerous areas to save yet: tick \"Analyze dangerous areas\" and run an "
                    "analysis first.");
    // The three tables are built before the folder is created, so a failure while building them
    // leaves nothing on disk. The pane's numeric value is the index, and must stay within 0 to 2.
    std::array<std::vector<std::string>, 3> tabelle;
    for (const PannelloAree p : PannelliAree)
        tabelle[static_cast<std::size_t>(p)] = righeTabellaAree(g, membro, p, m.formato);
    creaCartella(cartella);
    for (const PannelloAree p : PannelliAree)
        writeLatin1Lines(cartella / nomeFileAree(membro, p, FileAree::Tabella, T, M),
                         tabelle[static_cast<std::size_t>(p)]);
}

// The file name roots differ between members, so no map overwrites another's tables. An exception
// from one member ends the loop, and the members after it are not written.
void SalvaMatriciAree(const Modello& m, const fs::path& cartella)
{
    for (const DefinizioneMembroAree& d : MembriAree())
        SalvaMatrici(m, d.membro, cartella, m.impostazioni.TempoDistrazione,
                     m.impostazioni.LimiteEnergiaMinima);
}

} // namespace core
