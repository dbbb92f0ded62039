#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace core {

/// Layers of the dangerous-area grids: 0, 1, 2 for the vehicle-vehicle collisions straight on,
/// veering left and veering right (the values of `Direzione`), 3 for the vehicle-obstacle ones.
inline constexpr int StratiAree = 4;
inline constexpr int StratoOstacoli = 3;

/// The values of one cell of the six grids, layer by layer.
struct CellaAree {
    double AreeCollisioni[StratiAree]{};
    std::int32_t NumeroCollisioni[StratiAree]{};
    double AreeEnergia_Max[StratiAree]{};
    double AreeVettVelocita[StratiAree]{};
    double AreeMorti[StratiAree]{};
    double AreeFeriti[StratiAree]{};
};

/// The six dangerous-area grids of a run, all of one shape: (`NumFiliY` + 1) rows ×
/// (`NumFiliX` + 1) columns × 4 layers, each grid one contiguous array indexed by `indice`.
/// Cell [iy][ix] covers `LatoArea`·ix ≤ X < `LatoArea`·(ix + 1) and the same in Y (m, Y down).
///
/// While the first dataset of a run is read as it is analysed, its working area (and so the
/// shape) is known only at the end: the grids are then provisional, the cells that receive
/// collisions kept apart by their indices, until `FissaGriglie` lays them out (see aree.h).
struct GriglieAree {
    double LatoArea = 0.0;                      ///< side of a cell, m
    std::int32_t NumFiliX = -1;                 ///< highest column index; -1 while there are no grids
    std::int32_t NumFiliY = -1;                 ///< highest row index
    std::vector<double> AreeCollisioni;         ///< sum of the impact energies, J
    std::vector<std::int32_t> NumeroCollisioni; ///< number of collisions
    std::vector<double> AreeEnergia_Max;        ///< largest impact energy, J (0 when none)
    std::vector<double> AreeVettVelocita;       ///< sum of the speed-vector differences, km/h
    std::vector<double> AreeMorti;              ///< sum of the with-belt fatality probabilities
    std::vector<double> AreeFeriti;             ///< sum of the with-belt injury probabilities

    /// Provisional grids: the touched cells by key (row << 32 | column), in `celleProvvisorie`.
    bool provvisorie = false;
    std::unordered_map<std::uint64_t, std::uint32_t> indiceProvvisorio;
    std::vector<CellaAree> celleProvvisorie;

    /// True once an analysis has sized the grids (and they are not provisional).
    bool presenti() const { return NumFiliX >= 0 && NumFiliY >= 0 && !provvisorie; }
    std::size_t colonne() const { return static_cast<std::size_t>(NumFiliX) + 1; }
    std::size_t righe() const { return static_cast<std::size_t>(NumFiliY) + 1; }
    /// Position of [iy][ix][strato] in each grid's array.
    std::size_t indice(std::size_t iy, std::size_t ix, int strato) const
    {
        return (iy * colonne() + ix) * StratiAree + static_cast<std::size_t>(strato);
    }
};

} // namespace core
