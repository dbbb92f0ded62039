/*
 * Widens a data range to bounds that are whole multiples of a round step, then lists the ticks by
 * counting steps between those bounds.
 */
#include "render/scalaasse.h"

#include <cmath>

namespace render {

ScalaAsse scalaAutomatica(double minimo, double massimo, int tacche)
{
    // The negated comparison also catches NaN, for which each ordering is false.
    if (!(minimo <= massimo) || !std::isfinite(minimo) || !std::isfinite(massimo))
        minimo = 0.0, massimo = 1.0;
    if (minimo == massimo) {
        const double margine = minimo == 0.0 ? 1.0 : std::abs(minimo) * 0.1;
        minimo -= margine, massimo += margine;
    }
    const double grezzo = (massimo - minimo) / (tacche - 1);
    const double potenza = std::pow(10.0, std::floor(std::log10(grezzo)));
    const double frazione = grezzo / potenza;
    // 0..10 with 5 tacche: grezzo 2.5, potenza 1, frazione 2.5, so passo is 2 and the axis gets
    // six ticks, 0 to 10.
    const double passo = (frazione < 1.5   ? 1.0
                          : frazione < 3.0 ? 2.0
                          : frazione < 7.0 ? 5.0
                                           : 10.0) *
                         potenza;
    return {std::floor(minimo / passo) * passo, std::ceil(massimo / passo) * passo, passo};
}

std::vector<double> taccheAsse(const ScalaAsse& s)
{
    std::vector<double> t;
    const auto n = static_cast<long long>(std::llround((s.massimo - s.minimo) / s.passo));
    for (long long i = 0; i <= n; ++i) {
        const double v = s.minimo + static_cast<double>(i) * s.passo;
        t.push_back(std::abs(v) < s.passo * 1e-9 ? 0.0 : v);
    }
    return t;
}

} // namespace render
