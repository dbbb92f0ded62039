#pragma once

#include <QImage>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace core {
struct EsitoConfronto;
struct GrigliaValori;
class NumberFormat;
} // namespace core

namespace render {

/// The ten colours of a difference map, from the largest decrease (dark green) to the largest
/// increase (dark red); a cell without difference stays transparent.
inline constexpr std::array<std::uint32_t, 10> ColoriDifferenze{
    0xFF006400u, 0xFF228B22u, 0xFF3CB371u, 0xFF90EE90u, 0xFFD8F5D8u,
    0xFFFFF3B0u, 0xFFFFC04Du, 0xFFFF8C00u, 0xFFFF0000u, 0xFF8B0000u};
/// Title of the legend of a difference map.
inline constexpr const char* TitoloLegendaDifferenze = "Dead + injured per vehicle-hour";

/// The colour band of a difference `v` for the largest magnitude `massimo` > 0: 0..4 for
/// decreases (0 the largest, [-massimo, -0.8·massimo)), 5..9 for increases (9 the largest,
/// (0.8·massimo, massimo]); -1 for 0 (no colour), for NaN and when `massimo` is not positive.
int bandaDifferenza(double v, double massimo);

/// The ten labels of the legend, top to bottom, in the general format of `formato` to three
/// significant digits: "-M <= D < -0,8M" ... "-0,2M <= D < 0", "0 < D <= 0,2M" ... "0,8M < D <= M".
QStringList etichetteLegendaDifferenze(double massimo, const core::NumberFormat& formato);

/// A difference map and its legend.
struct ImmaginiDifferenza {
    QImage mappa;
    QImage legenda;
};

/// The difference map of alternative `b` (index from 1) of a comparison against the first: the
/// first alternative's network and working area (the largest of all alternatives) at its drawing
/// scale, the grid lines and, per cell, the colour of the difference of expected dead and injured
/// per vehicle-hour (`core::differenzaAree`), painted as the area maps are; the header names
/// the pair. Null pictures when the comparison has no such alternative or no area grids.
ImmaginiDifferenza disegnaDifferenza(const core::EsitoConfronto& esito, std::size_t b,
                                     const core::NumberFormat& formato);

/// Writes the difference map and legend of every alternative against the first into
/// `cartella`, named by `core::NomiConfronto`. Throws core::Error naming the picture that cannot
/// be written.
void salvaDifferenze(const core::EsitoConfronto& esito, const std::filesystem::path& cartella,
                     const core::NumberFormat& formato);

} // namespace render
