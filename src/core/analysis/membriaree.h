#pragma once

#include "core/model/grigliearee.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace core {

struct Modello;
class NumberFormat;

/// The eight dangerous-area maps, in the order the run draws and saves them.
enum class MembroAree {
    EnergiaTotale,
    EnergiaMedia,
    EnergiaMax,
    Collisioni,
    VettoreVelocitaTotale,
    VettoreVelocitaMedia,
    Morti,
    Feriti,
};
inline constexpr int NumeroMembriAree = 8;

/// The three panes of each map: vehicle-vehicle (layers 0..2), vehicle-obstacle (layer 3), both.
enum class PannelloAree { VeicoloVeicolo, VeicoloOstacolo, Totale };
inline constexpr std::array<PannelloAree, 3> PannelliAree{
    PannelloAree::VeicoloVeicolo, PannelloAree::VeicoloOstacolo, PannelloAree::Totale};

/// The grid a member reads.
enum class GrigliaAree {
    AreeCollisioni,
    NumeroCollisioni,
    AreeEnergia_Max,
    AreeVettVelocita,
    AreeMorti,
    AreeFeriti
};

/// How a member combines the layers of a cell into a pane value: their sum, their sum over the
/// sum of the counts (0 when that count is below 1), the largest, or the sum of the counts.
enum class RegolaPannello { Somma, Media, Massimo, Conteggio };

/// Everything that sets one member apart from the others: what it reads and how, its texts,
/// its files and its window.
struct DefinizioneMembroAree {
    MembroAree membro;
    const char* classe;                      ///< window class, also the window's object name
    const char* titolo;                      ///< window caption
    int larghezza, altezza;                  ///< client area of the window, pixels
    GrigliaAree griglia;                     ///< the grid of the values (with the counts for averages)
    RegolaPannello regola;                   ///< pane rule
    std::array<const char*, 3> intestazioni; ///< header text of each pane
    const char* radice;                      ///< file stem, e.g. "Aree energia totale "
    const char* prefissoMappa;               ///< control prefix of the map images
    const char* prefissoLegenda;             ///< control prefix of the legend images
};

/// The eight members in order.
const std::array<DefinizioneMembroAree, NumeroMembriAree>& MembriAree();
const DefinizioneMembroAree& definizione(MembroAree membro);

/// Texts of a pane: its word in file names ("Veicolo-Veicolo ") and its table tag ("VehicleVehicle").
const char* parolaPannello(PannelloAree pannello);
const char* etichettaTabellaPannello(PannelloAree pannello);

/// The value of every cell of a pane (row-major, `righe()` × `colonne()`), by the member's rule:
/// sums in layer order 0, 1, 2 (, 3), averages as double sum over integer count. Empty when the
/// grids are not present.
std::vector<double> valoriPannello(const GriglieAree& griglie, MembroAree membro, PannelloAree pannello);

/// The kinds of file of an area window.
enum class FileAree { Mappa, Legenda, Tabella };

/// stem + pane word (+ "Legenda ") + T + " " + " L." + M + ".png" or ".txt", with T and M the texts
/// of the distraction time and of the minimum energy as typed: "Aree energia totale Totale 3  L.0.txt".
std::string nomeFileAree(MembroAree membro, PannelloAree pannello, FileAree tipo, const std::string& T,
                         const std::string& M);

/// The folder of a window's files: "Tabelle" beside the dataset, or "Tabelle " + `sottoCartella`.
std::filesystem::path cartellaAree(const std::string& CartellaDelFile, const std::string& sottoCartella);

/// The lines of a pane's table: the tag and the columns' left edges (m, pattern "0"), then per
/// row its top edge and the pane values (pattern "0.0"), tab-separated.
std::vector<std::string> righeTabellaAree(const GriglieAree& griglie, MembroAree membro,
                                          PannelloAree pannello, const NumberFormat& formato);

/// Writes the three tables of `membro` into `cartella` (created when missing), named by
/// `nomeFileAree` with the texts `T` and `M` (the distraction time and the minimum energy as
/// typed). Each file is replaced atomically. Throws core::Error naming the folder or the file that
/// cannot be written, or saying that there are no grids yet; the tables written before it stay.
void SalvaMatrici(const Modello& modello, MembroAree membro, const std::filesystem::path& cartella,
                  const std::string& T, const std::string& M);

/// `SalvaMatrici` of the eight members in order, with the model's texts: the 24 tables of a run.
void SalvaMatriciAree(const Modello& modello, const std::filesystem::path& cartella);

} // namespace core
