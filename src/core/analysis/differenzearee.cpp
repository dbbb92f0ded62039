/*
 * Sums area grids cell by cell into one running grid, then turns two such sums into a map of rate
 * differences. The running grid only ever grows, so replications of different sizes can be added
 * in any order.
 */
#include "core/analysis/differenzearee.h"

#include "core/support/error.h"

#include <algorithm>

namespace core {

void SommaAree::aggiungi(const GriglieAree& g)
{
    if (!g.presenti())
        return;
    GrigliaValori& s = somma_;
    // The first grid added fixes the cell side; later ones must match it exactly, and a mismatch
    // throws before the sum is touched.
    if (s.valori.empty() && s.righe == 0) {
        s.LatoArea = g.LatoArea;
    } else if (g.LatoArea != s.LatoArea) {
        throw Error("The replications' area grids have cells of different sizes.");
    }
    // Grow to cover this replication's grid, keeping every cell at its position.
    const std::size_t righe = std::max(s.righe, g.righe()), colonne = std::max(s.colonne, g.colonne());
    if (righe != s.righe || colonne != s.colonne) {
        // Widening changes the row stride, so rows are copied one by one: going from 2 to 3
        // columns, cell [1][0] moves from index 2 to 3.
        std::vector<double> valori(righe * colonne, 0.0);
        for (std::size_t j = 0; j < s.righe; ++j)
            std::copy_n(s.valori.begin() + static_cast<std::ptrdiff_t>(j * s.colonne), s.colonne,
                        valori.begin() + static_cast<std::ptrdiff_t>(j * colonne));
        s.valori = std::move(valori);
        s.righe = righe;
        s.colonne = colonne;
    }
    for (std::size_t j = 0; j < g.righe(); ++j)
        for (std::size_t i = 0; i < g.colonne(); ++i) {
            double v = 0.0;
            for (int k = 0; k < StratiAree; ++k)
                v += g.AreeMorti[g.indice(j, i, k)] + g.AreeFeriti[g.indice(j, i, k)];
            s.valori[j * s.colonne + i] += v;
        }
}

GrigliaValori differenzaAree(const GrigliaValori& a, double oreA, const GrigliaValori& b, double oreB)
{
    GrigliaValori d;
    d.LatoArea = a.righe > 0 ? a.LatoArea : b.LatoArea;
    d.righe = std::max(a.righe, b.righe);
    d.colonne = std::max(a.colonne, b.colonne);
    d.valori.assign(d.righe * d.colonne, 0.0);
    const auto tasso = [](double valore, double ore) { return ore > 0.0 ? valore / ore : 0.0; };
    // `valore` gives 0 outside a grid, so differing sizes need no special case. With b = 3 over
    // 100 h and a = 1 over 50 h, the cell gets 0.03 − 0.02 = 0.01.
    for (std::size_t j = 0; j < d.righe; ++j)
        for (std::size_t i = 0; i < d.colonne; ++i)
            d.valori[j * d.colonne + i] = tasso(b.valore(j, i), oreB) - tasso(a.valore(j, i), oreA);
    return d;
}

} // namespace core
