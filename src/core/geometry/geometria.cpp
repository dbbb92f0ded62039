#include "core/geometry/geometria.h"

#include "core/geometry/proiezione.h"

#include <cmath>
#include <numbers>

namespace core {

namespace {

// One conversion factor for every angle, so the same degrees always give the same radians.
constexpr double kGradiInRadianti = std::numbers::pi / 180.0;

// Stands in for the slope of an exactly vertical segment.
constexpr double kPendenzaVerticale = 1e100;

// How far outside a segment (as a product of the two offsets) a crossing still counts as on it.
constexpr double kTolleranzaSegmento = -0.00001;

/// The line y = m x + q through a segment, the intercept taken from the segment's first point.
struct Retta {
    double m;
    double q;
};

inline Retta rettaDi(TPointF inizio, TPointF fine)
{
    const double m = inizio.X == fine.X ? kPendenzaVerticale
                                        : (static_cast<double>(fine.Y) - inizio.Y) /
                                              (static_cast<double>(fine.X) - inizio.X);
    return {m, inizio.Y - m * inizio.X};
}

/// Whether p lies in the axis-aligned box of segment a-b, bounds included.
inline bool nelRiquadro(TPointF p, TPointF a, TPointF b)
{
    const float minX = a.X < b.X ? a.X : b.X;
    const float maxX = a.X < b.X ? b.X : a.X;
    const float minY = a.Y < b.Y ? a.Y : b.Y;
    const float maxY = a.Y < b.Y ? b.Y : a.Y;
    return p.X >= minX && p.X <= maxX && p.Y >= minY && p.Y <= maxY;
}

/// Offset product of a coordinate against a segment's two end coordinates: >= 0 inside.
inline double prodotto(float inizio, float valore, float fine)
{
    return (static_cast<double>(inizio) - valore) * (static_cast<double>(valore) - fine);
}

/// The intersection with both lines already known; the edge tests reuse each line for 4 pairs.
inline bool interseca(TPointF a1, TPointF b1, Retta r1, TPointF a2, TPointF b2, Retta r2, bool estendi,
                      TPointF& punto)
{
    if (r1.m != r2.m) {
        const float x = static_cast<float>((r2.q - r1.q) / (r1.m - r2.m));
        // Y from the flatter line, so a vertical segment's stand-in slope never multiplies X.
        const double y = std::fabs(r2.m) > std::fabs(r1.m) ? r1.m * x + r1.q : r2.m * x + r2.q;
        punto = {x, static_cast<float>(y)};
        if (estendi)
            return true;
        return prodotto(a1.X, punto.X, b1.X) >= kTolleranzaSegmento &&
               prodotto(a1.Y, punto.Y, b1.Y) >= kTolleranzaSegmento &&
               prodotto(a2.X, punto.X, b2.X) >= kTolleranzaSegmento &&
               prodotto(a2.Y, punto.Y, b2.Y) >= kTolleranzaSegmento;
    }
    if (r1.q != r2.q)
        return false; // parallel, distinct
    if (estendi)
        return true; // the same line; no single crossing point to give
    // Collinear: the first endpoint lying in the other segment's box becomes the meeting point,
    // so a caller that records it never records a stale value.
    if (nelRiquadro(a1, a2, b2)) {
        punto = a1;
        return true;
    }
    if (nelRiquadro(b1, a2, b2)) {
        punto = b1;
        return true;
    }
    if (nelRiquadro(a2, a1, b1)) {
        punto = a2;
        return true;
    }
    if (nelRiquadro(b2, a1, b1)) {
        punto = b2;
        return true;
    }
    return false;
}

/// The 16 edge pairs of two quadrilaterals, edges of `s` outer: the first meeting wins.
inline bool bordiSiToccano(const TPointF* s, const std::array<TPointF, 4>& o, TPointF& centro)
{
    std::array<Retta, 4> rS;
    std::array<Retta, 4> rO;
    for (int k = 0; k < 4; ++k) {
        rS[k] = rettaDi(s[k], s[(k + 1) % 4]);
        rO[k] = rettaDi(o[k], o[(k + 1) % 4]);
    }
    for (int i = 0; i < 4; ++i) {
        const TPointF a1 = s[i];
        const TPointF b1 = s[(i + 1) % 4];
        for (int j = 0; j < 4; ++j) {
            TPointF punto = a1; // always overwritten on a True result
            if (interseca(a1, b1, rS[i], o[j], o[(j + 1) % 4], rO[j], false, punto)) {
                centro = punto;
                return true;
            }
        }
    }
    return false;
}

} // namespace

SpigoliCalcolati ValutaSpigoliDelVeicolo(TPointF AltroSinistro, double Rotazione, double Lunghezza,
                                         double Larghezza)
{
    SpigoliCalcolati out;
    const double r = Rotazione * kGradiInRadianti;
    out.AltoDestro = {static_cast<float>(AltroSinistro.X + Lunghezza * std::cos(r)),
                      static_cast<float>(AltroSinistro.Y + Lunghezza * std::sin(r))};
    // The heading turned by -90 degrees: the direction from the top edge to the bottom edge.
    const double s = (90.0 - Rotazione) * (-kGradiInRadianti);
    const double cs = std::cos(s);
    const double ss = std::sin(s);
    out.BassoDestro = {static_cast<float>(out.AltoDestro.X + Larghezza * cs),
                       static_cast<float>(out.AltoDestro.Y + Larghezza * ss)};
    out.BassoSinistro = {static_cast<float>(AltroSinistro.X + Larghezza * cs),
                         static_cast<float>(AltroSinistro.Y + Larghezza * ss)};
    return out;
}

bool IntersezioneTraDueLinee(TPointF Linea1_Pinizio, TPointF Linea1_Pfine, TPointF Linea2_Pinizio,
                             TPointF Linea2_Pfine, bool EstendiLinee, TPointF& PuntoIntersezione)
{
    return interseca(Linea1_Pinizio, Linea1_Pfine, rettaDi(Linea1_Pinizio, Linea1_Pfine), Linea2_Pinizio,
                     Linea2_Pfine, rettaDi(Linea2_Pinizio, Linea2_Pfine), EstendiLinee, PuntoIntersezione);
}

bool VeicoliInCollisione(const Veicolo& altro, const Impronta& SpigoliVeicolo, TPointF& CentroCollisione)
{
    const TPointF& oMax = altro.VeicoloDisegno_Spigolo_Max;
    const TPointF& oMin = altro.VeicoloDisegno_Spigolo_Min;
    const TPointF& sMax = SpigoliVeicolo[4];
    const TPointF& sMin = SpigoliVeicolo[5];
    // Distant pairs are the rule; the boxes settle them before any edge arithmetic.
    if (oMin.X > sMax.X || sMin.X > oMax.X || oMin.Y > sMax.Y || sMin.Y > oMax.Y)
        return false;
    return bordiSiToccano(SpigoliVeicolo.data(), altro.VeicoloDisegno_Vettore_Spigoli, CentroCollisione);
}

bool VeicoloOstacoloInCollisione(const Ostacolo& ostacolo, const std::array<TPointF, 4>& S,
                                 TPointF& CentroCollisione)
{
    return bordiSiToccano(S.data(), ostacolo.OstacoloDisegno_Vettore_Spigoli, CentroCollisione);
}

} // namespace core
