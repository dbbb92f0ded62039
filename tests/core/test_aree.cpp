// The dangerous-area grids: shape, placement at cell borders, the placement fault, normalisation,
// provisional grids, both engines, and a combined run.

#include "core/analysis/analisi.h"
#include "core/analysis/aree.h"
#include "core/analysis/esecuzioni.h"
#include "core/io/caricaostacoli.h"
#include "core/model/modello.h"
#include "core/support/error.h"
#include "scenari.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "supporto/cartella.h"

namespace {

using core::GriglieAree;
using core::TPointF;

/// The cell a scan of the bounds finds along one axis: the first i in 0..`ultimo` whose two
/// bounds, computed in double precision and rounded to single precision, hold `c`; -1 if none.
int cellaScandita(float c, double L, int ultimo)
{
    // Both bounds are rounded to single precision before the comparison, and the interval is half
    // open: with side 5, 9.999 is in cell 1 and 10.0 in cell 2. NaN fails both comparisons and
    // ends as -1, while -0.0 compares equal to 0 and lands in cell 0.
    for (int i = 0; i <= ultimo; ++i)
        if (static_cast<float>(L * i) <= c && c < static_cast<float>(L * (i + 1)))
            return i;
    return -1;
}

/// Where a placement landed: the one cell of layer `strato` whose count is not zero.
std::pair<int, int> cellaOccupata(const GriglieAree& g, int strato)
{
    // The pair (-1, -1) doubles as the answer for a point that was not placed and as the marker
    // that lets the loop notice a second occupied cell. The scan goes on after a hit for that
    // reason.
    std::pair<int, int> trovata{-1, -1};
    for (std::size_t iy = 0; iy < g.righe(); ++iy)
        for (std::size_t ix = 0; ix < g.colonne(); ++ix)
            if (g.NumeroCollisioni[g.indice(iy, ix, strato)] != 0) {
                EXPECT_EQ(trovata.first, -1) << "placed in more than one cell";
                trovata = {static_cast<int>(iy), static_cast<int>(ix)};
            }
    return trovata;
}

GriglieAree griglie(double X, double Y, double L)
{
    GriglieAree g;
    core::DimensionaGriglie(g, X, Y, L);
    return g;
}

TEST(GriglieAree, ShapeFromTheWorkingAreaAndTheCellSide)
{
    // 100 / 5 = 20, plus one gives 21 for X; 40 / 5 = 8, plus one gives 9 for Y. These are the
    // highest cell indices, not sizes, so there are 22 columns and 10 rows, each cell holding four
    // layers.
    const GriglieAree g = griglie(100.0, 40.0, 5.0);
    EXPECT_EQ(g.NumFiliX, 21);
    EXPECT_EQ(g.NumFiliY, 9);
    EXPECT_EQ(g.righe(), 10u);
    EXPECT_EQ(g.colonne(), 22u);
    for (const auto* v :
         {&g.AreeCollisioni, &g.AreeEnergia_Max, &g.AreeVettVelocita, &g.AreeMorti, &g.AreeFeriti})
        EXPECT_EQ(v->size(), 10u * 22u * 4u);
    EXPECT_EQ(g.NumeroCollisioni.size(), 10u * 22u * 4u);
    EXPECT_TRUE(g.presenti());

    // The same object goes through all three refusals and must still report no grids at the end: a
    // side that is zero, negative or too small for the area leaves nothing half sized.
    GriglieAree nulla;
    EXPECT_THROW(core::DimensionaGriglie(nulla, 100.0, 40.0, 0.0), core::Error);
    EXPECT_THROW(core::DimensionaGriglie(nulla, 100.0, 40.0, -5.0), core::Error);
    EXPECT_THROW(core::DimensionaGriglie(nulla, 1e6, 1e6, 0.01), core::Error) << "far too many cells";
    EXPECT_FALSE(nulla.presenti());
}

TEST(GriglieAree, PlacementPicksTheCellOfTheSinglePrecisionBounds)
{
    // With side 5 the last column, 21, spans 105..110 and the last row, 9, spans 45..50. Points
    // past the 100 x 40 area are therefore still placed up to those limits, and 110 and 50
    // themselves are already outside.
    const struct {
        TPointF c;
        int iy, ix; // -1: not placed
    } casi[] = {
        {{12.5f, 7.0f}, 1, 2},     {{10.0f, 5.0f}, 1, 2},      {{9.999f, 4.999f}, 0, 1},
        {{-0.5f, 7.0f}, -1, -1},   {{7.0f, -0.001f}, -1, -1},  {{0.0f, 0.0f}, 0, 0},
        {{109.99f, 49.9f}, 9, 21}, {{110.0f, 3.0f}, -1, -1},   {{3.0f, 50.0f}, -1, -1},
        {{NAN, 3.0f}, -1, -1},     {{INFINITY, 3.0f}, -1, -1}, {{-0.0f, -0.0f}, 0, 0},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(std::to_string(caso.c.X) + ", " + std::to_string(caso.c.Y));
        GriglieAree g = griglie(100.0, 40.0, 5.0);
        std::vector<std::string> console;
        // A point outside the grid is not a fault: the call still returns true, writes nothing to
        // the console and changes no count.
        EXPECT_TRUE(core::PosizionaCollisioneSullaGriglia(g, caso.c, 100.0, 30.0, 0, console));
        EXPECT_EQ(cellaOccupata(g, 0), std::make_pair(caso.iy, caso.ix));
        EXPECT_TRUE(console.empty());
    }
}

TEST(GriglieAree, BordersAndTheirFloatNeighboursAsTheScanFindsThem)
{
    // Sides whose multiples round in single precision, on both sides of the border.
    for (const double L : {5.0, 2.5, 0.1, 0.3, 1.0 / 3.0, 7.3, 0.7})
        for (const double origine : {0.0, 1000.0}) {
            SCOPED_TRACE("side " + std::to_string(L) + " from " + std::to_string(origine));
            // X reaches twelve cells past the origin while Y has only about three, so the same
            // coordinates test a column that exists and, for the most part, a row index beyond the
            // end that must give -1.
            const GriglieAree g = griglie(origine + 12.0 * L, 3.0 * L, L);
            const int primo = static_cast<int>(origine / L) - 2;
            // The walk starts two borders before the origin, clamped at 0, and goes to NumFiliX +
            // 1, which is the upper border of the last cell, where the result turns to -1.
            for (int i = std::max(primo, 0); i <= g.NumFiliX + 1; ++i) {
                const float b = static_cast<float>(L * i);
                // The last two probes are shifted in double precision and then rounded, so far
                // from zero they often collapse onto the border itself. The nextafter probes are
                // guaranteed to be one float away on either side.
                for (const float x : {b, std::nextafter(b, -INFINITY), std::nextafter(b, INFINITY),
                                      static_cast<float>(L * i - 1e-9), static_cast<float>(L * i + 1e-9)}) {
                    EXPECT_EQ(core::cellaAree(x, L, g.NumFiliX), cellaScandita(x, L, g.NumFiliX))
                        << "x " << x;
                    EXPECT_EQ(core::cellaAree(x, L, g.NumFiliY), cellaScandita(x, L, g.NumFiliY))
                        << "y " << x;
                }
            }
        }
}

TEST(GriglieAree, SumsCountMaximumAndProbabilitiesOfACell)
{
    GriglieAree g = griglie(100.0, 40.0, 5.0);
    std::vector<std::string> console;
    core::PosizionaCollisioneSullaGriglia(g, {12.5f, 7.0f}, 100.0, 20.0, 0, console);
    core::PosizionaCollisioneSullaGriglia(g, {13.5f, 8.0f}, 300.0, 30.0, 0, console);
    const std::size_t i = g.indice(1, 2, 0);
    // Both points fall in column 2 (10..15) and row 1 (5..10). Energies add up to 100 + 300, the
    // maximum keeps 300, and the speed differences add up to 20 + 30.
    EXPECT_EQ(g.AreeCollisioni[i], 400.0);
    EXPECT_EQ(g.NumeroCollisioni[i], 2);
    EXPECT_EQ(g.AreeEnergia_Max[i], 300.0);
    EXPECT_EQ(g.AreeVettVelocita[i], 50.0);
    // The curves are evaluated as exp(k ln b): a few units in the last place from pow.
    constexpr double kTolleranzaCurve = 1e-15;
    EXPECT_NEAR(g.AreeMorti[i],
                std::pow(20.0 * 0.621371 / 69.18, 4.57) + std::pow(30.0 * 0.621371 / 69.18, 4.57),
                kTolleranzaCurve);
    EXPECT_NEAR(g.AreeFeriti[i],
                std::pow(20.0 * 0.621371 / 67.43, 2.62) + std::pow(30.0 * 0.621371 / 67.43, 2.62),
                kTolleranzaCurve);
    EXPECT_EQ(g.NumeroCollisioni[g.indice(1, 2, 1)], 0) << "other layers untouched";

    // 120 km/h is beyond both with-belt curves: exactly 1 each.
    const std::size_t j = g.indice(0, 0, core::StratoOstacoli);
    core::PosizionaCollisioneSullaGriglia(g, {1.0f, 1.0f}, 5e4, 120.0, core::StratoOstacoli, console);
    // 120 x 0.621371 is about 74.6, above both 69.18 and 67.43, so the bare power would exceed 1.
    // The result is capped, which is why exact equality is used here and not the tolerance above.
    EXPECT_EQ(g.AreeMorti[j], 1.0);
    EXPECT_EQ(g.AreeFeriti[j], 1.0);
    EXPECT_TRUE(console.empty());
}

TEST(GriglieAree, AFaultIsReportedAndKeepsWhatWasAlreadyAdded)
{
    GriglieAree g = griglie(100.0, 40.0, 5.0);
    std::vector<std::string> console;
    // A negative speed difference has no injury probability: the sums before it stay.
    EXPECT_FALSE(core::PosizionaCollisioneSullaGriglia(g, {12.5f, 7.0f}, 100.0, -10.0, 2, console));
    const std::size_t i = g.indice(1, 2, 2);
    // The order of the updates shows here: energy, count, maximum and speed are written before the
    // probabilities are evaluated, and there is no rollback. The cell keeps 100, 1, 100 and -10
    // while both probability sums stay at 0.
    EXPECT_EQ(g.AreeCollisioni[i], 100.0);
    EXPECT_EQ(g.NumeroCollisioni[i], 1);
    EXPECT_EQ(g.AreeEnergia_Max[i], 100.0);
    EXPECT_EQ(g.AreeVettVelocita[i], -10.0);
    EXPECT_EQ(g.AreeMorti[i], 0.0);
    EXPECT_EQ(g.AreeFeriti[i], 0.0);
    ASSERT_EQ(console.size(), 2u);
    EXPECT_EQ(console[0], "ERRORE: PosizionaCollisioneSullaGriglia");
    EXPECT_NE(console[1].find("-10"), std::string::npos) << console[1];

    console.clear();
    // Layers run from 0 to 3, so 4 is out of range. It is reported like the other fault, with two
    // console lines and a false result; the console is cleared first so that only this call's
    // lines are counted.
    EXPECT_FALSE(core::PosizionaCollisioneSullaGriglia(g, {1.0f, 1.0f}, 100.0, 10.0, 4, console));
    EXPECT_EQ(console.size(), 2u);
}

TEST(GriglieAree, NormalisationDividesSumsAndRoundsCounts)
{
    GriglieAree g = griglie(20.0, 10.0, 5.0);
    std::vector<std::string> console;
    const auto metti = [&](TPointF c, int volte, double E) {
        for (int k = 0; k < volte; ++k)
            core::PosizionaCollisioneSullaGriglia(g, c, E, 40.0, 0, console);
    };
    metti({1.0f, 1.0f}, 4, 100.0);
    metti({6.0f, 1.0f}, 5, 100.0);
    metti({11.0f, 1.0f}, 3, 900.0);
    metti({16.0f, 1.0f}, 3, 100.0); // 3 / 2: a tie, to even
    // Normalisation works in place, so the second divisor needs a copy taken before the first
    // call.
    GriglieAree due = g;
    core::NormalizzaGriglie(g, 3.0);
    // 4 / 3 = 1.33 rounds to 1 and 5 / 3 = 1.67 rounds to 2. The energy sum 3 x 900 = 2700 becomes
    // 900, while the maximum is not divided and stays 900. Speeds are 4 x 40 = 160, divided
    // without rounding.
    EXPECT_EQ(g.NumeroCollisioni[g.indice(0, 0, 0)], 1);
    EXPECT_EQ(g.NumeroCollisioni[g.indice(0, 1, 0)], 2);
    EXPECT_EQ(g.AreeCollisioni[g.indice(0, 2, 0)], 900.0);
    EXPECT_EQ(g.AreeEnergia_Max[g.indice(0, 2, 0)], 900.0);
    EXPECT_EQ(g.AreeVettVelocita[g.indice(0, 0, 0)], 160.0 / 3.0);
    core::NormalizzaGriglie(due, 2.0);
    EXPECT_EQ(due.NumeroCollisioni[due.indice(0, 3, 0)], 2);
    EXPECT_EQ(due.NumeroCollisioni[due.indice(0, 0, 0)], 2);
}

// Doubles are compared exactly, with no tolerance. Since floating-point sums depend on the order
// of the additions, two ways of filling the grids pass only if they add the same values to a cell
// with the same result to the last bit.
void expectGriglieUguali(const GriglieAree& a, const GriglieAree& b)
{
    EXPECT_EQ(a.NumFiliX, b.NumFiliX);
    EXPECT_EQ(a.NumFiliY, b.NumFiliY);
    EXPECT_EQ(a.AreeCollisioni, b.AreeCollisioni);
    EXPECT_EQ(a.NumeroCollisioni, b.NumeroCollisioni);
    EXPECT_EQ(a.AreeEnergia_Max, b.AreeEnergia_Max);
    EXPECT_EQ(a.AreeVettVelocita, b.AreeVettVelocita);
    EXPECT_EQ(a.AreeMorti, b.AreeMorti);
    EXPECT_EQ(a.AreeFeriti, b.AreeFeriti);
}

TEST(GriglieAree, ProvisionalGridsEndAsTheSizedOnes)
{
    // Points all over, beyond the area and below the origin among them, some in the same cells.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-20.0f, 140.0f);
    std::uniform_real_distribution<double> e(10.0, 5e4);
    for (const double divisore : {1.0, 3.0}) {
        GriglieAree intera = griglie(100.0, 40.0, 2.5);
        GriglieAree provvisoria;
        // Only the cell side is known at this point. Points can be placed and normalised before
        // the working area is given, and presenti() stays false until FissaGriglie sets the
        // extent.
        core::ApriGriglie(provvisoria, 2.5);
        EXPECT_FALSE(provvisoria.presenti());
        std::vector<std::string> console;
        for (int k = 0; k < 3000; ++k) {
            // Rounding X to whole numbers puts many points exactly on a border, since every
            // multiple of 5 is also a multiple of 2.5. The braces fix the order of the two draws,
            // so the sequence is repeatable.
            const TPointF c{std::round(u(rng)), u(rng) / 2.0f};
            const double E = e(rng), dV = E / 500.0;
            core::PosizionaCollisioneSullaGriglia(intera, c, E, dV, k % 4, console);
            core::PosizionaCollisioneSullaGriglia(provvisoria, c, E, dV, k % 4, console);
        }
        core::NormalizzaGriglie(intera, divisore);
        core::NormalizzaGriglie(provvisoria, divisore);
        // The 100 x 40 area with side 2.5 ends at 105 and 45, while points go up to 140 and 70.
        // Cells beyond those limits must be gone after this call, or the comparison with the sized
        // grids would fail.
        core::FissaGriglie(provvisoria, 100.0, 40.0);
        EXPECT_TRUE(provvisoria.presenti());
        expectGriglieUguali(provvisoria, intera);
        EXPECT_TRUE(provvisoria.celleProvvisorie.empty());
    }
}

// ---------------------------------------------------------------------------------------------
// Runs

struct ModelloAree : core::Modello {
    explicit ModelloAree(core::Motore m)
    {
        formato.setDecimalSeparator(',');
        dataset.NomeDelFile = "prova";
        dataset.Lista_File = {"prova.txt"};
        impostazioni.AnalisiAree = true;
        impostazioni.LatoArea = "2,5";
        parametri.motore = m;
    }
    void scena(const prova::Scenario& sc)
    {
        prova::costruisci(sc, *this);
        // Y is 10 longer than X, which at side 2.5 makes four more rows than columns. Exchanging
        // the two axes would therefore change the shape of the grids.
        dataset.AreaLavoroX = sc.lato + 10.0;
        dataset.AreaLavoroY = sc.lato + 20.0;
    }
};

std::int64_t conta(const GriglieAree& g, int strato)
{
    std::int64_t n = 0;
    // The layer is the fastest-running index of the flat array, so starting at `strato` and
    // stepping by StratiAree visits that layer once per cell.
    for (std::size_t i = strato; i < g.NumeroCollisioni.size(); i += core::StratiAree)
        n += g.NumeroCollisioni[i];
    return n;
}

TEST(GriglieAree, BothEnginesFillTheSameGrids)
{
    const prova::Scenario scene[] = {
        {"dense traffic, obstacles", 12, 40, 24, 60.0, 0.0, false, 0.9, false, 12, false},
        {"touching boxes, collinear edges", 13, 45, 24, 40.0, 0.0, true, 0.95, false, 10, false},
        {"time jumps", 16, 40, 30, 60.0, 0.0, false, 0.85, true, 8, true},
    };
    for (const auto& sc : scene) {
        SCOPED_TRACE(sc.nome);
        GriglieAree g[2];
        for (const core::Motore motore : {core::Motore::Riferimento, core::Motore::Veloce}) {
            ModelloAree m(motore);
            m.scena(sc);
            core::OspiteAnalisi ospite;
            core::EseguiAnalisi(m, 0, ospite, core::silentFeedback());
            // The comparison used as an index puts the reference engine in slot 0 and the fast one
            // in slot 1. The grids are copied out because the model is destroyed at the end of
            // each pass.
            g[motore == core::Motore::Veloce] = m.risultati.aree;
        }
        ASSERT_GT(conta(g[0], 0) + conta(g[0], 1) + conta(g[0], 2), 0)
            << "a scene without collisions proves nothing";
        ASSERT_GT(conta(g[0], core::StratoOstacoli), 0);
        expectGriglieUguali(g[0], g[1]);
    }
}

TEST(GriglieAree, CombinedRunOfThreeDatasetsDividesByThree)
{
    const prova::Scenario urti{
        "dense traffic, obstacles", 12, 40, 24, 60.0, 0.0, false, 0.9, false, 12, false};
    // One vehicle alone: a dataset that adds nothing.
    const prova::Scenario quieto{"alone", 3, 1, 24, 60.0, 0.0, false, 1.0, false, 0, false};

    ModelloAree solo(core::Motore::Veloce);
    solo.scena(urti);
    core::OspiteAnalisi ospite;
    core::EseguiAnalisi(solo, 0, ospite, core::silentFeedback());
    const GriglieAree& uno = solo.risultati.aree;

    ModelloAree tre(core::Motore::Veloce);
    tre.AnalisiMultipla = true;
    tre.dataset.Lista_File = {"a.txt", "b.txt", "c.txt"};
    for (int i = 0; i < 3; ++i) {
        // Building the next scene may replace the network, so it is saved first and put back for
        // the second and third runs, which then keep the obstacles of the first. On the first pass
        // the copy is not used.
        const auto rete = tre.rete;
        tre.scena(i == 0 ? urti : quieto);
        if (i > 0)
            tre.rete = rete;
        core::EseguiAnalisi(tre, i, ospite, core::silentFeedback());
    }
    const GriglieAree& g = tre.risultati.aree;
    ASSERT_EQ(g.NumeroCollisioni.size(), uno.NumeroCollisioni.size());
    bool arrotondato = false;
    for (std::size_t i = 0; i < g.NumeroCollisioni.size(); ++i) {
        EXPECT_EQ(g.NumeroCollisioni[i],
                  static_cast<std::int32_t>(std::nearbyint(uno.NumeroCollisioni[i] / 3.0)));
        // Exact equality is possible because the two quiet datasets add nothing: the sums are
        // those of the single run, divided once by 3.
        EXPECT_EQ(g.AreeCollisioni[i], uno.AreeCollisioni[i] / 3.0);
        EXPECT_EQ(g.AreeMorti[i], uno.AreeMorti[i] / 3.0);
        EXPECT_EQ(g.AreeEnergia_Max[i], uno.AreeEnergia_Max[i]);
        // Only counts above 1 that are not multiples of 3 qualify, such as 4, which becomes 1, or
        // 5, which becomes 2. Without one of these the rounding check above would hold trivially.
        arrotondato = arrotondato || (uno.NumeroCollisioni[i] % 3 != 0 && uno.NumeroCollisioni[i] > 1);
    }
    EXPECT_TRUE(arrotondato) << "no count was rounded";
}

TEST(GriglieAree, NotSizedWithoutTheOption)
{
    ModelloAree m(core::Motore::Veloce);
    // The constructor has switched the option on and given a valid side; only this flag changes,
    // so it alone must keep the grids empty despite a scene full of collisions.
    m.impostazioni.AnalisiAree = false;
    m.scena({"dense traffic, obstacles", 12, 40, 24, 60.0, 0.0, false, 0.9, false, 12, false});
    core::OspiteAnalisi ospite;
    core::EseguiAnalisi(m, 0, ospite, core::silentFeedback());
    EXPECT_FALSE(m.risultati.aree.presenti());
    EXPECT_TRUE(m.risultati.aree.AreeCollisioni.empty());
}

} // namespace

namespace {

/// Records the dots of a run: every counted collision's point and energy.
class RegistroPunti : public core::OspiteEsecuzione {
public:
    void puntoCollisione(const core::Modello&, TPointF c, double e, core::Direzione) override
    {
        // Dots are kept in the order of the calls, without layer or direction, which is enough for
        // tables that merge the layers.
        punti.push_back({c, e});
    }
    std::vector<std::pair<TPointF, double>> punti;
};

TEST(GriglieAree, TablesOfTheSampleMatchAComputationFromTheDots)
{
    namespace fs = std::filesystem;
    const Cartella temporanea;
    const fs::path& cartella = temporanea.percorso;
    core::Modello m;
    m.dataset.TipoFileinput = core::FormatoTraiettorie::Corvina;
    m.impostazioni.AnalisiAree = true;
    m.formato.setDecimalSeparator(','); // as after the trajectory loader
    core::CaricaOstacoli(m.rete, m.formato, fs::path(SONNAMBULO_SAMPLES) / "incrocio" / "incrocio.ost");
    RegistroPunti ospite;
    core::AnalisiMultipla(m, {fs::path(SONNAMBULO_SAMPLES) / "incrocio" / "incrocio.txt"}, cartella, ospite,
                          core::silentFeedback());
    ASSERT_GT(ospite.punti.size(), 100u);

    // The total panes add all four layers: the dots alone give them, placed by a plain scan.
    const double L = 5.0;
    // The working area is read after the run, because this test never sets it. The formula is the
    // one behind the 21 and 9 of the shape test, and the arrays need nx + 1 by ny + 1 cells.
    const int nx = static_cast<int>(std::trunc(m.dataset.AreaLavoroX / L)) + 1;
    const int ny = static_cast<int>(std::trunc(m.dataset.AreaLavoroY / L)) + 1;
    std::vector<double> somma((nx + 1) * (ny + 1)), massimo((nx + 1) * (ny + 1));
    std::vector<int> conta((nx + 1) * (ny + 1));
    for (const auto& [c, E] : ospite.punti) {
        const int ix = cellaScandita(c.X, L, nx), iy = cellaScandita(c.Y, L, ny);
        // Dots outside the grid are dropped, as placement does.
        if (ix < 0 || iy < 0)
            continue;
        const int i = iy * (nx + 1) + ix;
        somma[i] += E;
        conta[i] += 1;
        // The expected maximum of the total pane is the largest single dot in the cell over all
        // layers, not the sum of the layers' maxima.
        massimo[i] = std::max(massimo[i], E);
    }
    const auto tabella = [&](const std::vector<double>& v) {
        // The layout is compared byte for byte: tabs between fields, CR LF after each row, lower
        // cell bounds as headings, and rows in ascending Y. Whole-number headings suffice because
        // the side is 5.
        std::string t = "Total";
        for (int i = 0; i <= nx; ++i)
            t += "\t" + m.formato.pattern(i * L, "0");
        t += "\r\n";
        for (int j = 0; j <= ny; ++j) {
            t += m.formato.pattern(j * L, "0");
            for (int i = 0; i <= nx; ++i)
                t += "\t" + m.formato.pattern(v[j * (nx + 1) + i], "0.0");
            t += "\r\n";
        }
        return t;
    };
    // Counts are converted to double so that they go through the same formatter, which writes them
    // with one decimal like the energies.
    const std::vector<double> contate(conta.begin(), conta.end());
    EXPECT_EQ(leggi(cartella / "Tabelle" / "Aree energia totale Totale 3  L.0.txt"), tabella(somma));
    EXPECT_EQ(leggi(cartella / "Tabelle" / "Aree collisioni Totale 3  L.0.txt"), tabella(contate));
    EXPECT_EQ(leggi(cartella / "Tabelle" / "Aree energia max Totale 3  L.0.txt"), tabella(massimo));
}

} // namespace
