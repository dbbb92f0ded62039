/*
 * Places axis-aligned boxes in the cells of a uniform grid and finds those not strictly apart from
 * a query box. Building measures the extent of the boxes, chooses a cell side and lays the entries
 * out cell by cell in one array with start offsets. A query reads the cells it covers, repeats the
 * exact comparison on each entry and drops repeats; very wide queries scan the full list instead.
 * Boxes with NaN or reversed bounds stay out of the cells in a list of their own. The obstacle
 * index widens its boxes and delegates to the general grid, while the vehicle index keeps its own
 * cells and must be built before its first query.
 */
#include "core/geometry/indice.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace core {

namespace {

// Equal bounds pass, so a box of zero width is regular, and so do infinite bounds in the right
// order. Building and querying share this test, which keeps an entry either in the cells or in the
// always-read list.
bool regolare(const Riquadro& r)
{
    // NaN bounds fail every comparison, so they land here too.
    return r.minX <= r.maxX && r.minY <= r.maxY;
}

/// Widened box rounded outwards to single precision, so the margin is never lost to rounding.
float giu(double v)
{
    auto f = static_cast<float>(v);
    // The cast rounds to nearest and may land above v; one step down is then enough. A NaN fails
    // the comparison and is returned as it is.
    if (static_cast<double>(f) > v)
        f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}

float su(double v)
{
    auto f = static_cast<float>(v);
    if (static_cast<double>(f) < v)
        f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}

/// Enters every element with a regular box into each cell its box covers: afterwards cell c
/// holds `voci[inizio[c] .. inizio[c + 1])`, the elements in the order given. `riquadroDi(x)`
/// gives an element's box, `voceDi(x)` what its cells store.
template <class Elementi, class RiquadroDi, class VoceDi, class Voce>
void riempiCelle(const PassoGriglia& passo, const Elementi& elementi, RiquadroDi riquadroDi, VoceDi voceDi,
                 std::vector<std::uint32_t>& inizio, std::vector<Voce>& voci)
{
    const std::size_t celle = passo.celle();
    // One offset more than there are cells, so that the last cell also has an end.
    inizio.assign(celle + 1, 0);
    auto perOgniCella = [&](const Riquadro& r, auto&& f) {
        const int cx0 = passo.cellaX(r.minX), cx1 = passo.cellaX(r.maxX);
        const int cy0 = passo.cellaY(r.minY), cy1 = passo.cellaY(r.maxY);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                f(passo.indice(cx, cy));
    };
    // Counting into c + 1 lets the running sum turn counts into starts: cells with 2, 0 and 1
    // entries give 0, 2, 0, 1 and then 0, 2, 2, 3.
    for (const auto& x : elementi)
        if (regolare(riquadroDi(x)))
            perOgniCella(riquadroDi(x), [&](std::size_t c) { ++inizio[c + 1]; });
    for (std::size_t c = 0; c < celle; ++c)
        inizio[c + 1] += inizio[c];
    voci.resize(inizio[celle]);
    // The write cursors are a copy because they advance with each entry, while the offsets must
    // keep pointing at the cell starts.
    std::vector<std::uint32_t> scrivi(inizio.begin(), inizio.end() - 1);
    // This pass must visit the same boxes and cells as the counting pass, or entries would spill
    // into the neighbouring cell's range.
    for (const auto& x : elementi)
        if (regolare(riquadroDi(x)))
            perOgniCella(riquadroDi(x), [&](std::size_t c) { voci[scrivi[c]++] = voceDi(x); });
}

} // namespace

// Starts from the wished side and enlarges it until the cell count fits. With an extent of 100 by
// 50, side 1 and a limit of 50, the first try gives 5000 cells, the side grows by sqrt(100) = 10,
// and 10 by 5 cells fit. The side must be positive.
PassoGriglia PassoGriglia::dimensiona(double minX, double maxX, double minY, double maxY, double lato,
                                      double celleMassime)
{
    // A limit below 1 could not be met, since each axis keeps at least one cell.
    celleMassime = std::max(celleMassime, 1.0);
    double nx = 1.0, ny = 1.0;
    for (;;) {
        nx = std::max(1.0, std::ceil((maxX - minX) / lato));
        ny = std::max(1.0, std::ceil((maxY - minY) / lato));
        if (nx * ny <= celleMassime)
            break;
        // Rounding up can leave the count just above the limit, where the square root alone would
        // hardly move the side; the factor 1.01 guarantees progress.
        lato *= std::max(1.01, std::sqrt(nx * ny / celleMassime));
    }
    PassoGriglia p;
    p.nx = static_cast<int>(nx);
    p.ny = static_cast<int>(ny);
    p.x0 = minX;
    p.y0 = minY;
    p.invLato = 1.0 / lato;
    return p;
}

void GrigliaRiquadri::costruisci(std::span<const Riquadro> riquadri, const std::vector<bool>* vuoto,
                                 double lato, std::size_t celleMassime)
{
    riquadri_.assign(riquadri.begin(), riquadri.end());
    sempre_.clear();
    tutti_.clear();
    const auto n = static_cast<std::uint32_t>(riquadri_.size());

    // Extent of the finite bounds; infinite bounds reach the border cells through the clamping.
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    auto estendi = [](double v, double& lo, double& hi) {
        if (std::isfinite(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    };
    for (std::uint32_t j = 0; j < n; ++j) {
        // A skipped entry keeps its place in the box list, so the indices given by queries still
        // match the caller's.
        if (vuoto && (*vuoto)[j])
            continue;
        tutti_.push_back(j);
        const Riquadro& r = riquadri_[j];
        // Also present in the full list, so a wide query finds it without reading this second
        // list.
        if (!regolare(r)) {
            sempre_.push_back(j);
            continue;
        }
        estendi(r.minX, minX, maxX);
        estendi(r.maxX, minX, maxX);
        estendi(r.minY, minY, maxY);
        estendi(r.maxY, minY, maxY);
    }
    // With no finite bound the limits are still reversed; the axis then collapses to a single cell
    // at 0. Each axis is checked apart because a box may be finite on one only.
    if (!(minX <= maxX))
        minX = maxX = 0.0;
    if (!(minY <= maxY))
        minY = maxY = 0.0;

    // A zero, negative or NaN side would break the division and the growth by multiplication in
    // the sizing.
    if (!(lato > 0.0) || !std::isfinite(lato))
        lato = 1.0;
    passo_ = PassoGriglia::dimensiona(minX, maxX, minY, maxY, lato, static_cast<double>(celleMassime));

    riempiCelle(
        passo_, tutti_, [&](std::uint32_t j) -> const Riquadro& { return riquadri_[j]; },
        [](std::uint32_t j) { return j; }, inizio_, voci_);
}

void GrigliaRiquadri::cerca(const Riquadro& q, std::vector<std::uint32_t>& out) const
{
    out.clear();
    if (tutti_.empty())
        return;
    bool intera = !regolare(q); // NaN or reversed query: rare, read the whole list
    int cx0 = 0, cx1 = 0, cy0 = 0, cy1 = 0;
    if (!intera) {
        cx0 = passo_.cellaX(q.minX);
        cx1 = passo_.cellaX(q.maxX);
        cy0 = passo_.cellaY(q.minY);
        cy1 = passo_.cellaY(q.maxY);
        // Widened to 64 bits before multiplying, so that large cell counts cannot overflow.
        intera = static_cast<std::int64_t>(cx1 - cx0 + 1) * (cy1 - cy0 + 1) > kCelleMassimePerRicerca;
    }
    if (intera) {
        // The full list is ascending and holds each index once, so this path needs no sorting.
        for (std::uint32_t j : tutti_)
            if (nonSeparati(riquadri_[j], q))
                out.push_back(j);
        return;
    }
    // Cells of a row are adjacent in the array, so one run from the start of the first cell to the
    // end of the last covers the row.
    for (int cy = cy0; cy <= cy1; ++cy) {
        const std::uint32_t* p = voci_.data() + inizio_[passo_.indice(cx0, cy)];
        const std::uint32_t* fine = voci_.data() + inizio_[passo_.indice(cx1, cy) + 1];
        for (; p != fine; ++p)
            if (nonSeparati(riquadri_[*p], q))
                out.push_back(*p);
    }
    for (std::uint32_t j : sempre_)
        if (nonSeparati(riquadri_[j], q))
            out.push_back(j);
    // A box spanning several cells is found several times, and the irregular boxes were appended
    // last; sorting brings repeats together, as unique removes only neighbours.
    if (out.size() > 1) {
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
}

void IndiceVeicoli::aggiungiVoce(const Riquadro& r, std::int32_t id, std::uint32_t j)
{
    const Voce voce{r, id, j};
    tutti_.push_back(voce);
    if (!regolare(voce.r)) {
        sempre_.push_back(voce);
        return;
    }
    // The longer side, subtracted in double precision, feeds the average from which the cell side
    // is derived.
    const double lato = std::max(static_cast<double>(voce.r.maxX) - voce.r.minX,
                                 static_cast<double>(voce.r.maxY) - voce.r.minY);
    if (!std::isfinite(lato))
        return; // an infinite box reaches the border cells by the clamping
    somma_ += lato;
    ++contati_;
    minX_ = std::min<double>(minX_, voce.r.minX);
    maxX_ = std::max<double>(maxX_, voce.r.maxX);
    minY_ = std::min<double>(minY_, voce.r.minY);
    maxY_ = std::max<double>(maxY_, voce.r.maxY);
}

void IndiceVeicoli::costruisci(std::span<const Veicolo> veicoli)
{
    tutti_.clear();
    sempre_.clear();
    tutti_.reserve(veicoli.size());
    // Reversed infinities let the first finite box set the extent, and reveal afterwards that none
    // was found.
    minX_ = minY_ = std::numeric_limits<double>::infinity();
    maxX_ = maxY_ = -minX_;
    somma_ = 0.0;
    contati_ = 0;
    for (std::size_t j = 0; j < veicoli.size(); ++j) {
        const Veicolo& v = veicoli[j];
        aggiungiVoce(Riquadro{v.VeicoloDisegno_Spigolo_Min.X, v.VeicoloDisegno_Spigolo_Min.Y,
                              v.VeicoloDisegno_Spigolo_Max.X, v.VeicoloDisegno_Spigolo_Max.Y},
                     v.identificativo, static_cast<std::uint32_t>(j));
    }
    completa(veicoli.size());
}

// Needs at least as many identifiers as boxes, since both are read at the same index.
void IndiceVeicoli::costruisci(std::span<const Riquadro> riquadri, std::span<const std::int32_t> id)
{
    tutti_.clear();
    sempre_.clear();
    tutti_.reserve(riquadri.size());
    minX_ = minY_ = std::numeric_limits<double>::infinity();
    maxX_ = maxY_ = -minX_;
    somma_ = 0.0;
    contati_ = 0;
    for (std::size_t j = 0; j < riquadri.size(); ++j)
        aggiungiVoce(riquadri[j], id[j], static_cast<std::uint32_t>(j));
    completa(riquadri.size());
}

void IndiceVeicoli::completa(std::size_t n)
{
    double minX = minX_, minY = minY_, maxX = maxX_, maxY = maxY_;
    // Testing X is enough to detect that no box was counted, because the four limits are updated
    // together.
    if (!(minX <= maxX))
        minX = maxX = minY = maxY = 0.0;

    // Cells about three typical boxes wide: a query (which holds up to three footprints)
    // then covers a few cells; at most 32 cells a vehicle, so a sparse instant over a wide
    // area stays small.
    double lato = contati_ ? std::max(0.5, 3.0 * somma_ / static_cast<double>(contati_)) : 8.0;
    const double celleMassime = 32.0 * static_cast<double>(n) + 64.0;
    passo_ = PassoGriglia::dimensiona(minX, maxX, minY, maxY, lato, celleMassime);

    riempiCelle(
        passo_, tutti_, [](const Voce& v) -> const Riquadro& { return v.r; }, [](const Voce& v) { return v; },
        inizio_, voci_);
}

// Appends without clearing, so the caller must pass an empty list. List order already gives
// ascending j without repeats.
void IndiceVeicoli::raccogliTutti(const Riquadro& q, std::int32_t escluso, Candidati& out) const
{
    for (const Voce& v : tutti_)
        if (nonSeparati(v.r, q) && v.id != escluso)
            out.push_back({v.r, v.j});
}

void IndiceVeicoli::ordina(Candidati& v)
{
    // A handful of entries at most, as a rule: insertion sort, then drop the repeats of a box
    // entered in several cells.
    for (std::size_t i = 1; i < v.size(); ++i) {
        const Candidato x = v[i];
        std::size_t k = i;
        for (; k > 0 && v[k - 1].j > x.j; --k)
            v[k] = v[k - 1];
        v[k] = x;
    }
    // Entries with the same j are copies of one box, so it does not matter which of them stays.
    v.erase(
        std::unique(v.begin(), v.end(), [](const Candidato& a, const Candidato& b) { return a.j == b.j; }),
        v.end());
}

void IndiceVeicoli::cerca(TPointF minimo, TPointF massimo, std::int32_t escluso,
                          std::vector<std::uint32_t>& out) const
{
    Candidati trovati;
    raccogli(Riquadro{minimo.X, minimo.Y, massimo.X, massimo.Y}, escluso, trovati);
    out.clear();
    for (const Candidato& c : trovati)
        out.push_back(c.j);
}

Riquadro IndiceOstacoli::riquadroDi(const TPointF* angoli)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    Riquadro r{inf, inf, -inf, -inf};
    // Separate tests rather than else branches, because the first valid corner must set both
    // minimum and maximum. A NaN coordinate fails both, while the corner's other coordinate still
    // counts.
    for (int k = 0; k < 4; ++k) {
        const TPointF p = angoli[k];
        if (p.X < r.minX)
            r.minX = p.X;
        if (p.X > r.maxX)
            r.maxX = p.X;
        if (p.Y < r.minY)
            r.minY = p.Y;
        if (p.Y > r.maxY)
            r.maxY = p.Y;
    }
    return r;
}

void IndiceOstacoli::costruisci(const std::vector<Ostacolo>& ostacoli)
{
    std::vector<Riquadro> riquadri;
    std::vector<bool> vuoto;
    riquadri.reserve(ostacoli.size());
    double somma = 0.0;
    for (const Ostacolo& o : ostacoli) {
        const Riquadro r = riquadroDi(o.OstacoloDisegno_Vettore_Spigoli.data());
        const bool nessuno = !(r.minX <= r.maxX && r.minY <= r.maxY);
        vuoto.push_back(nessuno);
        // The empty box is stored all the same, to keep grid indices equal to obstacle indices;
        // its mark keeps it out of the searches.
        if (nessuno) {
            riquadri.push_back(r);
            continue;
        }
        riquadri.push_back(Riquadro{giu(r.minX - kMargine), giu(r.minY - kMargine), su(r.maxX + kMargine),
                                    su(r.maxY + kMargine)});
        // The shorter side of the box before widening, so a long rail along an axis does not
        // inflate the cells. A mean of 2 m gives 8 m cells, and a mean of 0.3 m is raised to the 4
        // m minimum.
        const double lato =
            std::min(static_cast<double>(r.maxX) - r.minX, static_cast<double>(r.maxY) - r.minY);
        if (std::isfinite(lato))
            somma += lato;
    }
    // Obstacles are poles and thin rails: cells of a few metres keep a rail in a strip of cells.
    const double lato =
        ostacoli.empty() ? 8.0 : std::clamp(4.0 * somma / static_cast<double>(ostacoli.size()), 4.0, 50.0);
    griglia_.costruisci(riquadri, &vuoto, lato, 64 * ostacoli.size() + 4096);
}

void IndiceOstacoli::cerca(const TPointF* angoli, std::vector<std::uint32_t>& out) const
{
    // The query box is not widened, as the margin is already in the stored boxes.
    const Riquadro q = riquadroDi(angoli);
    if (!(q.minX <= q.maxX && q.minY <= q.maxY)) {
        out.clear(); // every corner NaN: no edge can meet anything
        return;
    }
    griglia_.cerca(q, out);
}

} // namespace core
