#pragma once

#include "core/model/grigliearee.h"

#include <cstddef>
#include <vector>

namespace core {

/// A grid of one value per cell, cells of side `LatoArea` (m) laid out as in the dangerous-area
/// grids: cell [iy][ix] covers `LatoArea`·ix ≤ X < `LatoArea`·(ix + 1) and the same in Y.
struct GrigliaValori {
    double LatoArea = 0.0;
    std::size_t righe = 0, colonne = 0;
    std::vector<double> valori; ///< row-major, `righe` × `colonne`

    double valore(std::size_t iy, std::size_t ix) const
    {
        return iy < righe && ix < colonne ? valori[iy * colonne + ix] : 0.0;
    }
};

/// The expected dead and injured (with seat belts) that the replications of an alternative put in
/// each cell, summed over the four layers and over the replications. The replications' grids may
/// differ in size (each covers its own working area): the sum covers them all, cell by position.
class SommaAree {
public:
    /// Adds the grids of one replication (present, normalised by its run). Grids of another cell
    /// side than the first ones are refused with core::Error.
    void aggiungi(const GriglieAree& griglie);
    const GrigliaValori& somma() const { return somma_; }

private:
    GrigliaValori somma_;
};

/// The difference map of alternative b against alternative a: per cell, b's expected dead and
/// injured per vehicle-hour of b's replications minus a's per vehicle-hour of a's (`oreA`, `oreB`,
/// h). It covers the cells of both; a cell outside one of them counts 0 there. Negative where b is
/// safer. Without exposure on either side the rate there counts 0.
GrigliaValori differenzaAree(const GrigliaValori& a, double oreA, const GrigliaValori& b, double oreB);

} // namespace core
