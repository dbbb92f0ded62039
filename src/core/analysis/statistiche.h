#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace core {

// Statistics of the comparison of alternatives, each alternative a sample of replications. A value
// that cannot be computed is NaN (`NonDefinito`) and the result's `motivo` says why. The
// distributions (Student's t, normal, Fisher's F) are those of Boost.Math.

/// The value of a statistic that cannot be computed.
inline constexpr double NonDefinito = std::numeric_limits<double>::quiet_NaN();

/// Mean, sample standard deviation (divisor n - 1) and the 95 % confidence interval of the mean
/// (mean ± t(0.975, n - 1) · sd / √n). The deviation and the interval need two values.
struct Descrittive {
    std::size_t n = 0;
    double media = NonDefinito;
    double sd = NonDefinito;
    double icBasso = NonDefinito, icAlto = NonDefinito;
};
Descrittive descrittive(std::span<const double> x);

/// Welch's t-test of b against a (unequal variances): t = (mean b - mean a) / se with
/// se = √(var a / n a + var b / n b), Welch–Satterthwaite degrees of freedom, two-sided p;
/// the difference of the means (b - a) with its 95 % interval diff ± t(0.975, gl) · se.
struct TestWelch {
    double diff = NonDefinito;
    double t = NonDefinito, gl = NonDefinito, p = NonDefinito;
    double icBasso = NonDefinito, icAlto = NonDefinito;
    std::string motivo; ///< why t, p and the interval are NaN (empty when they are not)
};
TestWelch testWelch(std::span<const double> a, std::span<const double> b);

/// How the p-value of the Mann–Whitney test was found.
enum class MetodoMannWhitney {
    Esatto,  ///< the permutation distribution of the rank sum, counted in full (ties: mid-ranks)
    Normale, ///< normal approximation with the tie correction of the variance and a continuity correction of
             ///< 0.5
};
/// Both samples at most this large: the exact distribution; larger: the normal approximation.
inline constexpr std::size_t MassimoEsattoMannWhitney = 20;

/// The Mann–Whitney U test of b against a. U counts the pairs (a value of a, a value of b) in
/// which b is the larger, a tie counting one half (U = rank sum of b − n b (n b + 1) / 2, with
/// mid-ranks). Two-sided p: exact, the share of the C(n, n b) splits whose rank sum lies at least
/// as far from its mean as the one observed; normal, 2 (1 − Φ(z)) with
/// z = max(|U − n a n b / 2| − 0.5, 0) / σ and σ² = n a n b / 12 · ((n + 1) − Σ(t³ − t) / (n (n − 1))),
/// t the sizes of the groups of tied values.
struct TestMannWhitney {
    double U = NonDefinito;
    double p = NonDefinito;
    MetodoMannWhitney metodo = MetodoMannWhitney::Esatto;
    std::string motivo;
};
TestMannWhitney testMannWhitney(std::span<const double> a, std::span<const double> b);

/// Hedges' g of b against a: (mean b − mean a) / pooled standard deviation, times the small
/// sample correction J = 1 − 3 / (4 (n a + n b) − 9).
struct EffettoHedges {
    double g = NonDefinito;
    std::string motivo;
};
EffettoHedges gHedges(std::span<const double> a, std::span<const double> b);

/// Welch's one-way analysis of variance of k ≥ 2 groups (unequal variances): weights
/// w = n / var, F = [Σ w (mean − weighted mean)² / (k − 1)] / [1 + 2 (k − 2) / (k² − 1) · Λ],
/// Λ = Σ (1 − w / Σw)² / (n − 1), degrees of freedom k − 1 and (k² − 1) / (3 Λ).
struct AnovaWelch {
    double F = NonDefinito, gl1 = NonDefinito, gl2 = NonDefinito, p = NonDefinito;
    std::string motivo;
};
AnovaWelch anovaWelch(const std::vector<std::span<const double>>& gruppi);

/// Holm's step-down correction of a family of p-values, in their order; NaN entries take no part
/// and stay NaN.
std::vector<double> correzioneHolm(const std::vector<double>& p);

/// The five numbers of a box plot (quartiles by linear interpolation between order statistics,
/// the inclusive method: position (n − 1) q), the whiskers at the most extreme values within 1.5
/// interquartile ranges of the box, the values beyond them, and the mean. Empty sample: all NaN.
struct ScatolaBaffi {
    double q1 = NonDefinito, mediana = NonDefinito, q3 = NonDefinito;
    double baffoBasso = NonDefinito, baffoAlto = NonDefinito;
    double media = NonDefinito;
    std::vector<double> esterni;
};
ScatolaBaffi scatolaBaffi(std::span<const double> x);

} // namespace core
