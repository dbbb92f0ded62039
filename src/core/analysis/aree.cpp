/*
 * Sorts collisions into the square cells of a working area and keeps sums, a count and a maximum
 * for each cell and layer. Two orders of calls lead there. With the area known, DimensionaGriglie
 * lays the arrays out and placements write straight into them; otherwise ApriGriglie starts a
 * sparse list of cells, placements add cells as points arrive, and FissaGriglie copies them into
 * full arrays. The provvisorie flag picks the path, and both share cellaAree to find the cell and
 * aggiungi to update it. NormalizzaGriglie divides whichever store is filled, so it may run before
 * or after FissaGriglie.
 */
#include "core/analysis/aree.h"

#include "core/analysis/fisica.h"
#include "core/support/error.h"
#include "core/text/numberformat.h"

#include <climits>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace core {

namespace {

/// Highest index a provisional grid keeps along an axis; no laid-out grid reaches it.
constexpr std::int32_t UltimoProvvisorio = 1 << 30;

/// The lower bound of cell i: computed in double precision, compared in single precision.
float bordo(double lato, std::int64_t i)
{
    return static_cast<float>(lato * static_cast<double>(i));
}

void controllaLato(double lato)
{
    // The negated test also refuses NaN, for which lato > 0.0 is false; isfinite refuses infinity.
    if (!(lato > 0.0) || !std::isfinite(lato))
        throw Error("The grid size of the dangerous areas must be a number of metres greater than 0.");
}

/// Trunc(area / side) + 1, refused when it is no count of cells.
double numeroFili(double area, double lato)
{
    // An area of 95 m with a side of 10 m gives trunc(9.5) + 1 = 10.
    const double n = std::trunc(area / lato) + 1.0;
    // NaN and negative results fail the first test. The upper limit also keeps the later cast to
    // int32_t in range.
    if (!(n >= 0.0) || n > MassimoCelleAree)
        throw Error("The grid size of the dangerous areas is too small for the working area: choose a larger "
                    "one.");
    return n;
}

/// The placement in one cell and layer, step by step: a fault leaves the steps before it done.
void aggiungi(double& energia, std::int32_t& numero, double& massimo, double& vettore, double& morti,
              double& feriti, double E, double dV, const Probabilita& p)
{
    energia += E;
    // Checked before the increment, because overflow of a signed integer is undefined. The energy
    // is already added at this point.
    if (numero == INT32_MAX)
        throw std::overflow_error("more than 2147483647 collisions in one cell");
    numero += 1;
    if (E > massimo)
        massimo = E;
    vettore += dV;
    // Tested after the energy, count, maximum and vector sum are updated, but before a NaN could
    // spoil the sums of deaths and injuries.
    if (std::isnan(p.MortiConCinture) || std::isnan(p.FeritiConCinture))
        throw std::domain_error("the injury curves have no value for a speed-vector difference of " +
                                NumberFormat{}.general(dV) + " km/h");
    morti += p.MortiConCinture;
    feriti += p.FeritiConCinture;
}

void dividi(double& energia, std::int32_t& numero, double& vettore, double& morti, double& feriti,
            double divisore)
{
    energia /= divisore;
    // 5 collisions divided by 2 give 2.5 and become 2, while 7 give 3.5 and become 4.
    numero = static_cast<std::int32_t>(roundHalfEven(static_cast<double>(numero) / divisore));
    vettore /= divisore;
    morti /= divisore;
    feriti /= divisore;
}

} // namespace

// Guesses the cell by division, then walks down or up until the rounded bounds agree. With side
// 0.7 and c = 0.7f the quotient is just under 1 and the guess is 0; bordo(0.7, 1) equals c, so the
// second loop moves on to cell 1.
std::int32_t cellaAree(float c, double lato, std::int32_t ultimo)
{
    if (ultimo < 0 || !(c >= bordo(lato, 0))) // also NaN
        return -1;
    // The quotient is a guess off by at most a step where rounding moved a bound; the bounds
    // decide.
    const double stima = std::floor(static_cast<double>(c) / lato);
    // Clamped before the cast, since a huge or infinite quotient does not fit an integer. The
    // 64-bit index leaves room for ultimo + 1.
    std::int64_t i = stima >= ultimo ? ultimo : (stima > 0.0 ? static_cast<std::int64_t>(stima) : 0);
    while (i > 0 && c < bordo(lato, i))
        --i;
    // Reaching ultimo + 1 means the point lies past the last cell: with side 10, ultimo 10 and c =
    // 110, the guess is held at 10, bound 11 is 110, and the result is -1.
    while (i <= ultimo && !(c < bordo(lato, i + 1)))
        ++i;
    return i <= ultimo ? static_cast<std::int32_t>(i) : -1;
}

namespace {

/// The lines of the grids along X and Y; throws when they cannot be sized.
std::pair<double, double> filiGriglie(double AreaLavoroX, double AreaLavoroY, double LatoArea)
{
    controllaLato(LatoArea);
    const double nx = numeroFili(AreaLavoroX, LatoArea);
    const double ny = numeroFili(AreaLavoroY, LatoArea);
    // Indexes run from 0 to the number of lines inclusive, hence one more cell per axis. 4095
    // lines each way make 4096 × 4096 = 16777216 cells, which still passes.
    if ((nx + 1.0) * (ny + 1.0) > MassimoCelleAree)
        throw Error("The grid size of the dangerous areas is too small for the working area: choose a larger "
                    "one.");
    return {nx, ny};
}

} // namespace

void ControllaGriglie(double AreaLavoroX, double AreaLavoroY, double LatoArea)
{
    filiGriglie(AreaLavoroX, AreaLavoroY, LatoArea);
}

void DimensionaGriglie(GriglieAree& g, double AreaLavoroX, double AreaLavoroY, double LatoArea)
{
    // Worked out before g is touched, so a refused size leaves the old grids as they were.
    const auto [nx, ny] = filiGriglie(AreaLavoroX, AreaLavoroY, LatoArea);
    g = GriglieAree{};
    g.LatoArea = LatoArea;
    g.NumFiliX = static_cast<std::int32_t>(nx);
    g.NumFiliY = static_cast<std::int32_t>(ny);
    const std::size_t n = g.righe() * g.colonne() * StratiAree;
    g.AreeCollisioni.assign(n, 0.0);
    g.NumeroCollisioni.assign(n, 0);
    g.AreeEnergia_Max.assign(n, 0.0);
    g.AreeVettVelocita.assign(n, 0.0);
    g.AreeMorti.assign(n, 0.0);
    g.AreeFeriti.assign(n, 0.0);
}

void ApriGriglie(GriglieAree& g, double LatoArea)
{
    controllaLato(LatoArea);
    g = GriglieAree{};
    g.LatoArea = LatoArea;
    g.provvisorie = true;
}

void FissaGriglie(GriglieAree& g, double AreaLavoroX, double AreaLavoroY)
{
    if (!g.provvisorie)
        return;
    // Taken out first, because DimensionaGriglie replaces the whole of g.
    const auto indice = std::move(g.indiceProvvisorio);
    const auto celle = std::move(g.celleProvvisorie);
    DimensionaGriglie(g, AreaLavoroX, AreaLavoroY, g.LatoArea);
    // Each key stands for a different cell, so the values are copied rather than added and the
    // order of the visit does not matter.
    for (const auto& [chiave, posizione] : indice) {
        const auto iy = static_cast<std::size_t>(chiave >> 32);
        const auto ix = static_cast<std::size_t>(chiave & 0xFFFFFFFFu);
        if (iy >= g.righe() || ix >= g.colonne())
            continue; // beyond the last cell: a whole read would not have placed it
        const CellaAree& c = celle[posizione];
        for (int k = 0; k < StratiAree; ++k) {
            const std::size_t i = g.indice(iy, ix, k);
            g.AreeCollisioni[i] = c.AreeCollisioni[k];
            g.NumeroCollisioni[i] = c.NumeroCollisioni[k];
            g.AreeEnergia_Max[i] = c.AreeEnergia_Max[k];
            g.AreeVettVelocita[i] = c.AreeVettVelocita[k];
            g.AreeMorti[i] = c.AreeMorti[k];
            g.AreeFeriti[i] = c.AreeFeriti[k];
        }
    }
}

bool PosizionaCollisioneSullaGriglia(GriglieAree& g, TPointF C, double E, double dV, int strato,
                                     std::vector<std::string>& console)
{
    // ValutaProbabilita runs before the other overload enters its try block, so an exception from
    // it goes to the caller and not to the console.
    return PosizionaCollisioneSullaGriglia(g, C, E, dV, ValutaProbabilita(dV), strato, console);
}

bool PosizionaCollisioneSullaGriglia(GriglieAree& g, TPointF C, double E, double dV, const Probabilita& p,
                                     int strato, std::vector<std::string>& console)
{
    try {
        // The layer indexes the per-layer arrays, so it is checked before a cell is created or
        // changed.
        if (strato < 0 || strato >= StratiAree)
            throw std::out_of_range("layer " + std::to_string(strato) + " is not one of 0 to 3");
        if (g.provvisorie) {
            const std::int32_t ix = cellaAree(C.X, g.LatoArea, UltimoProvvisorio);
            const std::int32_t iy = cellaAree(C.Y, g.LatoArea, UltimoProvvisorio);
            if (ix < 0 || iy < 0)
                return true;
            // Row in the upper half, column in the lower: row 2 and column 3 give 2 · 2^32 + 3 =
            // 8589934595, which FissaGriglie splits again.
            const std::uint64_t chiave =
                (static_cast<std::uint64_t>(iy) << 32) | static_cast<std::uint32_t>(ix);
            // A new entry gets the current size of the list, which is the position emplace_back
            // fills next. Positions stay valid when the vector grows and moves its cells.
            const auto [it, nuova] = g.indiceProvvisorio.try_emplace(
                chiave, static_cast<std::uint32_t>(g.celleProvvisorie.size()));
            if (nuova)
                g.celleProvvisorie.emplace_back();
            CellaAree& c = g.celleProvvisorie[it->second];
            aggiungi(c.AreeCollisioni[strato], c.NumeroCollisioni[strato], c.AreeEnergia_Max[strato],
                     c.AreeVettVelocita[strato], c.AreeMorti[strato], c.AreeFeriti[strato], E, dV, p);
            return true;
        }
        // Without grids there is nothing to fill, and that counts as success, like a point outside
        // the cells.
        if (!g.presenti())
            return true;
        const std::int32_t ix = cellaAree(C.X, g.LatoArea, g.NumFiliX);
        const std::int32_t iy = cellaAree(C.Y, g.LatoArea, g.NumFiliY);
        if (ix < 0 || iy < 0)
            return true;
        const std::size_t i = g.indice(static_cast<std::size_t>(iy), static_cast<std::size_t>(ix), strato);
        aggiungi(g.AreeCollisioni[i], g.NumeroCollisioni[i], g.AreeEnergia_Max[i], g.AreeVettVelocita[i],
                 g.AreeMorti[i], g.AreeFeriti[i], E, dV, p);
        return true;
    } catch (const std::exception& e) {
        console.push_back("ERRORE: PosizionaCollisioneSullaGriglia");
        console.push_back(e.what());
        return false;
    }
}

void NormalizzaGriglie(GriglieAree& g, double divisore)
{
    if (divisore == 1.0)
        return; // every value stays as it is
    for (std::size_t i = 0; i < g.AreeCollisioni.size(); ++i)
        dividi(g.AreeCollisioni[i], g.NumeroCollisioni[i], g.AreeVettVelocita[i], g.AreeMorti[i],
               g.AreeFeriti[i], divisore);
    for (CellaAree& c : g.celleProvvisorie)
        for (int k = 0; k < StratiAree; ++k)
            dividi(c.AreeCollisioni[k], c.NumeroCollisioni[k], c.AreeVettVelocita[k], c.AreeMorti[k],
                   c.AreeFeriti[k], divisore);
}

} // namespace core
