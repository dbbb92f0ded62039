/*
 * Checks the collision report and the statistics of a series of floats. The report tests fill
 * risultati.acc, call scriviRapporto once and then read the tab-separated lines it left in
 * risultati.console. The last argument of both scriviRapporto and calcolaStatistica is the number
 * of datasets, which divides counts and totals but not means. Expected lines are compared as exact
 * text, so tabs, decimals and the decimal comma all matter.
 */
#include "core/analysis/rapporto.h"
#include "core/model/modello.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace {

// Fixes the decimal comma and the angle limit, on which the expected strings depend. A test may
// still change LimiteAngolo, as long as it does so before scriviRapporto.
struct ModelloConVirgola : core::Modello {
    ModelloConVirgola()
    {
        formato.setDecimalSeparator(',');
        parametri.LimiteAngolo = 15;
    }
};

TEST(Statistica, EnergyLineOfThreeCollisions)
{
    ModelloConVirgola m;
    m.risultati.acc.EnergFR = {100.0f, 200.0f, 600.0f};
    m.risultati.acc.CollFr = 3;
    m.risultati.acc.Coppie = 1000;
    core::scriviRapporto(m.risultati, m.formato, m.parametri.LimiteAngolo, 1.0);
    EXPECT_EQ(m.risultati.console.at(1),
              "Angolo   0\xC2\xB0:\t100,0000\t300,00\t600,00\t70000,000\t264,575\t900,000");
    // FR only: the total line repeats Min, Max and the sum with its own decimals.
    EXPECT_EQ(m.risultati.console.at(2),
              "Totale     :\t100,0000\t300,000\t600,000\t70000,000\t264,575\t900,000");
    EXPECT_EQ(m.risultati.EnergiaMassimaDiCollisioneRilevata, 600.0);
}

// The sample variance divides by n - 1, which is 0 here, so a single value needs its own case to
// give 0 instead of NaN.
TEST(Statistica, SingleElementHasZeroVariance)
{
    const core::Statistica s = core::calcolaStatistica(std::vector<float>{42.5f}, 1.0);
    EXPECT_EQ(s.Min, 42.5f);
    EXPECT_EQ(s.Media, 42.5f);
    EXPECT_EQ(s.Var, 0.0f);
    EXPECT_EQ(s.StDv, 0.0f);
    EXPECT_EQ(s.Totale, 42.5);
}

TEST(Statistica, TotalIsPerDataset)
{
    const core::Statistica s = core::calcolaStatistica(std::vector<float>{1.0f, 2.0f, 3.0f}, 3.0);
    // The sum 6 over 3 datasets gives 2. The mean is 2 for another reason: it divides by the 3
    // values.
    EXPECT_DOUBLE_EQ(s.Totale, 2.0);
    EXPECT_FLOAT_EQ(s.Media, 2.0f);
}

// Floating-point addition is not associative: adding up subtotals of the parts could round
// differently from one running sum over all the values.
TEST(Statistica, PartsGiveTheBitsOfTheirConcatenation)
{
    // Spread-out values, so that the order of the additions shows in the last bits; some parts
    // empty, the first among them.
    std::mt19937 rng(20);
    std::lognormal_distribution<float> valore(8.0f, 3.0f);
    std::vector<float> a(1000), b, c(777);
    for (auto* v : {&a, &c})
        for (float& x : *v)
            x = valore(rng);
    // Both lists of parts below join to a followed by c, since b stays empty; this one vector is
    // therefore the reference for both.
    std::vector<float> tutti = a;
    tutti.insert(tutti.end(), c.begin(), c.end());
    for (const auto& parti :
         {std::vector<std::span<const float>>{b, a, b, c}, std::vector<std::span<const float>>{a, c}}) {
        const core::Statistica unita = core::calcolaStatistica(tutti, 3.0);
        const core::Statistica s = core::calcolaStatistica(parti, 3.0);
        // Comparing bits is stricter than comparing values: it also tells 0 from -0.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(s.Min), std::bit_cast<std::uint32_t>(unita.Min));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(s.Max), std::bit_cast<std::uint32_t>(unita.Max));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(s.Media), std::bit_cast<std::uint32_t>(unita.Media));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(s.Var), std::bit_cast<std::uint32_t>(unita.Var));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(s.Totale), std::bit_cast<std::uint64_t>(unita.Totale));
    }
}

TEST(Rapporto, CombinedRunOfTwoDatasets)
{
    ModelloConVirgola m;
    m.risultati.acc.CollFr = 10;
    m.risultati.acc.Coppie = 1000;
    m.risultati.acc.EnergFR.assign(10, 500.0f);
    core::scriviRapporto(m.risultati, m.formato, m.parametri.LimiteAngolo, 2.0);
    const auto& c = m.risultati.console;
    // The line is found by its text and its neighbours are read relative to it. 10 collisions over
    // 2 datasets are 5, and 5 of 500 pairs are 1,00 %.
    const auto pos = std::find(c.begin(), c.end(), "Collisioni:\t5\t:\t\t%\t1,00");
    // Must stop the test here, because the lines below dereference pos and its neighbours.
    ASSERT_NE(pos, c.end());
    // First the share of the collisions, 5 of 5, then the share of the pairs, 5 of 500.
    EXPECT_EQ(*(pos + 1), "Angolo   0\xC2\xB0:\t5\t:\t100,00\t%\t1,00");
    EXPECT_EQ(*(pos + 2), "Angolo -15\xC2\xB0:\t0\t:\t0,00\t%\t0,00");
    EXPECT_EQ(*(pos + 3), "Angolo +15\xC2\xB0:\t0\t:\t0,00\t%\t0,00");
    EXPECT_EQ(*(pos - 1), "Coppie analizzate: \t\t500");
}

TEST(Rapporto, NoCollisionAtAll)
{
    ModelloConVirgola m;
    m.risultati.acc.Coppie = 1234;
    core::scriviRapporto(m.risultati, m.formato, m.parametri.LimiteAngolo, 1.0);
    // The whole console is compared, so an added, lost or moved line fails. Series without data
    // keep their heading and the blank line after it but have no angle or total lines, and a zero
    // collision count carries no percentages.
    const std::vector<std::string> atteso = {
        "Energia impatto\tMin\tMedia\tMax\tVar\tStDv\tTotale\t[J=kg*m^2/s^2]",
        "",
        "durata distrazion.\tMin\tMedia\tMax\tVar\tStDv\tTotale\t[s]",
        "",
        "Gravita' impatto\tMin\tMedia\tMax\tVar\tStDv\tTotale\t[J/s]",
        "",
        "Diff.Vett.Vel.\tMin\tMedia\tMax\tVar\tStDv\tTotale\t[m/s]",
        "",
        "Energia impatto\tMin\tMedia\tMax\tVar\tStDv\tTotale\t[J]",
        "",
        "Probabilita' [0.0-1.0]\tMin\tMedia\tMax\tVar\tStDv\tTotale\t[incidenti]",
        "",
        "Coppie analizzate: \t\t1234",
        "Collisioni:\t0",
        "",
        "Energia impatto\tMin\tMedia\tMax\tVar\tStDv\tTotale\t[J=kg*m^2/s^2]",
        "",
        "durata distrazion.\tMin\tMedia\tMax\tVar\tStDv\tTotale\t[s]",
        "",
        "Collisioni con ostacoli",
        "Elastici :\t0",
        "Rigidi :\t0",
    };
    EXPECT_EQ(m.risultati.console, atteso);
    EXPECT_EQ(m.risultati.EnergiaMassimaDiCollisioneRilevata, 0.0);
}

TEST(Rapporto, SideLinesNameTheAngleAndTotalsJoinDirections)
{
    ModelloConVirgola m;
    m.parametri.LimiteAngolo = 20;
    m.risultati.acc.EnergSX = {300.0f};
    m.risultati.acc.EnergDX = {100.0f};
    m.risultati.acc.ProbabilitaMorti_SenzaCinture = {0.25f, 0.75f};
    core::scriviRapporto(m.risultati, m.formato, m.parametri.LimiteAngolo, 1.0);
    const auto& c = m.risultati.console;
    // No frontal energies were given, so the angle 0 line is absent and the negative side comes
    // first.
    EXPECT_EQ(c.at(1), "Angolo -20\xC2\xB0:\t300,0000\t300,00\t300,00\t0,000\t0,000\t300,000");
    EXPECT_EQ(c.at(2), "Angolo +20\xC2\xB0:\t100,0000\t100,00\t100,00\t0,000\t0,000\t100,000");
    // SX then DX joined: mean 200, sample variance 20000.
    EXPECT_EQ(c.at(3), "Totale     :\t100,0000\t200,000\t300,000\t20000,000\t141,421\t400,000");
    // Searched for rather than indexed, so the test does not depend on how many lines come before
    // it. Variance: 2 * 0.25^2 / 1 = 0,125.
    EXPECT_NE(std::find(c.begin(), c.end(), "Morti.SenzaCinture\t0,2500\t0,5000\t0,750\t0,125\t0,354\t1,0"),
              c.end());
    // The maximum is taken over the directions: 300 comes from SX, while DX has only 100.
    EXPECT_EQ(m.risultati.EnergiaMassimaDiCollisioneRilevata, 300.0);
}

} // namespace
