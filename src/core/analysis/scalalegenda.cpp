/*
 * Maps collision energies to legend colours and produces or reads the threshold texts of the
 * energy scale. Energies, thresholds and colours arrive as arguments and results leave by value,
 * so no state is kept between calls. Uniform thresholds go through a truncated step that saturates
 * at the 32-bit limits, and edited texts are converted row by row on a copy of the current scale.
 */
#include "core/analysis/scalalegenda.h"

#include "core/model/scalalegenda.h"
#include "core/support/error.h"

#include <cmath>
#include <limits>

namespace core {

namespace {

/// Trunc into a 32-bit integer; out-of-range values saturate instead of wrapping so that a
/// huge energy still gives a usable (large, positive) step.
std::int32_t tronca32(double x)
{
    const double t = std::trunc(x);
    // The limits are compared as doubles before the cast, because converting an out-of-range
    // double to an integer is undefined.
    if (t >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (t <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(t);
}

} // namespace

ScalaLegenda scalaPredefinita()
{
    ScalaLegenda s;
    s.ScalaEnergie.assign(ScalaEnergieStandard.begin(), ScalaEnergieStandard.end());
    s.ScalaColori.assign(ScalaColoriStandard.begin(), ScalaColoriStandard.end());
    return s;
}

std::uint32_t ColoreDaScala(double energia, const std::vector<double>& S, const std::vector<std::uint32_t>& C)
{
    const std::size_t n = S.size();
    // n thresholds bound n + 1 bands, and the last band reads C[n].
    if (n == 0 || C.size() < n + 1)
        return ColoreNeutroScala;
    if (S[0] > energia)
        return C[0];
    if (energia >= S[n - 1])
        return C[n];
    // With the standard scale, 4000 fails i = 1 (4000 < 4000 is false) and matches i = 2, giving
    // C[2].
    for (std::size_t i = 1; i < n; ++i)
        if (S[i - 1] <= energia && energia < S[i])
            return C[i];
    return ColoreNeutroScala;
}

std::vector<std::string> CaricaValoriAttuali(const std::vector<double>& ScalaEnergie,
                                             const NumberFormat& formato)
{
    std::vector<std::string> celle;
    celle.reserve(ScalaEnergie.size());
    for (double s : ScalaEnergie)
        celle.push_back(formato.general(s));
    return celle;
}

std::vector<std::string> SoglieStandard()
{
    // Integers: the texts are the same whatever the decimal separator.
    std::vector<std::string> celle;
    for (double s : ScalaEnergieStandard)
        celle.push_back(std::to_string(static_cast<long>(s)));
    return celle;
}

std::int32_t PassoSoglieUniformi(double M)
{
    // For M = 400 this gives -11, so the next line retries with 300 / 9 and the step is 33.
    std::int32_t passo = tronca32((M - 500.0) / 9.0);
    if (passo < 0)
        passo = tronca32((M - 100.0) / 9.0);
    if (passo < 0)
        passo = tronca32((M - 50.0) / 9.0);
    if (passo < 0)
        passo = tronca32((M - 10.0) / 9.0);
    return passo;
}

EsitoSoglieUniformi SoglieUniformi(double M)
{
    EsitoSoglieUniformi esito;
    // The negated test also refuses a NaN, which would otherwise reach the integer cast.
    if (!(M > 0.0)) {
        esito.messaggio = MessaggioNessunaAnalisi;
        return esito;
    }
    // 64 bits are needed since nine times a saturated step exceeds 32 bits.
    const std::int64_t passo = PassoSoglieUniformi(M);
    for (std::int64_t r = 0; r < 9; ++r)
        esito.celle.push_back(std::to_string(passo * (r + 1)));
    return esito;
}

EsitoImpostaSoglie ImpostaSoglie(const std::vector<double>& attuale, const std::vector<std::string>& celle,
                                 const NumberFormat& formato)
{
    EsitoImpostaSoglie esito;
    esito.ScalaEnergie = attuale;
    // The list is only lengthened, so thresholds beyond the last grid row survive.
    if (esito.ScalaEnergie.size() < celle.size())
        esito.ScalaEnergie.resize(celle.size(), 0.0);
    for (std::size_t r = 0; r < celle.size(); ++r) {
        try {
            // A throwing conversion leaves this element unassigned, which preserves its previous
            // value.
            esito.ScalaEnergie[r] = formato.toDouble(celle[r]);
        } catch (const Error& e) {
            esito.completo = false;
            esito.rigaErrata = static_cast<int>(r);
            esito.errore = e.what();
            break;
        }
    }
    return esito;
}

} // namespace core
