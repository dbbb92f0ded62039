#include "core/analysis/fisica.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace core {

namespace {

constexpr double kGradiInRadianti = std::numbers::pi / 180.0;
constexpr double kKmhInMs = 3.6;
constexpr double kKmhInMph = 0.621371;

// Injury curves: the speed difference (mph) at which each probability reaches 1, and the power.
constexpr double kMortiSenzaCinture_d = 70.61, kMortiSenzaCinture_k = 3.54;
constexpr double kMortiConCinture_d = 69.18, kMortiConCinture_k = 4.57;
constexpr double kFeritiSenzaCinture_d = 66.09, kFeritiSenzaCinture_k = 2.22;
constexpr double kFeritiConCinture_d = 67.43, kFeritiConCinture_k = 2.62;

/// Angle between two headings already brought into 0..360 (degrees).
double angoloFra(double a, double b)
{
    return std::max(a, b) - std::min(a, b);
}

/// a² + c² - 2ac·cos: the squared length of the difference of two vectors; rounding near equal
/// vectors can take it just below 0, which means no difference at all.
double radicando(double a, double c, double coseno)
{
    const double r = a * a + c * c - ((2.0 * a) * c) * coseno;
    return r < 0.0 ? 0.0 : r;
}

/// A velocity vector (m/s) along a heading, kept in single precision like every stored point.
TPointF vettoreVelocita(double ms, double gradi)
{
    const double r = gradi * kGradiInRadianti;
    return {static_cast<float>(ms * std::cos(r)), static_cast<float>(ms * std::sin(r))};
}

double quadratoDistanza(TPointF a, TPointF b)
{
    const double dx = static_cast<double>(a.X) - b.X;
    const double dy = static_cast<double>(a.Y) - b.Y;
    return dx * dx + dy * dy;
}

double limitaAUno(double p)
{
    return p > 1.0 ? 1.0 : p;
}

} // namespace

ImpattoVeicoli ImpattoTraVeicoli(const Veicolo& S, double thetaE, const Veicolo& H, double tC, double t0)
{
    ImpattoVeicoli out;
    const double vE = S.Velocita;
    const double vC = H.Velocita;
    const double mE = S.Peso;
    const double mC = H.Peso;
    const double thE = correggiAngolo(thetaE);
    const double thC = correggiAngolo(H.VeicoloDisegno_Angolo);

    out.angolo = angoloFra(thE, thC);
    const double coseno = std::cos(out.angolo * kGradiInRadianti);

    // Two bodies without mass (a footprint of no size and no mass column) take no energy.
    const double massa = mE + mC;
    const double mu = massa != 0.0 ? (mE * mC) / massa : 0.0;
    const double a = vE / kKmhInMs;
    const double c = vC / kKmhInMs;
    const double vr = std::sqrt(radicando(a, c, coseno));
    out.energia = (mu * 0.5) * (vr * vr);

    out.distrazione = tC - t0;
    out.gravita = out.distrazione > 0.0 ? out.energia / out.distrazione : 0.0;

    // Perfectly plastic impact: both bodies end at the common velocity U; each one's share of the
    // energy is what its own change of velocity costs.
    const TPointF uE = vettoreVelocita(a, thE);
    const TPointF uC = vettoreVelocita(c, thC);
    const TPointF U = massa != 0.0 ? TPointF{static_cast<float>((mE * uE.X + mC * uC.X) / massa),
                                             static_cast<float>((mE * uE.Y + mC * uC.Y) / massa)}
                                   : TPointF{};
    out.energiaEsame = (mE * 0.5) * quadratoDistanza(U, uE);
    out.energiaColliso = (mC * 0.5) * quadratoDistanza(U, uC);

    // sqrt(-0) is -0; the difference is a magnitude.
    out.diffVettVelocita = std::fabs(std::sqrt(radicando(vE, vC, coseno)));
    return out;
}

ImpattoOstacolo ImpattoConOstacolo(const Veicolo& S, double thetaE, const Ostacolo& O, double tC, double t0)
{
    ImpattoOstacolo out;
    const double vE = S.Velocita;
    const double mE = S.Peso;
    const double a = vE / kKmhInMs;
    out.elastico = O.Tipo == "elastico";
    if (out.elastico) {
        // The obstacle deflects the vehicle: only the speed across it is spent.
        const double delta = angoloFra(correggiAngolo(thetaE), correggiAngolo(O.OstacoloDisegno_Angolo));
        const double seno = std::sin(delta * kGradiInRadianti);
        const double trasversale = a * seno;
        out.energia = (mE * 0.5) * (trasversale * trasversale);
        out.diffVettVelocita = std::fabs(vE * seno);
    } else {
        // A rigid obstacle stops the vehicle whatever the angle.
        out.energia = (mE * 0.5) * (a * a);
        out.diffVettVelocita = vE;
    }
    out.distrazione = tC - t0;
    return out;
}

double curvaLesioni(double diffVettVelocita, double d, double k)
{
    const double base = (diffVettVelocita * kKmhInMph) / d;
    if (k == 0.0)
        return 1.0;
    if (base == 0.0 && k > 0.0)
        return 0.0;
    // A negative base has no real power: the result is NaN and the caller reports it.
    return std::exp(k * std::log(base));
}

Probabilita ValutaProbabilita(double diffVettVelocita)
{
    Probabilita p;
    p.MortiSenzaCinture =
        limitaAUno(curvaLesioni(diffVettVelocita, kMortiSenzaCinture_d, kMortiSenzaCinture_k));
    p.MortiConCinture = limitaAUno(curvaLesioni(diffVettVelocita, kMortiConCinture_d, kMortiConCinture_k));
    p.FeritiSenzaCinture =
        limitaAUno(curvaLesioni(diffVettVelocita, kFeritiSenzaCinture_d, kFeritiSenzaCinture_k));
    p.FeritiConCinture = limitaAUno(curvaLesioni(diffVettVelocita, kFeritiConCinture_d, kFeritiConCinture_k));
    return p;
}

} // namespace core
