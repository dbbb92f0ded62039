/*
 * Checks the colour scale for energies, in which nine thresholds separate ten coloured bands.
 * ColoreDaScala turns an energy into the colour of its band, or into ColoreNeutroScala when no
 * band fits or the lists do not match. Thresholds are also handled as grid texts:
 * CaricaValoriAttuali, SoglieStandard and SoglieUniformi produce them, and ImpostaSoglie reads
 * texts back into numbers row by row.
 */
#include "core/analysis/scalalegenda.h"

#include "core/model/modello.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

std::vector<double> energieStandard()
{
    return {core::ScalaEnergieStandard.begin(), core::ScalaEnergieStandard.end()};
}

std::vector<std::uint32_t> coloriStandard()
{
    return {core::ScalaColoriStandard.begin(), core::ScalaColoriStandard.end()};
}

TEST(ScalaLegenda, DefaultsGoIntoTheModel)
{
    core::Modello m;
    m.legenda = core::scalaPredefinita();
    EXPECT_EQ(m.legenda.ScalaEnergie,
              (std::vector<double>{2100, 4000, 10000, 20000, 40000, 70000, 100000, 250000, 500000}));
    // One colour more than the thresholds: the ranges below the first and from the last upwards
    // each need their own.
    EXPECT_EQ(m.legenda.ScalaColori,
              (std::vector<std::uint32_t>{0xFF006400, 0xFF008000, 0xFF90EE90, 0xFF9ACD32, 0xFFFFFF00,
                                          0xFFFFD700, 0xFFFFA500, 0xFFFF8C00, 0xFFFF0000, 0xFF8B0000}));
}

TEST(ScalaLegenda, ColourBandsOfTheStandardScale)
{
    // A threshold belongs to the band above it: 2099 is in band 0, 2100 in band 1. The end bands
    // are open, so -5 and 1e12 still get a colour.
    struct Case {
        double energia;
        int banda;
    } cases[] = {
        {-5.0, 0},   {0.0, 0},    {2099.0, 0}, {2100.0, 1},   {3999.999, 1}, {4000.0, 2},
        {5000.0, 2}, {250000, 8}, {499999, 8}, {500000.0, 9}, {600000, 9},   {1e12, 9},
    };
    const auto S = energieStandard();
    const auto C = coloriStandard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.energia);
        EXPECT_EQ(core::ColoreDaScala(c.energia, S, C), C[c.banda]);
    }
}

TEST(ScalaLegenda, ScaleOutOfOrder)
{
    // Band 0 and band 9 are tested first, then the lowest band whose range holds the energy.
    const auto C = coloriStandard();
    // For 150, band 1 is [100, 50) and can hold nothing, so band 2, [50, 300), takes it.
    const std::vector<double> S{100, 50, 300, 400, 500, 600, 700, 800, 900};
    // Here 150 is both below S[0] and at or above S[8]; the expected band 0 shows that the lower
    // test comes first.
    const std::vector<double> discendente{900, 800, 700, 600, 500, 400, 300, 200, 100};
    struct Case {
        const std::vector<double>* scala;
        double energia;
        int banda;
    } cases[] = {
        {&S, 99.0, 0},
        {&S, 75.0, 0}, // inside [S[1], S[2]) too, but below S[0] wins
        {&S, 150.0, 2},
        {&S, 350.0, 3},
        {&S, 950.0, 9},
        {&discendente, 150.0, 0}, // below S[0] = 900
        {&discendente, 950.0, 9}, // at or above S[8] = 100
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.energia);
        EXPECT_EQ(core::ColoreDaScala(c.energia, *c.scala, C), C[c.banda]);
    }
}

TEST(ScalaLegenda, NoBandGivesTheGrey)
{
    // With real numbers some band always holds the energy; only a NaN falls through.
    const auto C = coloriStandard();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Every ordered comparison with NaN is false, so neither the end bands nor the inner ones
    // accept it.
    EXPECT_EQ(core::ColoreDaScala(nan, energieStandard(), C), core::ColoreNeutroScala);
    // 500 is neither below 100 nor at or above 900, and each inner band has at least one NaN
    // bound.
    const std::vector<double> buchi{100, nan, nan, nan, nan, nan, nan, nan, 900};
    EXPECT_EQ(core::ColoreDaScala(500.0, buchi, C), core::ColoreNeutroScala);
}

TEST(ScalaLegenda, MismatchedListsGiveTheGrey)
{
    EXPECT_EQ(core::ColoreDaScala(5000.0, {}, coloriStandard()), core::ColoreNeutroScala);
    // 5000 falls in band 2, which a list of one colour does not have; the sizes must be checked
    // before indexing.
    EXPECT_EQ(core::ColoreDaScala(5000.0, energieStandard(), {0xFF000000}), core::ColoreNeutroScala);
}

TEST(ScalaLegenda, GridTextsOfTheScale)
{
    core::NumberFormat virgola;
    virgola.setDecimalSeparator(',');
    // Texts take the separator of the given format, without grouping of thousands or trailing
    // zeros.
    EXPECT_EQ(core::CaricaValoriAttuali({2100, 1234.5, 0.25}, virgola),
              (std::vector<std::string>{"2100", "1234,5", "0,25"}));
    EXPECT_EQ(core::SoglieStandard(), (std::vector<std::string>{"2100", "4000", "10000", "20000", "40000",
                                                                "70000", "100000", "250000", "500000"}));
}

TEST(ScalaLegenda, UniformThresholds)
{
    // The cells are the multiples 1 to 9 of one whole step: for 455 the step is 39 and the last
    // cell 9 * 39 = 351.
    struct Case {
        double M;
        std::vector<std::string> celle;
    } cases[] = {
        {950.0, {"50", "100", "150", "200", "250", "300", "350", "400", "450"}},
        {455.0, {"39", "78", "117", "156", "195", "234", "273", "312", "351"}},
        {5.0, {"0", "0", "0", "0", "0", "0", "0", "0", "0"}},
        {0.5, {"-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8", "-9"}},
        {1.0, {"-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8", "-9"}},
        {60.0, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}}, // (60-100)/9 < 0, (60-50)/9 = 1.1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.M);
        const auto esito = core::SoglieUniformi(c.M);
        EXPECT_EQ(esito.celle, c.celle);
        EXPECT_TRUE(esito.messaggio.empty());
    }
}

TEST(ScalaLegenda, UniformThresholdsNeedAnAnalysis)
{
    // Zero itself already counts as no analysis, whereas 0.5 in the test above still fills the
    // cells. The caller tells the two outcomes apart by the empty cells and the message.
    for (double M : {0.0, -3.0}) {
        SCOPED_TRACE(M);
        const auto esito = core::SoglieUniformi(M);
        EXPECT_TRUE(esito.celle.empty());
        EXPECT_EQ(esito.messaggio,
                  "Devi completare almeno una analisi\r\nYou must complete at least one analysis");
    }
}

TEST(ScalaLegenda, SetThresholdsStoresEveryRow)
{
    core::NumberFormat virgola;
    virgola.setDecimalSeparator(',');
    // The decimal comma follows the format passed in, and blanks around a number are accepted, as
    // in the third cell. The result carries the new scale; -1 as rigaErrata means that no row
    // failed.
    const auto esito =
        core::ImpostaSoglie(energieStandard(), {"1", "2,5", " 3 ", "4", "5", "6", "7", "8", "9"}, virgola);
    EXPECT_TRUE(esito.completo);
    EXPECT_EQ(esito.rigaErrata, -1);
    EXPECT_TRUE(esito.errore.empty());
    EXPECT_EQ(esito.ScalaEnergie, (std::vector<double>{1, 2.5, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(ScalaLegenda, SetThresholdsStopsAtTheFirstBadRow)
{
    core::NumberFormat virgola;
    virgola.setDecimalSeparator(',');
    const auto esito =
        core::ImpostaSoglie(energieStandard(), {"1", "2", "3", "abc", "5", "x", "7", "8", "9"}, virgola);
    EXPECT_FALSE(esito.completo);
    // Rows count from 0, so 3 is the fourth cell; the later bad cell, x, is not the one reported.
    EXPECT_EQ(esito.rigaErrata, 3);
    EXPECT_NE(esito.errore.find("'abc'"), std::string::npos);
    // The rows before the bad one keep their new values, and from it onwards the old thresholds
    // stay, even where the text was a valid number, such as 5. The list therefore mixes both
    // scales, and completo must be looked at before using it as a full set.
    EXPECT_EQ(esito.ScalaEnergie,
              (std::vector<double>{1, 2, 3, 20000, 40000, 70000, 100000, 250000, 500000}));
}

} // namespace
