#pragma once

#include "core/geometry/geometria.h"
#include "core/geometry/indice.h"
#include "core/model/collisione.h"
#include "core/model/veicolo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace core {

// The stepping of a distraction, shared by every engine that projects footprints: the vehicle
// and obstacle projections and the analysis engines all build their footprints with this code,
// so a footprint is the same to the last bit whoever asks for it.

/// One heading of a projection with the cosines and sines its footprints need, computed once
/// per projection: the heading itself, and the heading turned by -90 degrees (the direction
/// from the top edge to the bottom edge of a rebuilt rectangle).
struct Rotta {
    double gradi;
    double cos;
    double sin;
    double cosLato;
    double sinLato;
};

inline Rotta rottaDi(double gradi)
{
    // Same factor and same expressions as the footprint of a single observation, so a
    // rebuilt rectangle matches it exactly.
    constexpr double kGradiInRadianti = std::numbers::pi / 180.0;
    const double r = gradi * kGradiInRadianti;
    const double s = (90.0 - gradi) * (-kGradiInRadianti);
    return {gradi, std::cos(r), std::sin(r), std::cos(s), std::sin(s)};
}

inline TPointF spostaLungo(TPointF p, double d, double c, double s)
{
    return {static_cast<float>(p.X + d * c), static_cast<float>(p.Y + d * s)};
}

/// The footprint of starting observation `s` carried `d` metres along direction `dir` with
/// heading `h`: straight on every corner moves; veering, the rectangle is rebuilt about its
/// moved corner [0] (as `ValutaSpigoliDelVeicolo` does, with the trigonometry hoisted out of
/// the steps). [4] and [5] get the box of the corners, from (-1, -1) and (1e6, 1e6) by strict
/// comparisons, as the vehicle test expects.
inline void costruisciImpronta(const Veicolo& s, Direzione dir, double d, const Rotta& h, Impronta& out)
{
    const auto& c = s.VeicoloDisegno_Vettore_Spigoli;
    TPointF p0, p1, p2, p3;
    if (dir == FR) {
        p0 = spostaLungo(c[0], d, h.cos, h.sin);
        p1 = spostaLungo(c[1], d, h.cos, h.sin);
        p2 = spostaLungo(c[2], d, h.cos, h.sin);
        p3 = spostaLungo(c[3], d, h.cos, h.sin);
    } else {
        p0 = spostaLungo(c[0], d, h.cos, h.sin);
        p1 = spostaLungo(p0, s.VeicoloDisegno_Lunghezza, h.cos, h.sin);
        p2 = spostaLungo(p1, s.VeicoloDisegno_Larghezza, h.cosLato, h.sinLato);
        p3 = spostaLungo(p0, s.VeicoloDisegno_Larghezza, h.cosLato, h.sinLato);
    }
    // Strict comparisons from the starting values, corner by corner (a NaN corner changes nothing).
    float maxX = -1.0f, maxY = -1.0f, minX = 1000000.0f, minY = 1000000.0f;
    for (const TPointF& p : {p0, p1, p2, p3}) {
        maxX = p.X > maxX ? p.X : maxX;
        maxY = p.Y > maxY ? p.Y : maxY;
        minX = p.X < minX ? p.X : minX;
        minY = p.Y < minY ? p.Y : minY;
    }
    out[0] = p0;
    out[1] = p1;
    out[2] = p2;
    out[3] = p3;
    out[4] = TPointF{maxX, maxY};
    out[5] = TPointF{minX, minY};
}

/// The steps of one projection, fixed before the first: starting observation S, time step,
/// speed, the three headings and the last step (not bounded by the table).
struct PianoProiezione {
    const Veicolo* partenza = nullptr;
    double dt = 0.0;
    double velocita = 0.0; ///< m/s
    std::int64_t primo = 0;
    std::int64_t ultimo = -1;
    std::array<Rotta, 3> rotte{};

    /// Time of step i, s.
    double tempo(std::int64_t i) const { return static_cast<double>(i) * dt; }
    /// Distance covered at time t since the starting observation, m.
    double distanza(double t) const { return velocita * (t - partenza->istante); }
};

/// The steps of a distraction of `durata` seconds in steps of `dt` (non-zero) in a table of
/// `istanti` instants: durata / dt rounded half to even, at most istanti - 1, none when below 1
/// or NaN.
inline std::int64_t passiDistrazione(double durata, double dt, std::int64_t istanti)
{
    const double quoziente = std::nearbyint(durata / dt);
    if (quoziente > static_cast<double>(istanti - 1))
        return istanti - 1;
    return quoziente >= 1.0 ? static_cast<std::int64_t>(quoziente) : 0;
}

/// The steps of the plan below, without the headings.
inline bool pianificaPassi(const Veicolo& e, const Veicolo& s, std::int64_t T, std::int64_t istanti,
                           double durata, PianoProiezione& piano)
{
    const double dt = e.istante - s.istante;
    if (dt == 0.0)
        return false;
    const std::int64_t n = passiDistrazione(durata, dt, istanti);
    piano.partenza = &s;
    piano.dt = dt;
    piano.velocita = s.Velocita / 3.6;
    piano.primo = T;
    piano.ultimo = T + n - 1;
    return true;
}

/// The three headings of a projection from heading `gradi`: straight on, veering by
/// -`angolo` and by +`angolo` degrees.
inline std::array<Rotta, 3> rotteDi(double gradi, double angolo)
{
    return {rottaDi(gradi), rottaDi(gradi - angolo), rottaDi(gradi + angolo)};
}

/// Plans the distraction of examined observation `e` at instant T from its starting
/// observation `s` (speed above 0), in a table of `istanti` instants, veer angle `angolo`
/// (degrees), at most `durata` seconds. False when the two observations have the same time.
/// With N the steps (D / dt rounded half to even, at most istanti - 1, none when negative or
/// NaN) the steps are T .. T + N - 1.
inline bool pianificaProiezione(const Veicolo& e, const Veicolo& s, std::int64_t T, std::int64_t istanti,
                                double angolo, double durata, PianoProiezione& piano)
{
    if (!pianificaPassi(e, s, T, istanti, durata, piano))
        return false;
    piano.rotte = rotteDi(s.VeicoloDisegno_Angolo, angolo);
    return true;
}

/// A box that holds the footprint of one direction at any distance d, much cheaper than the
/// footprint: straight on it is exact (each corner is a rounding of the same sum, so the
/// extremes of the corners move as the extreme corners do); veering, corner [0] is exact and the
/// other corners lie at fixed offsets from it, up to three roundings, which the margin covers.
/// Built only when every input is finite. The box is the one the vehicle test compares,
/// starting from (-1, -1) and (1e6, 1e6).
struct LimitiImpronta {
    bool dritto = true;
    /// Straight on: the extremes of the starting corners; veering: corner [0], twice.
    std::array<double, 2> minimo{}, massimo{};
    /// Veering: the box's offsets from corner [0], margins included.
    std::array<double, 2> basso{}, alto{};

    Riquadro riquadro(double d, const Rotta& h) const
    {
#if defined(__SSE2__)
        alignas(16) float v[4];
        _mm_store_ps(v, riquadroSse(d, h));
        return {v[0], v[1], v[2], v[3]};
#else
        Riquadro r;
        const TPointF a{static_cast<float>(minimo[0] + d * h.cos), static_cast<float>(minimo[1] + d * h.sin)};
        if (dritto) {
            r = {a.X, a.Y, static_cast<float>(massimo[0] + d * h.cos),
                 static_cast<float>(massimo[1] + d * h.sin)};
        } else {
            r = {static_cast<float>(a.X + basso[0]), static_cast<float>(a.Y + basso[1]),
                 static_cast<float>(a.X + alto[0]), static_cast<float>(a.Y + alto[1])};
        }
        r.maxX = r.maxX > -1.0f ? r.maxX : -1.0f;
        r.maxY = r.maxY > -1.0f ? r.maxY : -1.0f;
        r.minX = r.minX < 1000000.0f ? r.minX : 1000000.0f;
        r.minY = r.minY < 1000000.0f ? r.minY : 1000000.0f;
        return r;
#endif
    }

#if defined(__SSE2__)
    /// `riquadro` as {minX, minY, maxX, maxY} in one register.
    __m128 riquadroSse(double d, const Rotta& h) const
    {
        // X and Y side by side: the same roundings, half the instructions.
        const __m128d spostamento = _mm_mul_pd(_mm_set1_pd(d), _mm_set_pd(h.sin, h.cos));
        const __m128 a = _mm_cvtpd_ps(_mm_add_pd(_mm_loadu_pd(minimo.data()), spostamento));
        __m128 r;
        if (dritto) {
            const __m128 b = _mm_cvtpd_ps(_mm_add_pd(_mm_loadu_pd(massimo.data()), spostamento));
            r = _mm_movelh_ps(a, b);
        } else {
            const __m128d p0 = _mm_cvtps_pd(a);
            r = _mm_movelh_ps(_mm_cvtpd_ps(_mm_add_pd(p0, _mm_loadu_pd(basso.data()))),
                              _mm_cvtpd_ps(_mm_add_pd(p0, _mm_loadu_pd(alto.data()))));
        }
        // min(x, c) is x < c ? x : c and max(x, c) is x > c ? x : c, as the vehicle test starts.
        return _mm_shuffle_ps(_mm_min_ps(r, _mm_set1_ps(1000000.0f)), _mm_max_ps(r, _mm_set1_ps(-1.0f)),
                              _MM_SHUFFLE(3, 2, 1, 0));
    }
#endif
};

/// The box holding the cheap boxes of the directions in `quali` at each distance of `d`,
/// direction by direction; {inf, inf, -inf, -inf} when `quali` has none.
template <std::size_t N>
inline Riquadro riquadroDeiLimiti(const std::array<LimitiImpronta, 3>& limiti,
                                  const std::array<Rotta, 3>& rotte, const std::array<bool, 3>& quali,
                                  const std::array<double, N>& d)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
#if defined(__SSE2__)
    // min(r, q) is r < q ? r : q and max(r, q) is r > q ? r : q, as std::min(q, r) and std::max(q, r).
    __m128 q = _mm_setr_ps(inf, inf, -inf, -inf);
    for (const Direzione dir : {FR, SX, DX}) {
        if (!quali[dir])
            continue;
        for (const double di : d) {
            const __m128 r = limiti[dir].riquadroSse(di, rotte[dir]);
            q = _mm_shuffle_ps(_mm_min_ps(r, q), _mm_max_ps(r, q), _MM_SHUFFLE(3, 2, 1, 0));
        }
    }
    alignas(16) float v[4];
    _mm_store_ps(v, q);
    return {v[0], v[1], v[2], v[3]};
#else
    Riquadro q{inf, inf, -inf, -inf};
    for (const Direzione dir : {FR, SX, DX}) {
        if (!quali[dir])
            continue;
        for (const double di : d) {
            const Riquadro r = limiti[dir].riquadro(di, rotte[dir]);
            q = {std::min(q.minX, r.minX), std::min(q.minY, r.minY), std::max(q.maxX, r.maxX),
                 std::max(q.maxY, r.maxY)};
        }
    }
    return q;
#endif
}

/// The limits of the three directions of a projection whose steps end at `ultimo`; false when
/// an input is not finite (the steps then build every footprint).
inline bool limitiDi(const PianoProiezione& piano, std::int64_t ultimo, std::array<LimitiImpronta, 3>& out)
{
    const Veicolo& s = *piano.partenza;
    const auto& c = s.VeicoloDisegno_Vettore_Spigoli;
    const double L = s.VeicoloDisegno_Lunghezza, W = s.VeicoloDisegno_Larghezza;
    const double dPrimo = piano.distanza(piano.tempo(piano.primo));
    const double dUltimo = piano.distanza(piano.tempo(ultimo));
    bool finito = std::isfinite(L) && std::isfinite(W) && std::isfinite(dPrimo) && std::isfinite(dUltimo);
    for (const TPointF& p : c)
        finito = finito && std::isfinite(p.X) && std::isfinite(p.Y);
    for (const Rotta& h : piano.rotte)
        finito = finito && std::isfinite(h.cos) && std::isfinite(h.sin) && std::isfinite(h.cosLato) &&
                 std::isfinite(h.sinLato);
    if (!finito)
        return false;
    LimitiImpronta& fr = out[FR];
    fr.dritto = true;
    TPointF minimo = c[0], massimo = c[0];
    for (const TPointF& p : c) {
        minimo = {std::min(minimo.X, p.X), std::min(minimo.Y, p.Y)};
        massimo = {std::max(massimo.X, p.X), std::max(massimo.Y, p.Y)};
    }
    fr.minimo = {minimo.X, minimo.Y};
    fr.massimo = {massimo.X, massimo.Y};
    for (const Direzione dir : {SX, DX}) {
        const Rotta& h = piano.rotte[dir];
        LimitiImpronta& l = out[dir];
        l.dritto = false;
        l.minimo = l.massimo = {c[0].X, c[0].Y};
        const double ax = L * h.cos, ay = L * h.sin, bx = W * h.cosLato, by = W * h.sinLato;
        const double oMinX = std::min({0.0, ax, bx, ax + bx});
        const double oMaxX = std::max({0.0, ax, bx, ax + bx});
        const double oMinY = std::min({0.0, ay, by, ay + by});
        const double oMaxY = std::max({0.0, ay, by, ay + by});
        // Corner [0] moves monotonically with the distance, so its extremes over the steps are
        // those of the first and last step. The margin: three roundings of at most 2^-24 of
        // the value each, and the rounding of the box itself, with room to spare.
        const TPointF a = spostaLungo(c[0], dPrimo, h.cos, h.sin);
        const TPointF b = spostaLungo(c[0], dUltimo, h.cos, h.sin);
        const double estensione = std::fabs(L) + std::fabs(W) + 1.0;
        const double margineX =
            (std::max(std::fabs(static_cast<double>(a.X)), std::fabs(static_cast<double>(b.X))) + estensione) *
            1e-6;
        const double margineY =
            (std::max(std::fabs(static_cast<double>(a.Y)), std::fabs(static_cast<double>(b.Y))) + estensione) *
            1e-6;
        l.basso = {oMinX - margineX, oMinY - margineY};
        l.alto = {oMaxX + margineX, oMaxY + margineY};
    }
    return true;
}

/// Records a hit of direction `dir` at step i (time t) on target j.
inline void registraColpo(TCollisione& rec, Direzione dir, std::int32_t j, double t, std::int64_t i,
                          const Impronta& impronta, TPointF centro)
{
    rec.Collisione[dir] = true;
    rec.ID_VeicColl[dir] = j;
    rec.Istante_Coll[dir] = t;
    rec.ID_Istante_Coll[dir] = static_cast<std::int32_t>(i);
    rec.VerticeBaseDopo[dir] = impronta[0];
    rec.CentroColl[dir] = centro;
}

} // namespace core
