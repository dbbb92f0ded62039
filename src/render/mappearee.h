#pragma once

#include "core/analysis/membriaree.h"
#include "core/text/numberformat.h"

#include <QImage>
#include <QStringList>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace core {
struct Modello;
struct Rete;
} // namespace core

namespace render {

/// Fill of the ten bands of an area map (ARGB); band 0 is fully transparent.
inline constexpr std::array<std::uint32_t, 10> ColoriBandeAree{
    0x00000000u, 0xFF008000u, 0xFF90EE90u, 0xFF9ACD32u, 0xFFFFFF00u,
    0xFFFFD700u, 0xFFFFA500u, 0xFFFF8C00u, 0xFFFF0000u, 0xFF8B0000u};
/// The legend shows the invisible band 0 in light grey.
inline constexpr std::uint32_t ColoreCampioneBandaZero = 0xFFD3D3D3u;
inline constexpr double OpacitaCelleAree = 0.6;
inline constexpr std::uint32_t ColoreReteAree = 0xFF808080u;
inline constexpr double OpacitaArchiAree = 0.3;
inline constexpr double OpacitaOstacoliAree = 0.8;
inline constexpr std::uint32_t ColoreLineeAree = 0xFFD3D3D3u;
inline constexpr std::uint32_t ColoreIntestazioneAree = 0xFF006400u;
/// The legend of every member is titled so and joins its two numbers with " <= E < ".
inline constexpr const char* TitoloLegendaAree = "Energy color gradient";

/// The value range of one pane: `min` starts at 1 000 000 000 and `max` at 0, every value below or
/// above replaces them; the ten bands are `passo` = (max − min) / 10 wide.
struct IntervalloAree {
    double min = 1'000'000'000.0;
    double max = 0.0;
    double passo = 0.0;
    /// min + n · passo: the lower bound of band n, the same number on both sides of a boundary.
    double limite(int n) const { return min + n * passo; }
};
IntervalloAree intervalloAree(const std::vector<double>& valori);

/// The band of value `v`: the first n of 0..8 with limite(n) ≤ v < limite(n + 1), else 9 when
/// v ≥ limite(9); -1 when none holds (NaN). With a range of 0 every value is in band 9.
int bandaAree(double v, const IntervalloAree& intervallo);

/// The ten labels of an area legend: F(limite(n)) + " <= E < " + F(limite(n + 1)), F being the
/// pattern ",0.0" of `formato`.
QStringList etichetteLegendaAree(const IntervalloAree& intervallo, const core::NumberFormat& formato);

/// The legend of one pane at drawing scale `scala` (pixels per metre): 260 × 230 units of
/// scala / 2 on opaque white, the ten band swatches, the title and the labels.
QImage legendaAree(double scala, const IntervalloAree& intervallo, const core::NumberFormat& formato);

/// The network as the area maps show it under their cells: the links, then the obstacles of
/// `rete` at `scala` (pixels per metre) filled in their one grey, as the coverage of that grey
/// (an 8-bit alpha picture of `dimensione`; grey over grey stays grey), so that it can be painted
/// once under many maps.
QImage coperturaReteAree(const core::Rete& rete, double scala, QSize dimensione);

/// Paints an area map onto `img` over whatever it held: the network `rete` (a coverage from
/// `coperturaReteAree` of the same size), the grid lines at every edge of the `righe` × `colonne`
/// cells of side `lato` (m), the cells in the colours of `colori` (one pixel per cell) at opacity
/// 0.6, and the header `intestazione`; all at drawing scale `scala`. What lies beyond the picture is
/// clipped. The area maps and the difference maps of a comparison are painted by it.
void dipingiMappaAree(QImage& img, const QImage& rete, double scala, double lato, std::size_t righe,
                      std::size_t colonne, const QImage& colori, const QString& intestazione);

/// One map of a pane, from the model: the working area × `scala` on transparent, the links and
/// the obstacles in grey, the grid lines, every cell in the colour of its band at opacity 0.6
/// (cells beyond the picture are clipped) and the pane's header text. `valori` and `intervallo`
/// are the pane's (see `core::valoriPannello`). Null when the working area gives no pixel.
QImage mappaAree(const core::Modello& modello, core::MembroAree membro, core::PannelloAree pannello,
                 const std::vector<double>& valori, const IntervalloAree& intervallo);

/// The six pictures of a member: the maps of the three panes, then their legends.
struct ImmaginiAree {
    std::array<QImage, 3> mappe;
    std::array<QImage, 3> legende;
};

/// Draws the six pictures of `membro` from the model's grids, network, working area, scale and
/// number format. Empty pictures when the grids are not present.
ImmaginiAree disegnaAree(const core::Modello& modello, core::MembroAree membro);
/// The pictures of the eight members, in member order (the network painted once for all).
std::array<ImmaginiAree, core::NumeroMembriAree> disegnaAree(const core::Modello& modello);

/// Writes the six pictures of a member into `cartella` (created when missing) in order (the three maps, then
/// the three legends), named by `core::nomeFileAree` with the texts `T` and `M`. Throws core::Error naming
/// the picture that is empty or cannot be written; the files before it stay.
void salvaImmaginiAree(const ImmaginiAree& immagini, core::MembroAree membro,
                       const std::filesystem::path& cartella, const std::string& T, const std::string& M);

/// The 48 pictures of the eight members, painted and written into `cartella` (created when
/// missing) with the model's texts: what `disegnaAree` and `salvaImmaginiAree` of each member
/// write, the 24 maps first (two at a time, one picture in memory for each painter), then the
/// legends. Throws core::Error naming the first map, in member order, that is empty or cannot
/// be written, once every other map is written; no legend is then written.
void dipingiESalvaAree(const core::Modello& modello, const std::filesystem::path& cartella);

} // namespace render
