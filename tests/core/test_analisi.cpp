/*
 * Runs the collision analysis on small hand-made trajectories and compares its table, console
 * report, accumulators and host callbacks with values that can be worked out by hand. Most tests
 * start from the same queue of a moving and a standing car, turn it into a trajectory table inside
 * a model, pass the model to the analysis and then read the results left in it. A recording host
 * counts the callbacks, and feedback objects cancel the run or keep its last progress. The
 * analysis works on the model in place, so the trajectories and settings must be complete before
 * the call.
 */
#include "core/analysis/analisi.h"
#include "core/analysis/tabella.h"
#include "core/geometry/geometria.h"
#include "core/support/error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

/// One observation of a hand-built trajectory: corner [0], heading, size, speed, mass.
struct Oss {
    // Serves as the table key and is also parsed by std::stoi into the numeric identifier, so it
    // has to be a decimal number.
    const char* chiave;
    double x, y, angolo;
    // In km/h. The builder does not derive it from the positions, so a scenario must keep both in
    // step: 36 km/h is 10 m/s, hence 5 m per 0.5 s instant.
    double velocita;
    double lunghezza = 4.0, larghezza = 2.0, peso = 1000.0;
};

constexpr double kDt = 0.5;

/// Builds a table of instants at 0.5 s steps; empty instants get the placeholder.
void costruisci(core::Traiettorie& tr, const std::vector<std::vector<Oss>>& istanti)
{
    // Lets one model be filled again, as the combined run does for its second dataset.
    tr.clear();
    for (std::size_t k = 0; k < istanti.size(); ++k) {
        tr.nuovoIstante(kDt);
        for (const Oss& o : istanti[k]) {
            core::Veicolo& v = tr.aggiungi(o.chiave);
            v.identificativo = std::stoi(o.chiave);
            // Computed from the index rather than summed up; multiples of 0.5 are exact in binary,
            // so the expected times carry no rounding.
            v.istante = static_cast<double>(k) * kDt;
            v.Velocita = o.velocita;
            v.Peso = o.peso;
            v.VeicoloDisegno_Lunghezza = o.lunghezza;
            v.VeicoloDisegno_Larghezza = o.larghezza;
            v.VeicoloDisegno_Angolo = o.angolo;
            const core::TPointF c0{static_cast<float>(o.x), static_cast<float>(o.y)};
            const auto s = core::ValutaSpigoliDelVeicolo(c0, o.angolo, o.lunghezza, o.larghezza);
            // The corners go round the footprint starting from the given one: c0, upper right,
            // lower right, lower left.
            v.VeicoloDisegno_Vettore_Spigoli = {c0, s.AltoDestro, s.BassoDestro, s.BassoSinistro};
            core::aggiornaEstremi(v);
        }
    }
    tr.completaSegnaposto(kDt);
}

/// Car 1 drives east at 36 km/h (5 m per step) towards car 2, standing 30 m ahead in the
/// same lane; car 1 is observed at the instants [primo, ultimo] only.
std::vector<std::vector<Oss>> accodamento(int primo, int ultimo, int istanti = 12)
{
    std::vector<std::vector<Oss>> out(static_cast<std::size_t>(istanti));
    for (int k = 0; k < istanti; ++k) {
        if (k >= primo && k <= ultimo)
            out[static_cast<std::size_t>(k)].push_back({"1", 5.0 * k, 10.0, 0.0, 36.0});
        // Car 2 is present at every instant, so none is empty even when car 1 is missing. It
        // stands at x = 30 while car 1 covers 5k to 5k + 4.
        out[static_cast<std::size_t>(k)].push_back({"2", 30.0, 10.0, 0.0, 0.0});
    }
    return out;
}

struct Punto {
    core::TPointF centro;
    double energia;
    core::Direzione d;
};

// Records what the analysis reports to its host, so that tests can check how often and with which
// values each callback came.
class OspiteRegistro : public core::OspiteAnalisi {
public:
    void disegnaRete(const core::Modello&) override { ++reti; }
    void puntoCollisione(const core::Modello&, core::TPointF c, double e, core::Direzione d) override
    {
        punti.push_back({c, e, d});
    }
    void risultatiPronti(const core::Modello&) override { ++rapporti; }
    int reti = 0, rapporti = 0;
    std::vector<Punto> punti;
};

// Smallest model the analysis accepts here: comma as decimal separator, which the expected texts
// rely on, one listed file and a visible table. The distraction time keeps its default, 6 steps of
// 0.5 s.
struct ModelloProva : core::Modello {
    ModelloProva()
    {
        formato.setDecimalSeparator(',');
        dataset.NomeDelFile = "prova";
        dataset.Lista_File = {"prova.txt"};
        impostazioni.NonMostrareLaTabella = false;
    }
};

// Matches whole lines, so tabs, padding and the number of decimals all count.
bool contiene(const std::vector<std::string>& righe, const std::string& riga)
{
    return std::find(righe.begin(), righe.end(), riga) != righe.end();
}

TEST(Analisi, CarFollowingAnother)
{
    ModelloProva m;
    costruisci(m.dataset.traiettorie, accodamento(0, 4));
    OspiteRegistro ospite;
    core::EseguiAnalisi(m, 0, ospite, core::silentFeedback());

    // T = 2, 3, 4 examine car 1; each distraction reaches car 2 at t = 3 s.
    ASSERT_EQ(m.risultati.tabella.size(), 3u);
    // Row for T = 2. Its distraction starts one instant earlier, at 0.5 s with the front of car 1
    // at 9 m; after 4 steps the front is at 29 m, after 5 at 34 m, past the rear of car 2 at 30 m.
    // That gives 2.5 s and a collision at 3 s.
    const core::RigaTabella& r = m.risultati.tabella[0];
    EXPECT_EQ(r[0], "0,5");
    EXPECT_EQ(r[1], "1");
    EXPECT_EQ(r[2], "36");
    EXPECT_EQ(r[3], "0");
    EXPECT_EQ(r[4], "3");
    EXPECT_EQ(r[5], "2");
    EXPECT_EQ(r[6], "0");
    EXPECT_EQ(r[8], "0");
    // Two 1000 kg cars closing at 10 m/s have a reduced mass of 500 kg: 0.5 x 500 x 10² = 25000 J.
    // Columns 32 and 33 hold half of it for each car.
    EXPECT_EQ(r[9], "25000");
    EXPECT_EQ(r[22], "2,5");
    // Severity is energy over distraction time: 25000 / 2.5 = 10000.
    EXPECT_EQ(r[25], "10000");
    EXPECT_EQ(r[28], "1000");
    EXPECT_EQ(r[29], "1000");
    EXPECT_EQ(r[32], "12500");
    EXPECT_EQ(r[33], "12500");
    // Columns without a value for this straight-ahead collision must be blank, not "0".
    for (int c : {10, 11, 12, 13, 14, 15, 16, 17, 23, 24, 26, 27, 30, 31, 34, 35, 36, 37})
        EXPECT_EQ(r[static_cast<std::size_t>(c)], "") << "column " << c;
    // Row for T = 4: the front starts at 19 m, and 11 m at 5 m per step takes 3 steps, 1.5 s.
    EXPECT_EQ(m.risultati.tabella[2][22], "1,5");

    const auto& c = m.risultati.console;
    EXPECT_TRUE(contiene(c, "Angolo   0\xC2\xB0:\t25000,0000\t25000,00\t25000,00\t0,000\t0,000\t75000,000"));
    // The fields are minimum, mean, maximum, variance, standard deviation and sum. The times 1.5,
    // 2 and 2.5 give a variance of 0.5 / (3 - 1) = 0.25, so the divisor is n - 1.
    EXPECT_TRUE(contiene(c, "Angolo   0\xC2\xB0:\t1,5000\t2,000\t2,500\t0,250\t0,500\t6,000"));
    // Pairs: instants 2..5 (K = 6 steps, 12 instants), 2 + 2 + 2 + 1 vehicles.
    EXPECT_TRUE(contiene(c, "Coppie analizzate: \t\t78"));
    // The pairs add up as 6 x (2² + 2² + 2² + 1²) = 78, and 3 / 78 is 3.85 %.
    EXPECT_TRUE(contiene(c, "Collisioni:\t3\t:\t\t%\t3,85"));
    EXPECT_TRUE(contiene(c, "Angolo   0\xC2\xB0:\t3\t:\t100,00\t%\t3,85"));
    EXPECT_TRUE(contiene(c, "Angolo -15\xC2\xB0:\t0\t:\t0,00\t%\t0,00"));
    EXPECT_TRUE(contiene(c, "Totale     :\t36,0000\t36,000\t36,000\t0,000\t0,000\t108,000"));
    EXPECT_EQ(c.back(), "Traiettorie:\tprova");
    EXPECT_EQ(c[c.size() - 2], "");
    // The elapsed time differs from run to run, so just the start of the line is compared.
    EXPECT_EQ(c[c.size() - 3].rfind("Tempo impiegato:\t", 0), 0u);

    ASSERT_EQ(ospite.punti.size(), 3u);
    EXPECT_EQ(ospite.punti[0].d, core::FR);
    EXPECT_EQ(ospite.punti[0].energia, 25000.0);
    EXPECT_EQ(ospite.reti, 1);
    EXPECT_EQ(ospite.rapporti, 1);
    EXPECT_EQ(m.risultati.EnergiaMassimaDiCollisioneRilevata, 25000.0);
}

// A vehicle is examined at T only if it was also observed at T - 2; each case moves the span in
// which car 1 exists and counts the rows left.
TEST(Analisi, AdmissionNeedsTheVehicleTwoInstantsBefore)
{
    struct Caso {
        int primo, ultimo;
        std::size_t righe;
    } casi[] = {
        {0, 4, 3}, // examined at T = 2, 3, 4
        {1, 4, 2}, // absent at T - 2 = 0: T = 2 is skipped
        {0, 1, 0}, // gone before T = 2
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.primo);
        ModelloProva m;
        costruisci(m.dataset.traiettorie, accodamento(caso.primo, caso.ultimo));
        OspiteRegistro ospite;
        core::EseguiAnalisi(m, 0, ospite, core::silentFeedback());
        EXPECT_EQ(m.risultati.tabella.size(), caso.righe);
    }
}

// Each collision here has exactly 25000 J, so a threshold of the same value must already exclude
// it from counts, statistics and host callbacks, while its table row remains.
TEST(Analisi, EnergyThresholdIsStrictAndKeepsTableRows)
{
    for (double soglia : {25000.0, 30000.0}) {
        ModelloProva m;
        m.parametri.LimiteEnergiaMinima = soglia;
        costruisci(m.dataset.traiettorie, accodamento(0, 4));
        OspiteRegistro ospite;
        core::EseguiAnalisi(m, 0, ospite, core::silentFeedback());
        EXPECT_EQ(m.risultati.tabella.size(), 3u);
        EXPECT_EQ(m.risultati.acc.CollFr, 0);
        EXPECT_TRUE(m.risultati.acc.EnergFR.empty());
        EXPECT_TRUE(m.risultati.acc.DiffVettVelocTot.empty());
        EXPECT_TRUE(ospite.punti.empty());
        EXPECT_TRUE(contiene(m.risultati.console, "Collisioni:\t0"));
    }
}

// Hiding the table discards the rows but must not change the statistics.
TEST(Analisi, HiddenTableEndsEmpty)
{
    ModelloProva m;
    m.impostazioni.NonMostrareLaTabella = true;
    costruisci(m.dataset.traiettorie, accodamento(0, 4));
    OspiteRegistro ospite;
    core::EseguiAnalisi(m, 0, ospite, core::silentFeedback());
    EXPECT_TRUE(m.risultati.tabella.empty());
    EXPECT_EQ(m.risultati.acc.CollFr, 3);
}

// T runs from 2 to N - K - 1, so with K = 6 at least 9 instants are needed for a single T.
TEST(Analisi, TooFewInstantsForTheDistractionExaminesNothing)
{
    ModelloProva m;
    costruisci(m.dataset.traiettorie, accodamento(0, 4, 8)); // 8 < K + 3 = 9
    OspiteRegistro ospite;
    core::EseguiAnalisi(m, 0, ospite, core::silentFeedback());
    EXPECT_TRUE(contiene(m.risultati.console, "Collisioni:\t0"));
    EXPECT_TRUE(contiene(m.risultati.console, "Coppie analizzate: \t\t0"));
}

// One instant gives no interval from which a time step could be taken.
TEST(Analisi, FewerThanTwoInstantsIsRefused)
{
    ModelloProva m;
    costruisci(m.dataset.traiettorie, {{{"1", 0, 0, 0, 10}}});
    OspiteRegistro ospite;
    EXPECT_THROW(core::EseguiAnalisi(m, 0, ospite, core::silentFeedback()), core::Error);
}

TEST(Analisi, ZeroTimeStepOfTheRunSkipsTheScanButWritesTheReport)
{
    ModelloProva m;
    auto istanti = accodamento(0, 4);
    costruisci(m.dataset.traiettorie, istanti);
    // Give the two middle instants the same time.
    for (auto& v : m.dataset.traiettorie.istante(6))
        v.istante = 2.5;
    OspiteRegistro ospite;
    core::EseguiAnalisi(m, 0, ospite, core::silentFeedback());
    EXPECT_EQ(m.risultati.console.at(0).rfind("ATTENZIONE", 0), 0u);
    EXPECT_TRUE(contiene(m.risultati.console, "Collisioni:\t0"));
    EXPECT_TRUE(contiene(m.risultati.console, "Coppie analizzate: \t\t0"));
    EXPECT_EQ(m.risultati.console.back(), "Traiettorie:\tprova");
}

// The accumulators carry over from index 0 to index 1, and the full report and host callbacks come
// at the last index of the file list. Both datasets are equal, so dividing by two must give the
// single-run figures again: 6 collisions become 3, and 150000 J becomes 75000 J.
TEST(Analisi, CombinedRunAccumulatesAndReportsOnceAtTheLast)
{
    ModelloProva m;
    m.AnalisiMultipla = true;
    m.dataset.Lista_File = {"a.txt", "b.txt"};
    OspiteRegistro ospite;
    costruisci(m.dataset.traiettorie, accodamento(0, 4));
    core::EseguiAnalisi(m, 0, ospite, core::silentFeedback());
    // An intermediate dataset leaves only the closing lines.
    EXPECT_EQ(m.risultati.console.size(), 4u);
    costruisci(m.dataset.traiettorie, accodamento(0, 4));
    core::EseguiAnalisi(m, 1, ospite, core::silentFeedback());
    EXPECT_EQ(m.risultati.acc.CollFr, 6);
    EXPECT_EQ(ospite.reti, 1);
    EXPECT_EQ(ospite.rapporti, 1);
    EXPECT_TRUE(contiene(m.risultati.console, "Collisioni:\t3\t:\t\t%\t3,85"));
    EXPECT_TRUE(contiene(m.risultati.console, "Coppie analizzate: \t\t78"));
    // The per-dataset total divides the sum of both datasets by two.
    EXPECT_TRUE(contiene(m.risultati.console,
                         "Angolo   0\xC2\xB0:\t25000,0000\t25000,00\t25000,00\t0,000\t0,000\t75000,000"));
}

// Asks for a stop from the very first poll.
class FermaDopo : public core::Feedback {
public:
    bool canceled() const override { return true; }
};

TEST(Analisi, StopEndsTheScanAfterTheCurrentEntry)
{
    ModelloProva m;
    costruisci(m.dataset.traiettorie, accodamento(0, 4));
    OspiteRegistro ospite;
    FermaDopo ferma;
    core::EseguiAnalisi(m, 0, ospite, ferma);
    EXPECT_EQ(m.risultati.tabella.size(), 1u);
    // The first instant is still completed before the stop: 6 x 2² = 24 pairs, and 1 / 24 is 4.17
    // %. The percentage therefore refers to the pairs examined, not to those planned.
    EXPECT_TRUE(contiene(m.risultati.console, "Collisioni:\t1\t:\t\t%\t4,17"));
    // The report says that it covers only the part examined.
    EXPECT_EQ(
        m.risultati.console.back(),
        "Analisi interrotta: istanti esaminati 1 su 4 (25,0 %), il rapporto copre solo la parte esaminata.");
    EXPECT_EQ(m.risultati.console[m.risultati.console.size() - 2], "Traiettorie:\tprova");
}

/// Remembers the last progress reported.
class UltimoProgresso : public core::Feedback {
public:
    void progress(std::int64_t done, std::int64_t total) override
    {
        fatto = done;
        totale = total;
    }
    // Starting at -1 reveals a run that never reports progress: the two values would be equal, but
    // the check for a total of at least 0 would fail.
    std::int64_t fatto = -1, totale = -1;
};

// The step counts are 2E30 and 3E19, both above the largest 64-bit integer (about 9.2E18).
// Converting such a double to an integer is undefined in C++, so the count has to be limited while
// it is still a floating-point value.
TEST(Analisi, StepCountsBeyondAnyIntegerAreHeldToTheTable)
{
    // A distraction of 1E30 s, and one of 3 s in steps of 1E-19 s: more steps than the table has
    // instants examine nothing (no scan, no collision), as a too-short file does.
    for (const auto& [durata, passo] : {std::pair{"1E30", 0.5}, std::pair{"3", 1e-19}}) {
        SCOPED_TRACE(durata);
        ModelloProva m;
        m.impostazioni.TempoDistrazione = durata;
        costruisci(m.dataset.traiettorie, accodamento(0, 4));
        // The builder writes times at 0.5 s steps, so they are replaced afterwards; positions and
        // speeds stay as they were.
        for (std::size_t k = 0; k < m.dataset.traiettorie.size(); ++k)
            for (auto& v : m.dataset.traiettorie.istante(k))
                v.istante = static_cast<double>(k) * passo;
        OspiteRegistro ospite;
        UltimoProgresso progresso;
        core::EseguiAnalisi(m, 0, ospite, progresso);
        EXPECT_TRUE(contiene(m.risultati.console, "Collisioni:\t0"));
        EXPECT_TRUE(contiene(m.risultati.console, "Coppie analizzate: \t\t0"));
        EXPECT_EQ(progresso.fatto, progresso.totale);
        EXPECT_GE(progresso.totale, 0);
    }
}

// With two zero masses, a quotient over their sum is 0 / 0, which is NaN. Neither the row nor the
// report may show it.
TEST(Analisi, VehiclesWithoutMassTakeNoEnergy)
{
    // No mass column and a footprint of no width: the masses stay 0, and so does the energy.
    ModelloProva m;
    auto istanti = accodamento(0, 4);
    for (auto& istante : istanti)
        for (Oss& o : istante)
            o.peso = 0.0;
    costruisci(m.dataset.traiettorie, istanti);
    OspiteRegistro ospite;
    core::EseguiAnalisi(m, 0, ospite, core::silentFeedback());
    // Without a row the search for NAN would prove nothing, and reading row 0 would be invalid.
    ASSERT_FALSE(m.risultati.tabella.empty());
    EXPECT_EQ(m.risultati.tabella[0].linea().find("NAN"), std::string::npos)
        << m.risultati.tabella[0].linea();
    for (const auto& riga : m.risultati.console)
        EXPECT_EQ(riga.find("NAN"), std::string::npos) << riga;
}

// A collision after one step of 1E-15 s has a severity of about 25000 / 1E-15 = 2.5E19. The run
// must end with an error that states the quantity, not with a report.
TEST(Analisi, QuantitiesNoResultCanHoldStopTheRun)
{
    // Vehicles 1E-15 s apart: the severity of a collision (energy over a distraction of one
    // step) is beyond anything physical, and would print as INF in the report.
    ModelloProva m;
    m.impostazioni.TempoDistrazione = "2E-15";
    costruisci(m.dataset.traiettorie, accodamento(0, 4));
    for (std::size_t k = 0; k < m.dataset.traiettorie.size(); ++k)
        for (auto& v : m.dataset.traiettorie.istante(k))
            v.istante = static_cast<double>(k) * 1e-15;
    // Car 1 already touches car 2.
    for (std::size_t k = 0; k < m.dataset.traiettorie.size(); ++k)
        for (auto& v : m.dataset.traiettorie.istante(k))
            if (v.identificativo == 1)
                for (auto& p : v.VeicoloDisegno_Vettore_Spigoli)
                    p.X += 27.0f - 5.0f * static_cast<float>(k);
    OspiteRegistro ospite;
    try {
        core::EseguiAnalisi(m, 0, ospite, core::silentFeedback());
        // Reached only if the analysis returns normally. The try block is used instead of
        // EXPECT_THROW because the message is checked too.
        ADD_FAILURE() << "no error";
    } catch (const core::Error& e) {
        EXPECT_NE(std::string(e.what()).find("gives a severity of"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("cannot be physical"), std::string::npos) << e.what();
    }
}

TEST(Analisi, CrossingAtAnIntersection)
{
    // Car 1 drives east along y = 10; car 3 drives south (heading 90) across its path.
    std::vector<std::vector<Oss>> istanti(12);
    for (int k = 0; k < 12; ++k) {
        if (k <= 4)
            istanti[k].push_back({"1", 5.0 * k, 10.0, 0.0, 36.0});
        // Y grows downwards, so heading 90 means increasing y. Car 3 reaches y = 10 at k = 6, when
        // car 1, continued at 5 m per step, is at x = 30.
        istanti[k].push_back({"3", 30.0, -20.0 + 5.0 * k, 90.0, 36.0});
    }
    ModelloProva m;
    costruisci(m.dataset.traiettorie, istanti);
    OspiteRegistro ospite;
    core::EseguiAnalisi(m, 0, ospite, core::silentFeedback());
    ASSERT_FALSE(m.risultati.tabella.empty());
    bool trovata = false;
    // Car 3 is examined as well, so the wanted pair is searched for instead of assuming its row
    // number.
    for (const auto& r : m.risultati.tabella) {
        if (r[1] == "1" && r[5] == "3") {
            trovata = true;
            EXPECT_EQ(r[8], "90");
            // At right angles the squared relative speed is 10² + 10² = 200, so 0.5 x 500 x 200 =
            // 50000 J, twice the queue's energy. The tolerance absorbs the rounding of the 90
            // degree sine and cosine.
            EXPECT_NEAR(m.formato.toDouble(r[9]), 50000.0, 1e-6);
        }
    }
    EXPECT_TRUE(trovata);
}

} // namespace
