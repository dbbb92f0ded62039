#pragma once

#include "core/model/ostacolo.h"
#include "core/model/veicolo.h"

#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace core {

/// An axis-aligned box, m. A NaN bound makes the comparisons of `nonSeparati` false, exactly
/// as in the vehicle test's rejection.
struct Riquadro {
    float minX, minY, maxX, maxY;
};

/// Whether two boxes are not strictly apart: the negation of the vehicle test's rejection
/// (`a` the stored box, `b` the footprint's), evaluated in the same order.
inline bool nonSeparati(const Riquadro& a, const Riquadro& b)
{
    // Without short cuts: which of the four comparisons parts two boxes is anyone's guess,
    // one branch on all four is cheaper than four.
    return !((a.minX > b.maxX) | (b.minX > a.maxX) | (a.minY > b.maxY) | (b.minY > a.maxY));
}

/// The layout of a uniform grid: origin, cell side and cell counts. The cell of a coordinate is
/// a non-decreasing function of it, clamped to the border cells (NaN and -inf give cell 0), so
/// two boxes that touch always share a cell.
struct PassoGriglia {
    double x0 = 0.0, y0 = 0.0, invLato = 1.0;
    int nx = 1, ny = 1;

    /// A grid over [minX, maxX] x [minY, maxY] with cells of about `lato` m, widened until it
    /// has at most `celleMassime` cells.
    static PassoGriglia dimensiona(double minX, double maxX, double minY, double maxY, double lato,
                                   double celleMassime);
    int cellaX(double x) const { return cella((x - x0) * invLato, nx); }
    int cellaY(double y) const { return cella((y - y0) * invLato, ny); }
    std::size_t celle() const { return static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny); }
    std::size_t indice(int cx, int cy) const
    {
        return static_cast<std::size_t>(cy) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(cx);
    }

private:
    static int cella(double f, int n)
    {
        if (!(f > 0.0))
            return 0;
        if (f >= static_cast<double>(n - 1))
            return n - 1;
        return static_cast<int>(f); // f > 0: truncation is the floor
    }
};

/// A query covering more cells than this reads the whole list instead: cheaper, same answer.
inline constexpr std::int64_t kCelleMassimePerRicerca = 48;

/// A uniform grid over a list of boxes: a query gives, in ascending index order, exactly the
/// boxes that are not strictly apart from the query box. Each box is entered in every cell
/// that its range covers; the cell of a coordinate is a non-decreasing function of it
/// (clamped at the borders), so two boxes that touch always share a cell. Boxes with a NaN
/// or reversed bound are read by every query (the exact comparison then decides); boxes
/// marked empty are never given.
class GrigliaRiquadri {
public:
    /// Builds the grid over `riquadri`; entries with `vuoto[j]` true are left out.
    /// `lato` is the wished cell side (m); the grid never gets more than `celleMassime` cells.
    void costruisci(std::span<const Riquadro> riquadri, const std::vector<bool>* vuoto, double lato,
                    std::size_t celleMassime);

    /// Fills `out` with the indices j, ascending and without repeats, whose box is not
    /// strictly apart from `q`.
    void cerca(const Riquadro& q, std::vector<std::uint32_t>& out) const;

    const Riquadro& riquadro(std::uint32_t j) const { return riquadri_[j]; }
    std::size_t size() const { return riquadri_.size(); }

private:
    int cellaX(double x) const;
    int cellaY(double y) const;

    std::vector<Riquadro> riquadri_;
    std::vector<std::uint32_t> inizio_; // cell c holds voci_[inizio_[c] .. inizio_[c + 1])
    std::vector<std::uint32_t> voci_;
    std::vector<std::uint32_t> sempre_; // NaN or reversed boxes, ascending
    std::vector<std::uint32_t> tutti_;  // every non-empty entry, ascending (wide queries)
    PassoGriglia passo_;
};

/// The vehicles of one instant on a grid of their boxes (`VeicoloDisegno_Spigolo_Min/Max`).
/// A query with a projected footprint's box ([5] smallest, [4] largest) gives exactly the
/// entries that the vehicle test would not reject by their boxes, leaving out those with the
/// examined vehicle's identifier, in list order. The cells hold copies of the boxes, so a
/// query reads memory in sequence.
class IndiceVeicoli {
public:
    /// An entry found by a query: its box and its index in the instant's list.
    struct Candidato {
        Riquadro r;
        std::uint32_t j;
    };
    /// Allocates like `std::allocator` but leaves new elements unset when a list grows: a
    /// query makes room for every entry it reads and writes each one before it counts.
    template <class T>
    struct SenzaAzzerare : std::allocator<T> {
        template <class U>
        struct rebind {
            using other = SenzaAzzerare<U>;
        };
        SenzaAzzerare() = default;
        template <class U>
        SenzaAzzerare(const SenzaAzzerare<U>&) noexcept {}
        template <class U>
        void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
        {
            ::new (static_cast<void*>(p)) U;
        }
        template <class U, class... A>
        void construct(U* p, A&&... a)
        {
            ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
        }
    };
    /// The entries a query gives.
    using Candidati = std::vector<Candidato, SenzaAzzerare<Candidato>>;

    void costruisci(std::span<const Veicolo> veicoli);
    /// The same over boxes and identifiers given apart (entry j has `riquadri[j]`, `id[j]`).
    void costruisci(std::span<const Riquadro> riquadri, std::span<const std::int32_t> id);

    /// Fills `out` with the entries, by ascending j and once each, whose box is not strictly
    /// apart from `q` and whose `identificativo` differs from `escluso`.
    void raccogli(const Riquadro& q, std::int32_t escluso, Candidati& out) const
    {
        out.clear();
        if (!(q.minX <= q.maxX && q.minY <= q.maxY)) { // reversed (or NaN) query: rare
            raccogliTutti(q, escluso, out);
            return;
        }
        const int cx0 = passo_.cellaX(q.minX), cx1 = passo_.cellaX(q.maxX);
        const int cy0 = passo_.cellaY(q.minY), cy1 = passo_.cellaY(q.maxY);
        if (static_cast<std::int64_t>(cx1 - cx0 + 1) * (cy1 - cy0 + 1) > kCelleMassimePerRicerca) {
            raccogliTutti(q, escluso, out);
            return;
        }
        // Room for every entry read first, then each one written and kept or not without a
        // branch: which entries a query keeps is anyone's guess.
        std::size_t letti = sempre_.size();
        for (int cy = cy0; cy <= cy1; ++cy)
            letti += inizio_[passo_.indice(cx1, cy) + 1] - inizio_[passo_.indice(cx0, cy)];
        if (letti == 0)
            return;
        out.resize(letti);
        Candidato* o = out.data();
        std::size_t n = 0;
        auto prendi = [&](const Voce& v) {
            o[n] = {v.r, v.j};
            n += static_cast<std::size_t>(nonSeparati(v.r, q) & (v.id != escluso));
        };
        for (int cy = cy0; cy <= cy1; ++cy) {
            const Voce* p = voci_.data() + inizio_[passo_.indice(cx0, cy)];
            const Voce* fine = voci_.data() + inizio_[passo_.indice(cx1, cy) + 1];
            for (; p != fine; ++p)
                prendi(*p);
        }
        for (const Voce& v : sempre_)
            prendi(v);
        out.resize(n);
        if (n > 1)
            ordina(out);
    }

    /// Puts entries found in list order (ascending j), each once, as `raccogli` gives them.
    static void ordina(Candidati& v);

    /// The indices that `raccogli` gives for the box [minimo, massimo].
    void cerca(TPointF minimo, TPointF massimo, std::int32_t escluso, std::vector<std::uint32_t>& out) const;

private:
    struct Voce {
        Riquadro r;
        std::int32_t id;
        std::uint32_t j;
    };
    void raccogliTutti(const Riquadro& q, std::int32_t escluso, Candidati& out) const;
    void aggiungiVoce(const Riquadro& r, std::int32_t id, std::uint32_t j);
    void completa(std::size_t n);

    std::vector<Voce> tutti_;           // every entry, in list order
    std::vector<Voce> sempre_;          // boxes with a NaN or reversed bound: every query reads them
    std::vector<std::uint32_t> inizio_; // cell c holds voci_[inizio_[c] .. inizio_[c + 1])
    std::vector<Voce> voci_;
    PassoGriglia passo_;
    // Extent and typical side of the regular finite boxes, gathered by `aggiungiVoce`.
    double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0, somma_ = 0;
    std::size_t contati_ = 0;
};

/// The network's obstacles on a grid. The obstacle test has no box rejection and accepts
/// crossing points up to about 3 mm outside a segment, so each obstacle's box (from its
/// corners) is widened by `kMargine` before it is entered: an obstacle left out of a query
/// can never meet the footprint. Obstacles whose corners are all NaN can meet nothing.
class IndiceOstacoli {
public:
    static constexpr double kMargine = 0.05;

    void costruisci(const std::vector<Ostacolo>& ostacoli);

    /// The obstacles that a footprint with corners `angoli` might meet, ascending.
    void cerca(const TPointF* angoli, std::vector<std::uint32_t>& out) const;
    /// The same for a box (already holding every corner that matters).
    void cerca(const Riquadro& q, std::vector<std::uint32_t>& out) const { griglia_.cerca(q, out); }
    const Riquadro& riquadro(std::uint32_t j) const { return griglia_.riquadro(j); }

    /// The box of four corners, NaN corners skipped (empty, min > max, when all are NaN).
    static Riquadro riquadroDi(const TPointF* angoli);

private:
    GrigliaRiquadri griglia_;
};

} // namespace core
