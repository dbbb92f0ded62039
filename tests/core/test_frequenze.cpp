/*
 * Checks how an occurrence table travels from text to pictures: lines become energies and counts,
 * thresholds sort these into classes with percentages, and the percentages become the bands of a
 * pyramid. The thinning of chart points is checked beside that path. Most tests run a list of
 * hand-worked cases. Two also compare the result with an independent computation: the set of
 * occupied pixels, and a slow stepped search for the band edges. The tests share no state, so
 * their order does not matter.
 */
#include "core/analysis/frequenze.h"

#include "core/support/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>

#include "supporto/formato.h"

namespace {

TEST(Frequenze, ReadsValuesCountsAndExtremes)
{
    // The first line is skipped as a header and fields after the second are dropped. With the
    // comma as decimal separator "2000,5" becomes 2000.5.
    const auto d = core::leggiFrequenze(
        {"Energia\tOccorrenze", "1000\t3", "2000,5\t40000000000\tignored", "", "-500\t1"}, virgola());
    EXPECT_EQ(d.VettoreEnergia, (std::vector<double>{1000, 2000.5, 0, -500}));
    // A count beyond 32 bits is read whole; a blank line is an entry of value and count 0.
    EXPECT_EQ(d.VettoreFrequenza, (std::vector<std::int64_t>{3, 40000000000, 0, 1}));
    EXPECT_EQ(d.Min, -500.0);
    EXPECT_EQ(d.Max, 2000.5);

    // With no data rows the extremes stay at their starting values, so Min > Max marks a table
    // without entries.
    const auto vuota = core::leggiFrequenze({"Energia\tOccorrenze"}, virgola());
    EXPECT_TRUE(vuota.VettoreEnergia.empty());
    EXPECT_EQ(vuota.Min, 1e9);
    EXPECT_EQ(vuota.Max, -1e9);
}

TEST(Frequenze, ALineThatDoesNotConvertNamesLineAndField)
{
    struct Caso {
        std::vector<std::string> righe;
        long riga;
        const char* testo;
    } casi[] = {
        {{"h", "1\t2", "1.5\t3"}, 3, "field 1 (the value) \"1.5\" is not a number"},
        {{"h", "1\t2", "4\t2,5"}, 3, "field 2 (the count) \"2,5\" is not an integer"},
        {{"h", "7"}, 2, "field 2 (the count) is missing"},
        {{"h", "1\t"}, 2, "field 2 (the count) \"\" is not an integer"},
        {{}, 0, "the file is empty: an occurrence table starts with a header line"},
        // Counts whose hundredfold or sum would overflow 64 bits in the classes.
        {{"h", "1\t1200000000000099925"},
         2,
         "field 2 (the count) \"1200000000000099925\" takes the counts of the table beyond 1E15"},
        {{"h", "1\t600000000000000", "2\t-600000000000000"},
         3,
         "field 2 (the count) \"-600000000000000\" takes the counts of the table beyond 1E15"},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.testo);
        // The error is caught by hand because its file, line and message are all compared. The
        // message must match to the letter, so rewording it in the reader means changing the table
        // above.
        try {
            core::leggiFrequenze(caso.righe, virgola(), "t.txt");
            ADD_FAILURE() << "no error";
        } catch (const core::Error& e) {
            EXPECT_EQ(e.file(), "t.txt");
            EXPECT_EQ(e.line(), caso.riga);
            EXPECT_EQ(e.message(), caso.testo);
        }
    }
}

TEST(Frequenze, ClassesCountsAndPercentages)
{
    struct Caso {
        const char* nome;
        std::vector<double> valori;
        std::vector<std::int64_t> conteggi;
        // R thresholds give R classes: each but the last ends at its own threshold, and the last
        // takes what lies above the last threshold. In the first case 2501 and 10000 fall in class
        // 1, 50001 in class 3, and 500001 with 900000 (counted twice) in class 5, giving 3 of 8,
        // or 37.5 %.
        std::vector<double> soglie;
        std::vector<std::int64_t> classi;
        // Percentages are taken of the classified counts, not of the whole table: in the gap case
        // 25 is left out, so the shares are 1/3 and 2/3 and not 1/4 and 2/4. A total of zero gives
        // 0 instead of a division by zero.
        std::vector<double> percentuali;
    } casi[] = {
        // A value equal to a threshold falls in that threshold's class.
        {"default thresholds",
         {2500, 2501, 10000, 50001, 500000, 500001, 900000},
         {1, 1, 1, 1, 1, 1, 2},
         {2500, 10000, 50000, 100000, 500000, 500000},
         {1, 2, 0, 1, 1, 3},
         {12.5, 25, 0, 12.5, 12.5, 37.5}},
        {"one row takes everything", {-5, 10, 100}, {1, 2, 1}, {10}, {4}, {100}},
        {"an empty class and one holding everything",
         {1, 5, 10},
         {3, 3, 4},
         {10, 20, 30, 30},
         {10, 0, 0, 0},
         {100, 0, 0, 0}},
        // Values in (T[R-2], T[R-1]] belong to no class.
        {"gap before the last threshold",
         {15, 25, 35},
         {1, 1, 2},
         {10, 20, 30},
         {0, 1, 2},
         {0, 100.0 / 3, 200.0 / 3}},
        // 30 000 000 × 100 does not fit in 32 bits.
        {"large counts", {1, 2}, {30000000, 10000000}, {1, 1}, {30000000, 10000000}, {75, 25}},
        {"no occurrence", {1, 2}, {0, 0}, {1, 1}, {0, 0}, {0, 0}},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        core::DatiFrequenze d;
        // Only the two vectors are filled in, so the classification has to work without Min and
        // Max.
        d.VettoreEnergia = caso.valori;
        d.VettoreFrequenza = caso.conteggi;
        const auto c = core::classificaFrequenze(d, caso.soglie);
        EXPECT_EQ(c.conteggi, caso.classi);
        ASSERT_EQ(c.percentuali.size(), caso.percentuali.size());
        for (std::size_t r = 0; r < c.percentuali.size(); ++r)
            EXPECT_DOUBLE_EQ(c.percentuali[r], caso.percentuali[r]) << r;
    }
}

TEST(Frequenze, UniformAndDefaultThresholds)
{
    // The step is 600 / 6 = 100, and the last threshold repeats the one before it. That closes the
    // gap in which values would belong to no class.
    EXPECT_EQ(core::soglieUniformi(600, 6), (std::vector<double>{100, 200, 300, 400, 500, 500}));
    EXPECT_EQ(core::soglieUniformi(10, 2), (std::vector<double>{5, 5}));
    // A single row has no threshold before the last to repeat, and the answer is an empty list.
    EXPECT_TRUE(core::soglieUniformi(600, 1).empty());
    EXPECT_EQ(core::soglieBase(),
              (std::vector<std::string>{"2500", "10000", "50000", "100000", "500000", "500000"}));
    // Blanks around a number are accepted, but an empty text is an error and not a zero.
    EXPECT_EQ(core::leggiSoglie({"2,5", " 7 "}, virgola()), (std::vector<double>{2.5, 7}));
    EXPECT_THROW(core::leggiSoglie({"1", ""}, virgola()), core::Error);
    // An empty last cell still leaves its tab, so each row keeps three columns.
    EXPECT_EQ(core::righeTabellaSoglie({{"3", "75,000", "10"}, {"1", "25,000", ""}}),
              (std::vector<std::string>{"Frequenza\t%Frequenza\tSoglie", "3\t75,000\t10", "1\t25,000\t"}));
}

TEST(Frequenze, ChartPointsKeepFirstLastAndEveryRowOfEachColumnRun)
{
    // A 10 × 10 plot of [0, 10] × [0, 10]: one unit per pixel.
    struct Caso {
        const char* nome;
        std::vector<double> x;
        std::vector<std::int64_t> y;
        // Indices of the points to keep. In the second case all six points share column 3: 0 and 5
        // are the ends of the run, 1 and 2 bring rows 5 and 3, while 3 and 4 repeat rows already
        // held. When a column is visited twice, each visit is a run of its own and keeps its own
        // ends.
        std::vector<std::size_t> scelti;
    } casi[] = {
        {"one pixel", {1.1, 1.2, 1.3, 1.4}, {2, 2, 2, 2}, {0, 3}},
        {"rows of one column", {3.0, 3.1, 3.2, 3.3, 3.4, 3.5}, {1, 5, 3, 5, 1, 1}, {0, 1, 2, 5}},
        {"file order, not sorted", {9, 1, 9, 1}, {1, 1, 1, 1}, {0, 1, 2, 3}},
        {"a column visited twice", {2.1, 2.2, 7, 2.3, 2.4}, {4, 4, 4, 4, 4}, {0, 1, 2, 3, 4}},
        {"one point", {5}, {5}, {0}},
        {"none", {}, {}, {}},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(core::puntiVisibili(caso.x, caso.y, 0, 10, 0, 10, 10, 10), caso.scelti);
    }

    // On a long random table every pixel with a point keeps one, and every column run keeps its
    // first and last point and its whole span of rows.
    std::mt19937 rng(7);
    std::vector<double> x;
    std::vector<std::int64_t> y;
    double v = 0;
    for (int i = 0; i < 50000; ++i) {
        v += std::uniform_real_distribution<double>(0, 0.5)(rng);
        x.push_back(i % 1000 == 999 ? v / 2 : v); // now and then a step back
        // One point in ten or so is a peak at 40 and the others cycle through 1, 2 and 3, so a
        // column run holds many points but at most four different rows.
        y.push_back(std::uniform_int_distribution<int>(0, 9)(rng) == 0 ? 40 : 1 + i % 3);
    }
    const int W = 300, H = 200;
    const double xmax = v, ymax = 40;
    const auto scelti = core::puntiVisibili(x, y, 0, xmax, 0, ymax, W, H);
    // Without this bound a function that kept every point would pass all the checks below.
    ASSERT_LT(scelti.size(), x.size() / 5);
    ASSERT_TRUE(std::is_sorted(scelti.begin(), scelti.end()));
    // Maps a point to its pixel by truncation. A value equal to the maximum lands on W or H
    // itself, so columns run from 0 to W inclusive.
    auto pixel = [&](std::size_t i) {
        return std::pair<int, int>(std::min(static_cast<int>(x[i] * W / xmax), W),
                                   std::min(static_cast<int>(static_cast<double>(y[i]) * H / ymax), H));
    };
    std::set<std::pair<int, int>> tutti, tenuti;
    for (std::size_t i = 0; i < x.size(); ++i)
        tutti.insert(pixel(i));
    const std::set<std::size_t> insieme(scelti.begin(), scelti.end());
    for (const std::size_t i : scelti)
        tenuti.insert(pixel(i));
    EXPECT_EQ(tenuti, tutti);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const bool inizio = i == 0 || pixel(i).first != pixel(i - 1).first;
        const bool fine = i + 1 == x.size() || pixel(i).first != pixel(i + 1).first;
        if (inizio || fine) {
            ASSERT_TRUE(insieme.count(i)) << i;
        }
    }
}

/// The band edges found by stepping the top edge up 1e-4 pixel at a time until the band's area is
/// within 0.1 of its target, as the viewer once searched them (bounded here to keep tests short).
std::vector<core::BandaPiramide> bandeCercate(double W, double H, const std::vector<double>& p)
{
    // Area of the triangle left inside a margin of 20 pixels on every side: for 494 × 529 it is
    // 454 / 2 × 489 = 111003.
    const double A = (W - 40) / 2 * (H - 40);
    // Horizontal shift of each side per pixel of y. As y grows downwards, dl is negative and dr
    // positive, so moving up from the base brings both sides towards the middle.
    const double dl = (W / 2 - 20) / (20 - (H - 20));
    const double dr = ((W - 20) - W / 2) / ((H - 20) - 20);
    std::vector<core::BandaPiramide> bande;
    double f = 20, h = W - 20, g = H - 20;
    for (std::size_t r = 0; r + 1 < p.size(); ++r) {
        const double a = A * p[r] * 0.01;
        double o = g, l = f, m = h;
        for (long n = 1; n <= 10'000'000; ++n) {
            o -= 1e-4;
            l = 20 + dl * (o - (H - 20));
            m = (W - 20) + dr * (o - (H - 20));
            // Trapezoid area: the mean of the bottom and top widths times the height. In the
            // windows used here one step adds less than 0.05, so the search cannot jump over the
            // 0.2 wide target range.
            const double t = ((h - f) + (m - l)) * 0.5 * (g - o);
            if (a - 0.1 <= t && t <= a + 0.1)
                break;
        }
        bande.push_back({f, h, g, l, m, o});
        f = l, h = m, g = o;
    }
    // The last band takes whatever remains up to the apex, without looking at its percentage.
    bande.push_back({f, h, g, W / 2, W / 2, 20});
    return bande;
}

TEST(Frequenze, PyramidEdgesSolvedFromTheAreasMatchTheSteppedSearch)
{
    struct Caso {
        const char* nome;
        double W, H;
        std::vector<double> percentuali;
    } casi[] = {
        {"six classes", 494, 529, {19.618, 23.590, 21.953, 11.067, 22.256, 1.516}},
        {"equal classes", 494, 529, {100.0 / 6, 100.0 / 6, 100.0 / 6, 100.0 / 6, 100.0 / 6, 100.0 / 6}},
        {"an empty class", 300, 200, {0, 40, 0, 60}},
        {"a small window", 120, 90, {70, 20, 10}},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        const auto risolte = core::bandePiramide(caso.W, caso.H, caso.percentuali);
        const auto cercate = bandeCercate(caso.W, caso.H, caso.percentuali);
        ASSERT_EQ(risolte.size(), cercate.size());
        for (std::size_t r = 0; r < risolte.size(); ++r) {
            SCOPED_TRACE(r);
            // The search stops within 0.1 pixel² of the area, so a little below the solved edge.
            EXPECT_NEAR(risolte[r].yAlto, cercate[r].yAlto, 0.01);
            EXPECT_NEAR(risolte[r].sinistraAlto, cercate[r].sinistraAlto, 0.01);
            EXPECT_NEAR(risolte[r].destraAlto, cercate[r].destraAlto, 0.01);
        }
    }
}

TEST(Frequenze, PyramidBandsStayInsideTheTriangle)
{
    // An empty class on a base wider than 1000 pixels, a class holding everything, and
    // percentages adding up to more than 100: every band ends inside the picture.
    const std::vector<std::vector<double>> casi = {{0, 50, 50}, {100, 0, 0}, {80, 80, 10}};
    for (const auto& p : casi) {
        const auto bande = core::bandePiramide(2000, 600, p);
        ASSERT_EQ(bande.size(), p.size());
        for (const auto& b : bande) {
            EXPECT_GE(b.yAlto, 20.0);
            EXPECT_LE(b.yAlto, b.yBasso);
            // The sides meet at the apex, where rounding may let them cross by a hair.
            EXPECT_LE(b.sinistraAlto, b.destraAlto + 1e-9);
        }
        EXPECT_EQ(bande.back().yAlto, 20.0);
    }
    // 580 is the base line, 600 - 20: a class of 0 % must not rise from it at all.
    EXPECT_EQ(core::bandePiramide(2000, 600, {0, 50, 50})[0].yAlto, 580.0); // an empty class is flat
    EXPECT_NEAR(core::bandePiramide(2000, 600, {100, 0, 0})[0].yAlto, 20.0, 1e-6);
    // A width of 40 is used up by the two margins, leaving no triangle and therefore no bands.
    EXPECT_TRUE(core::bandePiramide(40, 600, {50, 50}).empty());
    EXPECT_TRUE(core::bandePiramide(400, 600, {}).empty());
}

} // namespace
