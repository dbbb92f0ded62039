// The statistics of the comparison of alternatives, against values worked out independently:
// each expected value says where it comes from (a closed form worked by hand, or a table).

#include "core/analysis/statistiche.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using core::MetodoMannWhitney;

// Student's t with 2 degrees of freedom has closed forms: two-sided p = 1 - |t| / sqrt(2 + t^2)
// and the 0.975 quantile (2u - 1) sqrt(2 / (4u (1 - u))) = 0.95 sqrt(2 / 0.0975) = 4.302652730
// (tables: 4.303).
constexpr double T975_2 = 4.302652729749464;

TEST(Statistiche, DescrittiveMediaDeviazioneIntervallo)
{
    // {1, 3}: mean 2, sd sqrt(2), half-width t(0.975, 1) sd / sqrt(2) = t(0.975, 1); with one
    // degree of freedom t is Cauchy's, quantile tan(0.475 pi) = 12.706204736 (tables: 12.706).
    const std::vector<double> x{1.0, 3.0};
    const core::Descrittive d = core::descrittive(x);
    EXPECT_EQ(d.n, 2u);
    EXPECT_DOUBLE_EQ(d.media, 2.0);
    EXPECT_DOUBLE_EQ(d.sd, std::sqrt(2.0));
    EXPECT_NEAR(d.icBasso, 2.0 - 12.706204736174698, 1e-9);
    EXPECT_NEAR(d.icAlto, 2.0 + 12.706204736174698, 1e-9);

    // One value: the mean only.
    const std::vector<double> uno{5.0};
    const core::Descrittive u = core::descrittive(uno);
    EXPECT_DOUBLE_EQ(u.media, 5.0);
    EXPECT_TRUE(std::isnan(u.sd));
    EXPECT_TRUE(std::isnan(u.icBasso));
}

TEST(Statistiche, WelchConVarianzeUgualiHaDueGradiDiLiberta)
{
    // a = {1, 3}, b = {4, 6}: variances 2 and 2, se^2 = 2/2 + 2/2 = 2, t = 3 / sqrt(2),
    // df = 2^2 / (1/1 + 1/1) = 2; p = 1 - t / sqrt(2 + t^2) = 1 - 3 / sqrt(13) (closed form for
    // 2 degrees of freedom); interval 3 -+ 4.302652730 sqrt(2).
    const std::vector<double> a{1.0, 3.0}, b{4.0, 6.0};
    const core::TestWelch w = core::testWelch(a, b);
    EXPECT_DOUBLE_EQ(w.diff, 3.0);
    EXPECT_NEAR(w.t, 3.0 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(w.gl, 2.0, 1e-12);
    EXPECT_NEAR(w.p, 1.0 - 3.0 / std::sqrt(13.0), 1e-10);
    EXPECT_NEAR(w.icBasso, 3.0 - T975_2 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(w.icAlto, 3.0 + T975_2 * std::sqrt(2.0), 1e-9);
    EXPECT_TRUE(w.motivo.empty());
}

TEST(Statistiche, WelchGradiDiLibertaDiWelchSatterthwaite)
{
    // a = {1..5}: var 2.5; b = {2, 4, .., 10}: var 10. se^2 = 0.5 + 2 = 2.5, t = 3 / sqrt(2.5),
    // df = 2.5^2 / (0.5^2 / 4 + 2^2 / 4) = 6.25 / 1.0625 = 100 / 17 (by hand). With about 5.9
    // degrees of freedom and t = 1.897 the tables put the two-sided p between 0.10 and 0.20.
    const std::vector<double> a{1, 2, 3, 4, 5}, b{2, 4, 6, 8, 10};
    const core::TestWelch w = core::testWelch(a, b);
    EXPECT_NEAR(w.t, 3.0 / std::sqrt(2.5), 1e-12);
    EXPECT_NEAR(w.gl, 100.0 / 17.0, 1e-12);
    EXPECT_GT(w.p, 0.10);
    EXPECT_LT(w.p, 0.20);
}

TEST(Statistiche, WelchSenzaDatiSufficienti)
{
    const std::vector<double> uno{1.0}, due{2.0, 4.0}, costante{3.0, 3.0};
    const core::TestWelch pochi = core::testWelch(uno, due);
    EXPECT_DOUBLE_EQ(pochi.diff, 2.0); // the means are still there
    EXPECT_TRUE(std::isnan(pochi.p));
    EXPECT_FALSE(pochi.motivo.empty());
    const core::TestWelch fermi = core::testWelch(costante, costante);
    EXPECT_DOUBLE_EQ(fermi.diff, 0.0);
    EXPECT_TRUE(std::isnan(fermi.p));
    EXPECT_FALSE(fermi.motivo.empty());
}

TEST(Statistiche, MannWhitneyEsatto)
{
    struct Caso {
        std::vector<double> a, b;
        double U, p;
        const char* fonte;
    };
    const Caso casi[] = {
        // Complete separation of 3 and 3: only 2 of the C(6,3) = 20 splits are as extreme.
        {{1, 2, 3}, {4, 5, 6}, 9.0, 0.1, "2 / 20"},
        {{4, 5, 6}, {1, 2, 3}, 0.0, 0.1, "2 / 20, b the smaller"},
        // Ties: mid-ranks 1, 2.5, 2.5, 4; b = {2, 3} has rank sum 6.5, U = 6.5 - 3 = 3.5. Of the six
        // pairs of ranks, the sums 3.5, 3.5, 6.5, 6.5 lie 1.5 or more from the mean 5: p = 4 / 6.
        {{1, 2}, {2, 3}, 3.5, 4.0 / 6.0, "enumerated by hand"},
        // Rank sums of b = {2, 4} among {1, 2, 3, 4}: 3,4,5,5,6,7 over the six pairs, mean 5;
        // observed 6 (U = 3): |s - 5| >= 1 for 4 of 6.
        {{1, 3}, {2, 4}, 3.0, 4.0 / 6.0, "enumerated by hand"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.fonte);
        const core::TestMannWhitney r = core::testMannWhitney(c.a, c.b);
        EXPECT_EQ(r.metodo, MetodoMannWhitney::Esatto);
        EXPECT_DOUBLE_EQ(r.U, c.U);
        EXPECT_NEAR(r.p, c.p, 1e-12);
    }
}

TEST(Statistiche, MannWhitneyApprossimazioneNormale)
{
    // 21 and 21 values, completely separated: U = 441, mean 220.5, variance 21 * 21 / 12 * 43
    // = 1580.25 (no ties), z = (220.5 - 0.5) / sqrt(1580.25); p = erfc(z / sqrt(2)), worked here
    // with the C library's erfc rather than the normal distribution the code uses.
    std::vector<double> a, b;
    for (int i = 1; i <= 21; ++i) {
        a.push_back(i);
        b.push_back(i + 21);
    }
    const core::TestMannWhitney r = core::testMannWhitney(a, b);
    EXPECT_EQ(r.metodo, MetodoMannWhitney::Normale);
    EXPECT_DOUBLE_EQ(r.U, 441.0);
    const double z = 220.0 / std::sqrt(1580.25);
    EXPECT_NEAR(r.p / std::erfc(z / std::sqrt(2.0)), 1.0, 1e-9);

    // All values equal: no test.
    const std::vector<double> uguali(3, 7.0);
    const core::TestMannWhitney nulla = core::testMannWhitney(uguali, uguali);
    EXPECT_TRUE(std::isnan(nulla.p));
    EXPECT_FALSE(nulla.motivo.empty());
}

TEST(Statistiche, HedgesConCorrezione)
{
    // a = {1, 3}, b = {4, 6}: pooled sd sqrt((2 + 2) / 2) = sqrt(2), d = 3 / sqrt(2),
    // J = 1 - 3 / (4 * 4 - 9) = 4 / 7 (by hand).
    const std::vector<double> a{1.0, 3.0}, b{4.0, 6.0};
    EXPECT_NEAR(core::gHedges(a, b).g, 4.0 / 7.0 * 3.0 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(core::gHedges(b, a).g, -4.0 / 7.0 * 3.0 / std::sqrt(2.0), 1e-12);
    const std::vector<double> costante{2.0, 2.0};
    EXPECT_TRUE(std::isnan(core::gHedges(costante, costante).g));
}

TEST(Statistiche, AnovaDiWelch)
{
    // {1,2,3}, {3,4,5}, {5,6,7}: variances 1, weights 3, weighted mean 4; numerator
    // 3 (4 + 0 + 4) / 2 = 12; Lambda = 3 (2/3)^2 / 2 = 2/3; denominator 1 + 2 / 8 * 2/3 = 7/6;
    // F = 72/7, df 2 and 8 / (3 * 2/3) = 4. F with 2 numerator degrees of freedom has the
    // survival (1 + 2F / df2)^(-df2 / 2) = (43/7)^-2 = 49 / 1849 (by hand).
    const std::vector<double> g1{1, 2, 3}, g2{3, 4, 5}, g3{5, 6, 7};
    const core::AnovaWelch r = core::anovaWelch({g1, g2, g3});
    EXPECT_NEAR(r.F, 72.0 / 7.0, 1e-12);
    EXPECT_NEAR(r.gl1, 2.0, 1e-12);
    EXPECT_NEAR(r.gl2, 4.0, 1e-12);
    EXPECT_NEAR(r.p, 49.0 / 1849.0, 1e-10);

    const std::vector<double> uno{1.0};
    EXPECT_TRUE(std::isnan(core::anovaWelch({g1, uno}).p));
}

TEST(Statistiche, CorrezioneDiHolm)
{
    const double N = core::NonDefinito;
    struct Caso {
        std::vector<double> p, attesi;
    };
    const Caso casi[] = {
        // Sorted 0.01, 0.03, 0.04 times 3, 2, 1: 0.03, 0.06, 0.04 -> step-down maximum 0.06.
        {{0.01, 0.04, 0.03}, {0.03, 0.06, 0.06}},
        // A missing p takes no part: two tests, 0.02 * 2 and 0.5.
        {{N, 0.02, 0.5}, {N, 0.04, 0.5}},
        // Capped at 1.
        {{0.6, 0.7}, {1.0, 1.0}},
    };
    for (const Caso& c : casi) {
        const std::vector<double> h = core::correzioneHolm(c.p);
        ASSERT_EQ(h.size(), c.attesi.size());
        for (std::size_t i = 0; i < h.size(); ++i) {
            if (std::isnan(c.attesi[i]))
                EXPECT_TRUE(std::isnan(h[i]));
            else
                EXPECT_NEAR(h[i], c.attesi[i], 1e-15);
        }
    }
}

TEST(Statistiche, ScatolaBaffiConValoreEsterno)
{
    // {1, 2, 3, 4, 100}: quartiles at positions 1, 2, 3 -> 2, 3, 4; fences 2 - 3 and 4 + 3, so 100
    // lies beyond and the upper whisker stops at 4.
    const std::vector<double> x{100, 3, 1, 4, 2};
    const core::ScatolaBaffi s = core::scatolaBaffi(x);
    EXPECT_DOUBLE_EQ(s.q1, 2.0);
    EXPECT_DOUBLE_EQ(s.mediana, 3.0);
    EXPECT_DOUBLE_EQ(s.q3, 4.0);
    EXPECT_DOUBLE_EQ(s.baffoBasso, 1.0);
    EXPECT_DOUBLE_EQ(s.baffoAlto, 4.0);
    EXPECT_DOUBLE_EQ(s.media, 22.0);
    EXPECT_EQ(s.esterni, std::vector<double>{100.0});
    // Interpolated quartiles: {1, 2, 3, 4} at positions 0.75, 1.5, 2.25.
    const core::ScatolaBaffi q = core::scatolaBaffi(std::vector<double>{4, 1, 3, 2});
    EXPECT_DOUBLE_EQ(q.q1, 1.75);
    EXPECT_DOUBLE_EQ(q.mediana, 2.5);
    EXPECT_DOUBLE_EQ(q.q3, 3.25);
}

} // namespace
