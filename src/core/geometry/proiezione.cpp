#include "geometry/proiezione.h"

#include "geometry/geometria.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace core {

namespace {

constexpr double kGradiInRadianti = std::numbers::pi / 180.0;

// The working box starts outside any footprint of the working area, so the first corner sets it.
constexpr TPointF kMassimoIniziale{-1.0f, -1.0f};
constexpr TPointF kMinimoIniziale{1000000.0f, 1000000.0f};

/// Heading of one direction and its cosine and sine, fixed for the whole projection.
struct Rotta {
    double gradi;
    double cos;
    double sin;
};

Rotta rottaDi(double gradi)
{
    const double r = gradi * kGradiInRadianti;
    return {gradi, std::cos(r), std::sin(r)};
}

inline TPointF sposta(TPointF p, double d, const Rotta& h)
{
    return {static_cast<float>(p.X + d * h.cos), static_cast<float>(p.Y + d * h.sin)};
}

/// The footprint of the starting observation `s` carried `d` metres along direction `dir`.
/// Straight on, every corner moves; veering, the rectangle is rebuilt about its moved corner [0].
void costruisciImpronta(const Veicolo& s, Direzione dir, double d, const Rotta& h, Impronta& out)
{
    const auto& c = s.VeicoloDisegno_Vettore_Spigoli;
    if (dir == FR) {
        for (int k = 0; k < 4; ++k)
            out[k] = sposta(c[k], d, h);
    } else {
        out[0] = sposta(c[0], d, h);
        const SpigoliCalcolati altri =
            ValutaSpigoliDelVeicolo(out[0], h.gradi, s.VeicoloDisegno_Lunghezza, s.VeicoloDisegno_Larghezza);
        out[1] = altri.AltoDestro;
        out[2] = altri.BassoDestro;
        out[3] = altri.BassoSinistro;
    }
    out[4] = kMassimoIniziale;
    out[5] = kMinimoIniziale;
    for (int k = 0; k < 4; ++k) {
        if (out[k].X > out[4].X) out[4].X = out[k].X;
        if (out[k].Y > out[4].Y) out[4].Y = out[k].Y;
        if (out[k].X < out[5].X) out[5].X = out[k].X;
        if (out[k].Y < out[5].Y) out[5].Y = out[k].Y;
    }
}

/// The stepping shared by the vehicle and the obstacle projections. `cerca(e, i, impronta, centro)`
/// returns the index of the first target that the footprint of examined observation e meets at
/// step i (writing the meeting point to `centro`), or -1.
/// `ultimoPasso` bounds the steps (inclusive); the reset of the record is `azzera` plus what
/// `azzeraExtra` adds.
template <class Cerca, class AzzeraExtra>
bool proietta(const Traiettorie& traiettorie, int T, int V, double angolo, double DurataDistrazione,
              TCollisione& rec, std::int64_t ultimoPasso, Cerca cerca, AzzeraExtra azzeraExtra)
{
    const std::int64_t istanti = static_cast<std::int64_t>(traiettorie.size());
    if (T < 1 || T >= istanti || V < 0 || static_cast<std::size_t>(V) >= traiettorie.conta(T))
        return false; // outside the table: nothing to project, the record is left alone
    const Veicolo& e = traiettorie[T][V];
    const int p = traiettorie.indiceDi(T - 1, e.chiave);
    rec.ID_VeicoloEsame_IstantePrecedente = p;
    if (p < 0) return false;
    const Veicolo& s = traiettorie[T - 1][p];
    if (s.Velocita <= 0.0) return false;

    const double dt = e.istante - s.istante;
    rec.azzera();
    azzeraExtra(rec);
    // Two observations at the same time give no time step to count the distraction in.
    if (dt == 0.0) return false;

    // Nearest integer, halves to even (the default rounding mode); NaN or negative: no step.
    const double quoziente = std::nearbyint(DurataDistrazione / dt);
    std::int64_t n = 0;
    if (quoziente > static_cast<double>(istanti - 1))
        n = istanti - 1;
    else if (quoziente >= 1.0)
        n = static_cast<std::int64_t>(quoziente);

    std::int64_t ultimo = static_cast<std::int64_t>(T) + n - 1;
    if (ultimo > ultimoPasso) ultimo = ultimoPasso;

    const std::array<Rotta, 3> rotte{rottaDi(s.VeicoloDisegno_Angolo),
                                     rottaDi(s.VeicoloDisegno_Angolo - angolo),
                                     rottaDi(s.VeicoloDisegno_Angolo + angolo)};
    const double velocita = s.Velocita / 3.6;
    Impronta impronta{};
    for (std::int64_t i = T; i <= ultimo; ++i) {
        if (rec.Collisione[FR] && rec.Collisione[SX] && rec.Collisione[DX]) break;
        const double t = static_cast<double>(i) * dt;
        const double d = velocita * (t - s.istante);
        for (const Direzione dir : {FR, SX, DX}) {
            if (rec.Collisione[dir]) continue;
            costruisciImpronta(s, dir, d, rotte[dir], impronta);
            TPointF centro{};
            const int j = cerca(e, i, impronta, centro);
            if (j < 0) continue;
            rec.Collisione[dir] = true;
            rec.ID_VeicColl[dir] = j;
            rec.Istante_Coll[dir] = t;
            rec.ID_Istante_Coll[dir] = static_cast<std::int32_t>(i);
            rec.VerticeBaseDopo[dir] = impronta[0];
            rec.CentroColl[dir] = centro;
        }
    }
    return rec.qualcuna();
}

} // namespace

bool DistrazioneConCollisione(const Traiettorie& traiettorie, int T, int V, double angolo,
                              double DurataDistrazione, TCollisione& Collisione)
{
    // The candidates are the vehicles actually observed at each step, so the steps end at the
    // last instant of the table.
    const auto ultimoIstante = static_cast<std::int64_t>(traiettorie.size()) - 1;
    auto cerca = [&](const Veicolo& e, std::int64_t i, const Impronta& impronta, TPointF& centro) {
        const auto candidati = traiettorie[static_cast<std::size_t>(i)];
        for (std::size_t j = 0; j < candidati.size(); ++j) {
            if (candidati[j].identificativo == e.identificativo) continue; // never itself
            if (VeicoliInCollisione(candidati[j], impronta, centro)) return static_cast<int>(j);
        }
        return -1;
    };
    return proietta(traiettorie, T, V, angolo, DurataDistrazione, Collisione, ultimoIstante, cerca,
                    [](TCollisione&) {});
}

bool CollisioneConOstacoli(const Traiettorie& traiettorie, const std::vector<Ostacolo>& Ostacoli, int T,
                           int V, double angolo, double DurataDistrazione, TCollisione& CollisioneOstacolo)
{
    // Obstacles do not move, so the steps may run past the table's last instant.
    auto cerca = [&](const Veicolo&, std::int64_t, const Impronta& impronta, TPointF& centro) {
        const std::array<TPointF, 4> s{impronta[0], impronta[1], impronta[2], impronta[3]};
        for (std::size_t j = 0; j < Ostacoli.size(); ++j)
            if (VeicoloOstacoloInCollisione(Ostacoli[j], s, centro)) return static_cast<int>(j);
        return -1;
    };
    return proietta(traiettorie, T, V, angolo, DurataDistrazione, CollisioneOstacolo, INT64_MAX, cerca,
                    [](TCollisione& rec) {
                        rec.AngoloFraRetteOstacolo = {-1.0, -1.0, -1.0};
                    });
}

} // namespace core
