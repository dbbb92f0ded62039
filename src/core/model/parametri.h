#pragma once

#include <cstddef>
#include <string>

namespace core {

/// Which scan the analysis runs: the fast one (grids and worker threads) or the plain reference
/// one; both give the same results.
enum class Motore { Veloce, Riferimento };

/// The settings a command converts from their texts when it starts work: the numbers the run
/// reads (the texts stay the source of truth between runs) and the scan engine.
struct Parametri {
    double LimiteEnergiaMinima = 0.0; ///< J; a collision counts when its energy is greater
    double LimiteAngolo = 15.0;       ///< veer angle of the SX and DX directions, degrees
    double scala = 2.0;               ///< drawing scale, pixels per metre
    double LatoArea = 5.0;            ///< side of a grid cell, m
    Motore motore = Motore::Veloce;   ///< scan engine of the analysis
};

} // namespace core
