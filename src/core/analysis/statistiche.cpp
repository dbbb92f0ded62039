/*
 * Computes the statistics for comparing samples: descriptive figures, Welch's t-test,
 * Mann–Whitney, Hedges' g, Welch's analysis of variance, Holm's correction and box plot numbers.
 * Each function works on its arguments alone and starts from a result whose figures are NaN. The
 * tests check sample size and spread before dividing, and on refusal return early with a reason,
 * keeping what was already computed. The small helpers for mean, variance and quantile do no
 * checking, so their callers must guarantee enough values.
 */
#include "core/analysis/statistiche.h"

#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace core {

namespace {

constexpr const char* kPochiValori = "fewer than two values";
constexpr const char* kSenzaVariazione = "no variation within either alternative";

// Needs at least one value, since an empty sample would divide zero by zero.
double media(std::span<const double> x)
{
    double s = 0.0;
    for (const double v : x)
        s += v;
    return s / static_cast<double>(x.size());
}

/// Sample variance (divisor n − 1), from the deviations from the mean.
double varianza(std::span<const double> x, double m)
{
    // Callers must pass two or more values: the divisor is 0 for one, and the unsigned subtraction
    // wraps for none.
    double s = 0.0;
    for (const double v : x)
        s += (v - m) * (v - m);
    return s / static_cast<double>(x.size() - 1);
}

/// The two-sided 95 % quantile of Student's t with `gl` degrees of freedom.
double quantileT(double gl)
{
    // 0.975 leaves 2.5 % in each tail.
    return boost::math::quantile(boost::math::students_t(gl), 0.975);
}

/// Two-sided p of Student's t.
double pT(double t, double gl)
{
    // The complement yields the upper tail directly; 1 - cdf would lose the digits of a very small
    // p.
    return 2.0 * boost::math::cdf(boost::math::complement(boost::math::students_t(gl), std::fabs(t)));
}

/// Exact two-sided p of the rank sum of `nb` values among `ranghi` (mid-ranks, doubled so that
/// they are whole numbers) whose doubled sum is `osservato`: the share of the ways of choosing
/// `nb` of them whose sum lies at least as far from the mean as the one observed. The ways are
/// counted exactly in doubles (below 2^53 for the sizes allowed).
double pEsattoSommaRanghi(const std::vector<long>& ranghi, std::size_t nb, long osservato)
{
    const long totale = std::accumulate(ranghi.begin(), ranghi.end(), 0L);
    const auto S = static_cast<std::size_t>(totale);
    // modi[k][s]: the ways of choosing k of the ranks seen so far with doubled sum s.
    std::vector<std::vector<double>> modi(nb + 1, std::vector<double>(S + 1, 0.0));
    // There is one way to choose nothing, and every other count grows from it.
    modi[0][0] = 1.0;
    std::size_t presi = 0;
    long parziale = 0;
    for (const long r : ranghi) {
        ++presi;
        parziale += r;
        const auto rr = static_cast<std::size_t>(r);
        // k runs downwards so that modi[k - 1] still excludes the current rank; upwards, one rank
        // could be chosen twice. Doubled ranks are at least 2, so the unsigned s stops below rr
        // without wrapping.
        for (std::size_t k = std::min(presi, nb); k >= 1; --k)
            for (auto s = static_cast<std::size_t>(parziale); s >= rr; --s)
                modi[k][s] += modi[k - 1][s - rr];
    }
    const long n = static_cast<long>(ranghi.size());
    // For a = {1, 2} and b = {3, 4} the doubled ranks are 2, 4, 6, 8 and b's sum is 14. The mean
    // is 2 · 5 = 10 and the distance 4; of the six possible sums 6, 8, 10, 10, 12, 14 two lie that
    // far out, so p = 2 / 6.
    const long media2 = static_cast<long>(nb) * (n + 1); // mean of the doubled rank sum
    const long distanza = std::labs(osservato - media2);
    double estremi = 0.0, tutti = 0.0;
    for (std::size_t s = 0; s <= S; ++s) {
        const double w = modi[nb][s];
        tutti += w;
        // Doubled ranks keep this comparison in integers, so sums exactly as far out as the
        // observed one are reliably included.
        if (std::labs(static_cast<long>(s) - media2) >= distanza)
            estremi += w;
    }
    return std::min(1.0, estremi / tutti);
}

/// Linear interpolation between the order statistics of sorted `x` at position (n − 1) q.
double quantile(const std::vector<double>& x, double q)
{
    // For {1, 2, 3, 4} and q = 0.25, h is 0.75 and the result 1 + 0.75 · (2 - 1) = 1.75. The cap
    // on the upper index covers a single value and q = 1.
    const double h = static_cast<double>(x.size() - 1) * q;
    const auto basso = static_cast<std::size_t>(std::floor(h));
    const std::size_t alto = std::min(basso + 1, x.size() - 1);
    return x[basso] + (h - static_cast<double>(basso)) * (x[alto] - x[basso]);
}

} // namespace

Descrittive descrittive(std::span<const double> x)
{
    Descrittive d;
    d.n = x.size();
    if (x.empty())
        return d;
    d.media = media(x);
    if (x.size() < 2)
        return d;
    d.sd = std::sqrt(varianza(x, d.media));
    const double mezzo =
        quantileT(static_cast<double>(x.size() - 1)) * d.sd / std::sqrt(static_cast<double>(x.size()));
    d.icBasso = d.media - mezzo;
    d.icAlto = d.media + mezzo;
    return d;
}

TestWelch testWelch(std::span<const double> a, std::span<const double> b)
{
    TestWelch w;
    // The difference needs one value per sample, so it is reported even when the test below is
    // refused.
    if (!a.empty() && !b.empty())
        w.diff = media(b) - media(a);
    if (a.size() < 2 || b.size() < 2) {
        w.motivo = kPochiValori;
        return w;
    }
    const double na = static_cast<double>(a.size()), nb = static_cast<double>(b.size());
    const double qa = varianza(a, media(a)) / na;
    const double qb = varianza(b, media(b)) / nb;
    const double se2 = qa + qb;
    // One constant sample is acceptable as long as the other varies; the degrees of freedom then
    // reduce to those of the varying sample.
    if (!(se2 > 0.0)) {
        w.motivo = kSenzaVariazione;
        return w;
    }
    const double se = std::sqrt(se2);
    w.t = w.diff / se;
    w.gl = se2 * se2 / (qa * qa / (na - 1.0) + qb * qb / (nb - 1.0));
    w.p = pT(w.t, w.gl);
    const double mezzo = quantileT(w.gl) * se;
    w.icBasso = w.diff - mezzo;
    w.icAlto = w.diff + mezzo;
    return w;
}

TestMannWhitney testMannWhitney(std::span<const double> a, std::span<const double> b)
{
    TestMannWhitney r;
    const std::size_t na = a.size(), nb = b.size(), n = na + nb;
    // The method is chosen before the checks, so a result without p still names it.
    r.metodo = na <= MassimoEsattoMannWhitney && nb <= MassimoEsattoMannWhitney ? MetodoMannWhitney::Esatto
                                                                                : MetodoMannWhitney::Normale;
    if (na == 0 || nb == 0) {
        r.motivo = "no values";
        return r;
    }
    // The values in order, b's marked; mid-ranks doubled: a group of ties at positions p..q
    // (from 1) takes p + q.
    std::vector<std::pair<double, bool>> tutti;
    tutti.reserve(n);
    for (const double v : a)
        tutti.emplace_back(v, false);
    for (const double v : b)
        tutti.emplace_back(v, true);
    // Order within a tie is irrelevant, as its members share one rank.
    std::sort(tutti.begin(), tutti.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<long> ranghi(n);
    long sommaB = 0;
    double legami = 0.0; // Σ (t³ − t) over the groups of ties
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i;
        while (j + 1 < n && tutti[j + 1].first == tutti[i].first)
            ++j;
        // i and j count from 0, hence the + 2. In {1, 2, 2, 3} the tie has i = 1, j = 2 and takes
        // 5, a mid-rank of 2.5, and adds 2³ - 2 = 6 to the tie sum.
        const long doppio = static_cast<long>(i + j + 2);
        for (std::size_t k = i; k <= j; ++k) {
            ranghi[k] = doppio;
            if (tutti[k].second)
                sommaB += doppio;
        }
        const double t = static_cast<double>(j - i + 1);
        legami += t * t * t - t;
        i = j + 1;
    }
    const double fb = static_cast<double>(nb), fa = static_cast<double>(na), fn = static_cast<double>(n);
    // Subtracts the smallest rank sum b could have. With b's ranks 3 and 4 this is 7 - 3 = 4, all
    // 2 · 2 pairs won by b.
    r.U = static_cast<double>(sommaB) / 2.0 - fb * (fb + 1.0) / 2.0;
    // A single group of all n values gives exactly n³ - n, which would make the normal variance
    // zero. U is already set and stays valid.
    if (legami == fn * fn * fn - fn) {
        r.motivo = "all values equal";
        return r;
    }
    if (r.metodo == MetodoMannWhitney::Esatto) {
        r.p = pEsattoSommaRanghi(ranghi, nb, sommaB);
        return r;
    }
    const double varianzaU = fa * fb / 12.0 * ((fn + 1.0) - legami / (fn * (fn - 1.0)));
    // The floor at 0 keeps the continuity correction from making z negative when U is within 0.5
    // of its mean.
    const double z = std::max(std::fabs(r.U - fa * fb / 2.0) - 0.5, 0.0) / std::sqrt(varianzaU);
    r.p = std::min(1.0, 2.0 * boost::math::cdf(boost::math::complement(boost::math::normal(), z)));
    return r;
}

EffettoHedges gHedges(std::span<const double> a, std::span<const double> b)
{
    EffettoHedges e;
    if (a.size() < 2 || b.size() < 2) {
        e.motivo = kPochiValori;
        return e;
    }
    const double na = static_cast<double>(a.size()), nb = static_cast<double>(b.size());
    const double ma = media(a), mb = media(b);
    // Each variance is weighted by its degrees of freedom, so the larger sample counts more.
    const double sp =
        std::sqrt(((na - 1.0) * varianza(a, ma) + (nb - 1.0) * varianza(b, mb)) / (na + nb - 2.0));
    if (!(sp > 0.0)) {
        e.motivo = kSenzaVariazione;
        return e;
    }
    // Two values per sample is the minimum, so the correction's denominator is at least 4 · 4 - 9
    // = 7.
    e.g = (1.0 - 3.0 / (4.0 * (na + nb) - 9.0)) * (mb - ma) / sp;
    return e;
}

AnovaWelch anovaWelch(const std::vector<std::span<const double>>& gruppi)
{
    AnovaWelch r;
    const double k = static_cast<double>(gruppi.size());
    if (gruppi.size() < 2) {
        r.motivo = "fewer than two groups";
        return r;
    }
    std::vector<double> pesi, medie, n;
    for (const auto& g : gruppi) {
        // One unusable group refuses the whole analysis, and a zero variance would give an
        // infinite weight.
        if (g.size() < 2) {
            r.motivo = kPochiValori;
            return r;
        }
        const double m = media(g);
        const double v = varianza(g, m);
        if (!(v > 0.0)) {
            r.motivo = "an alternative without variation";
            return r;
        }
        n.push_back(static_cast<double>(g.size()));
        medie.push_back(m);
        pesi.push_back(n.back() / v);
    }
    const double W = std::accumulate(pesi.begin(), pesi.end(), 0.0);
    double mediaPesata = 0.0;
    for (std::size_t i = 0; i < pesi.size(); ++i)
        mediaPesata += pesi[i] * medie[i];
    mediaPesata /= W;
    double A = 0.0, lambda = 0.0;
    for (std::size_t i = 0; i < pesi.size(); ++i) {
        A += pesi[i] * (medie[i] - mediaPesata) * (medie[i] - mediaPesata);
        lambda += (1.0 - pesi[i] / W) * (1.0 - pesi[i] / W) / (n[i] - 1.0);
    }
    A /= k - 1.0;
    // With two groups the second term vanishes, B is 1 and F equals the square of Welch's t.
    const double B = 1.0 + 2.0 * (k - 2.0) / (k * k - 1.0) * lambda;
    r.F = A / B;
    r.gl1 = k - 1.0;
    r.gl2 = (k * k - 1.0) / (3.0 * lambda);
    r.p = boost::math::cdf(boost::math::complement(boost::math::fisher_f(r.gl1, r.gl2), r.F));
    return r;
}

std::vector<double> correzioneHolm(const std::vector<double>& p)
{
    // Sorts indices rather than values so results can return to their original places. NaN entries
    // are left out because they would break the ordering, and they do not count towards the family
    // size m.
    std::vector<std::size_t> ordine;
    for (std::size_t i = 0; i < p.size(); ++i)
        if (!std::isnan(p[i]))
            ordine.push_back(i);
    std::stable_sort(ordine.begin(), ordine.end(), [&](std::size_t x, std::size_t y) { return p[x] < p[y]; });
    std::vector<double> out(p.size(), NonDefinito);
    const double m = static_cast<double>(ordine.size());
    double massimo = 0.0;
    for (std::size_t j = 0; j < ordine.size(); ++j) {
        // Step-down: each adjusted value is at least the one before it.
        massimo = std::max(massimo, std::min(1.0, (m - static_cast<double>(j)) * p[ordine[j]]));
        out[ordine[j]] = massimo;
    }
    return out;
}

ScatolaBaffi scatolaBaffi(std::span<const double> x)
{
    ScatolaBaffi s;
    if (x.empty())
        return s;
    std::vector<double> v(x.begin(), x.end());
    std::sort(v.begin(), v.end());
    s.q1 = quantile(v, 0.25);
    s.mediana = quantile(v, 0.5);
    s.q3 = quantile(v, 0.75);
    s.media = media(v);
    const double iqr = s.q3 - s.q1;
    const double limiteBasso = s.q1 - 1.5 * iqr, limiteAlto = s.q3 + 1.5 * iqr;
    s.baffoBasso = s.q1;
    s.baffoAlto = s.q3;
    for (const double y : v) {
        if (y < limiteBasso || y > limiteAlto) {
            s.esterni.push_back(y);
            continue;
        }
        s.baffoBasso = std::min(s.baffoBasso, y);
        s.baffoAlto = std::max(s.baffoAlto, y);
    }
    return s;
}

} // namespace core
