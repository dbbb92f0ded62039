// The figures of each dataset of a run, and the comparison of design alternatives built on them.

#include "core/analysis/confronto.h"
#include "core/analysis/esecuzioni.h"
#include "core/analysis/rapportoconfronto.h"
#include "core/support/error.h"
#include "core/text/csv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "supporto/cartella.h"
#include "supporto/traiettorie.h"

namespace fs = std::filesystem;

namespace {

/// Keeps every dataset's figures, and the accumulators the model held at that moment.
class Raccolta : public core::OspiteEsecuzione {
public:
    // Zero entries per slice has a dataset loaded whole; a positive count has it read while it is
    // analysed. The tests compare the two ways.
    explicit Raccolta(std::size_t voci = 0, bool salva = false) : voci_(voci), salva_(salva) {}
    void datasetAnalizzato(const core::Modello& m, const core::RisultatoDataset& r) override
    {
        // The row is copied because `r` is only a reference handed to the callback, and the tests
        // read the rows after the run has ended.
        righe.push_back(r);
        collisioniModello.push_back(m.risultati.acc.CollFr + m.risultati.acc.CollSX + m.risultati.acc.CollDX);
    }
    std::size_t vociPerFetta() const override { return voci_; }
    bool salvaRisultati() const override { return salva_; }

    std::vector<core::RisultatoDataset> righe;
    std::vector<std::int64_t> collisioniModello;

private:
    std::size_t voci_;
    bool salva_;
};

std::vector<std::string> righeCsv(const std::vector<core::RisultatoDataset>& righe)
{
    return core::righeDatasetCsv(righe);
}

std::vector<core::RisultatoDataset> esegui(const std::vector<fs::path>& files, const fs::path& cartella,
                                           bool singolarmente, std::size_t voci)
{
    // Each call starts from a new model, so no setting, accumulator or loaded dataset passes from
    // one run to the next and their rows can be compared.
    core::Modello m;
    // True analyses each file on its own, false gathers all of them in one combined run. Either
    // way the host receives one row per file.
    m.impostazioni.AnalizzaFileSingolarmente = singolarmente;
    m.formato.setDecimalSeparator(',');
    Raccolta ospite(voci);
    core::AnalisiMultipla(m, files, cartella, ospite, core::silentFeedback());
    return ospite.righe;
}

TEST(RisultatiDataset, CsvNumbersAndCells)
{
    struct Caso {
        double valore;
        const char* testo;
    };
    // The expected text is the shortest that still reads back exactly, so 0.1 stays "0.1" while a
    // third needs sixteen digits. Negative zero loses its sign, very small and very large values
    // take an exponent, and NaN and infinity become an empty cell.
    const Caso casi[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {12.0, "12"},
        {1e6, "1000000"},
        {0.1, "0.1"},
        {-1.5, "-1.5"},
        {0.00012, "0.00012"},
        {1e-6, "1e-06"},
        {2.5e20, "2.5e+20"},
        {1.0 / 3.0, "0.3333333333333333"},
        {123456789012345.0, "123456789012345"},
        {NAN, ""},
        {INFINITY, ""},
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(core::csvNumber(c.valore), c.testo) << c.testo;
        // Every digit is kept: the text reads back to the same double.
        if (std::isfinite(c.valore)) {
            // The comparison is exact on purpose. Negative zero passes too: it is written "0", and
            // 0.0 == -0.0 holds.
            EXPECT_EQ(std::stod(core::csvNumber(c.valore)), c.valore);
        }
    }
    EXPECT_EQ(core::csvField("plain"), "plain");
    // A comma would split the cell, so the field is put in quotes. Quotes inside a field are
    // doubled as well: say "x" becomes "say ""x""".
    EXPECT_EQ(core::csvField("a,b"), "\"a,b\"");
    EXPECT_EQ(core::csvField("say \"x\""), "\"say \"\"x\"\"\"");
}

TEST(RisultatiDataset, CombinedIndividualAndStreamedRunsGiveEachDatasetTheSameFigures)
{
    Cartella dir;
    scriviAccodamento(dir.percorso / "a.txt", 4);
    scriviAccodamento(dir.percorso / "b.txt", 3, 22.0);
    const std::vector<fs::path> files{dir.percorso / "a.txt", dir.percorso / "b.txt"};

    // The individual runs, loaded whole, are the reference for the three other ways of running the
    // same files.
    const auto singoli = esegui(files, dir.percorso, true, 0);
    ASSERT_EQ(singoli.size(), 2u);
    EXPECT_EQ(singoli[0].dataset, "a");
    EXPECT_EQ(singoli[1].dataset, "b");
    // Figures above zero show that the reference holds real collisions, so the comparisons below
    // are not between rows of zeros.
    EXPECT_GT(singoli[0].CollFr, 0);
    EXPECT_GT(singoli[1].energia, 0.0);
    // The combined run's accumulators gather both files: the second row is what the second file
    // adds, the same as that file analysed on its own.
    EXPECT_EQ(righeCsv(esegui(files, dir.percorso, false, 0)), righeCsv(singoli));
    // Reading while analysing, a few entries at a time, counts the same exposure.
    EXPECT_EQ(righeCsv(esegui(files, dir.percorso, true, 3)), righeCsv(singoli));
    // This joins both difficulties: the second file's figures must be separated from the running
    // totals while its entries arrive three at a time.
    EXPECT_EQ(righeCsv(esegui(files, dir.percorso, false, 3)), righeCsv(singoli));
    // The run wrote nothing: its host only gathers.
    EXPECT_FALSE(fs::exists(dir.percorso / "Tabelle"));
    // A combined run saves under "Tabelle" and an individual one under "Tabelle" followed by the
    // dataset's name, so both names are looked for.
    EXPECT_FALSE(fs::exists(dir.percorso / "Tabelle a"));
}

TEST(RisultatiDataset, ExposureCountsVehiclesPresentAndSkipsEmptyInstants)
{
    Cartella dir;
    // Car 1 at instants 0..1, car 2 at 0..11 but instant 5, which is left empty: 2 + 11 = 13
    // vehicle-instants of 0.5 s over 12 instants.
    scriviAccodamento(dir.percorso / "c.txt", 1, 30.0, 5);
    // With slices of two entries the dataset is cut in many places, and an instant or a vehicle
    // lost or counted twice at a cut would change the totals below.
    for (const std::size_t voci : {std::size_t{0}, std::size_t{2}}) {
        SCOPED_TRACE(voci);
        const auto righe = esegui({dir.percorso / "c.txt"}, dir.percorso, true, voci);
        ASSERT_EQ(righe.size(), 1u);
        // All 12 instants count, the empty one included: 12 * 0.5 s = 6 s. The empty instant adds
        // time but no vehicle exposure.
        EXPECT_DOUBLE_EQ(righe[0].tempoSimulato, 6.0);
        EXPECT_DOUBLE_EQ(righe[0].oreVeicolo, 13 * 0.5 / 3600.0);
    }
}

TEST(RisultatiDataset, FiguresOfARowAndItsRates)
{
    core::RisultatoDataset r;
    // The three directions add up to 4 collisions, the divisor of the mean energy: 400 / 4 = 100.
    // The delta-v mean has its own count, 30 / 6 = 5, and the rates divide by 0.25 vehicle-hours:
    // 4 / 0.25 = 16 and 0.5 / 0.25 = 2.
    r.CollFr = 2, r.CollSX = 1, r.CollDX = 1;
    r.energia = 400.0;
    r.MortiConCinture = 0.5;
    r.oreVeicolo = 0.25;
    r.sommaDiffVettVelocita = 30.0;
    r.numeroDiffVettVelocita = 6;
    // `r` is captured by reference, so once it is reset below the same lambda reads the figures of
    // the empty row.
    const auto valore = [&](const char* nome) {
        for (const core::FiguraDataset& f : core::FigureDataset())
            if (std::string(f.nome) == nome)
                return f.valore(r);
        // An unknown name fails the test without stopping it. The 0.0 returned is not NaN, so it
        // cannot satisfy the checks for a missing value either.
        ADD_FAILURE() << nome;
        return 0.0;
    };
    EXPECT_DOUBLE_EQ(valore("collisions"), 4.0);
    EXPECT_DOUBLE_EQ(valore("energy_mean"), 100.0);
    EXPECT_DOUBLE_EQ(valore("delta_v_mean"), 5.0);
    EXPECT_DOUBLE_EQ(valore("collisions_per_vh"), 16.0);
    EXPECT_DOUBLE_EQ(valore("dead_belt_per_vh"), 2.0);
    // No collisions, no exposure: no mean and no rate, an empty cell.
    r = core::RisultatoDataset{};
    EXPECT_TRUE(std::isnan(valore("energy_mean")));
    EXPECT_TRUE(std::isnan(valore("collisions_per_vh")));
    const std::vector<std::string> csv = core::righeDatasetCsv({r});
    // `rfind` with position 0 can match only at the start of the line, which makes it a prefix
    // test.
    EXPECT_EQ(csv[0].rfind("alternative,dataset,collisions,", 0), 0u);
    EXPECT_NE(csv[0].find(",energy_total,"), std::string::npos);
    // The commas on both sides demand a whole column name; without them "dead_belt" would also be
    // found inside "dead_belt_per_vh".
    EXPECT_NE(csv[0].find(",dead_belt,"), std::string::npos);
    EXPECT_NE(csv[0].find(",injured_belt,"), std::string::npos);
    EXPECT_NE(csv[0].find(",vehicle_hours,"), std::string::npos);
    EXPECT_NE(csv[1].find(",,"), std::string::npos);
}

// ----- comparison -----

core::Alternativa alternativa(const std::string& nome, const fs::path& cartella)
{
    core::Alternativa a;
    a.nome = nome;
    a.cartella = cartella;
    return a;
}

core::OpzioniConfronto opzioni()
{
    // The format is left unset, so the check has to find it from the files in the folders. The
    // decimal separator is the one `esegui` sets, which keeps the rows of both comparable.
    core::OpzioniConfronto o;
    o.numeri.setDecimalSeparator(',');
    return o;
}

TEST(Confronto, RefusesAlternativesThatCannotBeCompared)
{
    Cartella dir;
    const fs::path txt = dir.percorso / "txt", txt2 = dir.percorso / "txt2", csv = dir.percorso / "csv",
                   misto = dir.percorso / "misto", vuota = dir.percorso / "vuota";
    for (const fs::path& p : {txt, txt2, csv, misto, vuota})
        fs::create_directories(p);
    scriviAccodamento(txt / "a.txt");
    scriviAccodamento(txt2 / "a.txt");
    // The content is no trajectory, and need not be: the cases below expect a refusal that rests
    // on the extension.
    std::ofstream(csv / "a.csv") << "x\n";
    scriviAccodamento(misto / "a.txt");
    std::ofstream(misto / "b.csv") << "x\n";
    // The folder has a file in it, but none with a trajectory extension, so it must be refused
    // like an empty one.
    std::ofstream(vuota / "note.md") << "x\n";

    core::Alternativa diversa = alternativa("B", txt2);
    // Only B changes the angle; A keeps the default of 15 that the expected message quotes.
    diversa.impostazioni.Angolo = "20";
    core::Alternativa nonNumero = alternativa("B", txt2);
    // "five" also differs from A's grid size, yet the expected message is that it is not a number,
    // which tells the user more than a difference would.
    nonNumero.impostazioni.LatoArea = "five";
    struct Caso {
        std::vector<core::Alternativa> alternative;
        const char* messaggio;
    };
    // Each case breaks one rule and keeps to the others, so the message shows which check refused
    // it. Names matter because they become part of file names: two equal ones would collide, and a
    // slash would be taken as a folder.
    const Caso casi[] = {
        {{alternativa("A", txt)}, "at least two alternatives"},
        {{alternativa("A", txt), alternativa("A", txt2)}, "Two alternatives are named A"},
        {{alternativa("A", txt), alternativa("B/C", txt2)}, "file names cannot take"},
        {{alternativa("A", txt), alternativa("B", dir.percorso / "none")}, "no such folder"},
        {{alternativa("A", txt), alternativa("B", vuota)}, "holds no trajectory file"},
        {{alternativa("A", txt), alternativa("B", misto)}, "two formats (*.txt and *.csv)"},
        {{alternativa("A", txt), alternativa("B", csv)}, "The alternatives are of two formats"},
        {{alternativa("A", txt), diversa}, "\"Angle\" is 15 for A and 20 for B"},
        {{alternativa("A", txt), nonNumero}, "\"Grid size\" of alternative B is not a number"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.messaggio);
        try {
            // Returning at all is the failure here; the next line is reached only when no
            // exception was thrown.
            core::controllaAlternative(c.alternative, opzioni());
            ADD_FAILURE() << "accepted";
        } catch (const core::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.messaggio), std::string::npos) << e.what();
        }
    }
    // A chosen format reads only its own files: the mixed folder then holds one format.
    core::OpzioniConfronto scelto = opzioni();
    scelto.formato = core::FormatoTraiettorie::Corvina;
    const auto repliche =
        core::controllaAlternative({alternativa("A", txt), alternativa("B", misto)}, scelto);
    // `file` is indexed like the alternatives, so 1 is B. Its b.csv is left out and not reported
    // as a second format.
    EXPECT_EQ(repliche.file[1], std::vector<fs::path>{misto / "a.txt"});
}

/// An analysed alternative with one row per value of `collisioni` (vehicle-hours 1 each).
core::AlternativaAnalizzata analizzata(const std::string& nome, const std::vector<int>& collisioni)
{
    core::AlternativaAnalizzata a;
    a.alternativa.nome = nome;
    for (const int c : collisioni) {
        core::RisultatoDataset r;
        r.alternativa = nome;
        r.CollFr = c;
        // With one vehicle-hour in each row a rate equals its count, and the exposure itself never
        // varies, which the test of figures without variation relies on.
        r.oreVeicolo = 1.0;
        a.repliche.push_back(r);
    }
    return a;
}

const core::ConfrontoFigura& trova(const std::vector<core::ConfrontoFigura>& c, const std::string& figura,
                                   std::size_t alternativa)
{
    // The result is a reference into the caller's vector, which must outlive it. `alternativa` is
    // a position, where 0 is the reference A; the comparisons start at 1.
    for (const core::ConfrontoFigura& x : c)
        if (x.figura == figura && x.alternativa == alternativa)
            return x;
    throw std::runtime_error("no " + figura);
}

TEST(Confronto, TwoAlternativesFigureByFigure)
{
    const auto c = core::confrontaFigure({analizzata("A", {1, 3}), analizzata("B", {4, 6})});
    // One comparison per figure and per alternative after the first: with two alternatives,
    // exactly the number of figures.
    ASSERT_EQ(c.size(), core::FigureDataset().size());
    const core::ConfrontoFigura& n = trova(c, "collisions", 1);
    EXPECT_DOUBLE_EQ(n.a.media, 2.0);
    EXPECT_DOUBLE_EQ(n.b.media, 5.0);
    EXPECT_DOUBLE_EQ(n.welch.diff, 3.0);
    // Both variances are 2, so the standard error is sqrt(2/2 + 2/2) = 1.414 and t = 3 / 1.414 =
    // 2.121 on 2 degrees of freedom. There p = 1 - t / sqrt(t * t + 2), which is 1 - 3 / sqrt(13),
    // about 0.168.
    EXPECT_NEAR(n.welch.p, 1.0 - 3.0 / std::sqrt(13.0), 1e-10); // see the statistics tests
    EXPECT_NEAR(n.mannWhitney.p, 2.0 / 6.0, 1e-12);             // 2 of the C(4,2) splits
    EXPECT_TRUE(std::isnan(n.pWelchHolm));                      // two alternatives: no correction
    EXPECT_TRUE(n.nota.empty());
    // A figure without variation is marked with its reason.
    const core::ConfrontoFigura& ore = trova(c, "vehicle_hours", 1);
    // Every replication has the same exposure, so the variance is zero and the test would divide
    // zero by zero.
    EXPECT_TRUE(std::isnan(ore.welch.p));
    EXPECT_NE(ore.nota.find("no variation"), std::string::npos);
}

TEST(Confronto, FewerThanTwoReplicationsGiveTheMeansAndNa)
{
    const auto c = core::confrontaFigure({analizzata("A", {1, 3}), analizzata("B", {7})});
    const core::ConfrontoFigura& n = trova(c, "collisions", 1);
    EXPECT_DOUBLE_EQ(n.a.media, 2.0);
    EXPECT_DOUBLE_EQ(n.b.media, 7.0);
    EXPECT_DOUBLE_EQ(n.welch.diff, 5.0);
    // B's single value has no variance, since the divisor n - 1 is 0. The means and their
    // difference need none and are still given.
    EXPECT_TRUE(std::isnan(n.welch.p));
    EXPECT_TRUE(std::isnan(n.mannWhitney.p));
    EXPECT_TRUE(std::isnan(n.hedges.g));
    EXPECT_EQ(n.nota, "fewer than two replications with a value in B");

    core::EsitoConfronto e;
    e.alternative = {analizzata("A", {1, 3}), analizzata("B", {7})};
    e.confronti = c;
    const core::NumberFormat f;
    const auto rapporto = core::righeRapportoConfronto(e, f);
    bool trovata = false;
    for (const std::string& r : rapporto)
        trovata |= r.rfind("collisions\tB - A\t5\tn/a\tn/a\tn/a\tn/a\tn/a", 0) == 0;
    EXPECT_TRUE(trovata);
    const auto csv = core::righeComparisonCsv(e);
    EXPECT_EQ(csv[0].rfind("figure,alternative,mean_a,mean_b,diff,ci_low,ci_high,p_welch,p_mannwhitney,"
                           "hedges_g,",
                           0),
              0u);
    // The five empty cells after the difference 5 are the interval's two ends, both p values and
    // Hedges' g, in the header's order. The report writes "n/a" for the same values.
    EXPECT_EQ(csv[1].rfind("collisions,B,2,7,5,,,,,,A,2,1,", 0), 0u) << csv[1];
}

TEST(Confronto, ThreeAlternativesAddHolmAndWelchAnova)
{
    // The ANOVA groups of the statistics tests: F = 72/7 on 2 and 4 degrees of freedom.
    const auto c = core::confrontaFigure(
        {analizzata("A", {1, 2, 3}), analizzata("B", {3, 4, 5}), analizzata("C", {5, 6, 7})});
    const core::ConfrontoFigura& b = trova(c, "collisions", 1);
    const core::ConfrontoFigura& cc = trova(c, "collisions", 2);
    // Each group has variance 1 and weight 3, and the means are 2, 4 and 6. The weighted spread is
    // 3 * (4 + 0 + 4) / 2 = 12, Welch's divisor is 7/6, and 12 / (7/6) = 72/7. The result covers
    // all the groups, so it can be read from the entry of B or of C.
    EXPECT_NEAR(b.anova.F, 72.0 / 7.0, 1e-12);
    EXPECT_NEAR(cc.anova.p, 49.0 / 1849.0, 1e-10);
    // Holm over the two comparisons with A: the smaller p doubled, the larger at least that.
    const double piccolo = std::min(b.welch.p, cc.welch.p), grande = std::max(b.welch.p, cc.welch.p);
    // The smaller p is C's, about 0.008, and doubles to 0.016. B's is about 0.07, already above
    // that, so it stays as it is.
    EXPECT_NEAR(std::min(b.pWelchHolm, cc.pWelchHolm), 2.0 * piccolo, 1e-15);
    EXPECT_NEAR(std::max(b.pWelchHolm, cc.pWelchHolm), std::max(2.0 * piccolo, grande), 1e-15);
    EXPECT_DOUBLE_EQ(core::pWelchDecisivo(b), b.pWelchHolm);
}

TEST(Confronto, DifferenceOfAreaRatesCoversBothGrids)
{
    core::GrigliaValori a, b;
    // Both grids have the same cell size, so cells with equal row and column cover the same area
    // and can be subtracted.
    a.LatoArea = b.LatoArea = 5.0;
    a.righe = 1, a.colonne = 2, a.valori = {2.0, 4.0};
    b.righe = 2, b.colonne = 1, b.valori = {1.0, 3.0};
    // Per vehicle-hour: a over 2 h, b over 1 h; cells outside a grid count 0.
    const core::GrigliaValori d = core::differenzaAree(a, 2.0, b, 1.0);
    // The result takes the larger number of rows and of columns: 1 x 2 and 2 x 1 give 2 x 2,
    // stored row by row.
    ASSERT_EQ(d.righe, 2u);
    ASSERT_EQ(d.colonne, 2u);
    EXPECT_EQ(d.valori, (std::vector<double>{1.0 - 1.0, 0.0 - 2.0, 3.0 - 0.0, 0.0}));
    // No exposure gives cells of zero, not a division by zero, and the grid keeps its four cells.
    EXPECT_EQ(core::differenzaAree(a, 0.0, b, 0.0).valori, std::vector<double>(4, 0.0));
}

/// Cancels once the first replication has been analysed.
class FermaDopoUna : public core::Feedback {
public:
    void progress(std::int64_t done, std::int64_t total) override
    {
        // The four replications make one a quarter of the total. Multiplying avoids the rounding
        // of an integer division, and a total of 0 is left out because 0 >= 0 would cancel at
        // once.
        if (total > 0 && done * 4 >= total)
            fermato_ = true;
    }
    bool canceled() const override { return fermato_; }

private:
    bool fermato_ = false;
};

TEST(Confronto, RunsEveryReplicationAndStops)
{
    Cartella dir;
    const fs::path A = dir.percorso / "A", B = dir.percorso / "B";
    fs::create_directories(A);
    fs::create_directories(B);
    scriviAccodamento(A / "r1.txt", 4);
    scriviAccodamento(A / "r2.txt", 3);
    scriviAccodamento(B / "r1.txt", 4, 40.0);
    scriviAccodamento(B / "r2.txt", 3, 45.0);
    const std::vector<core::Alternativa> alternative{alternativa("A", A), alternativa("B", B)};
    const core::EsitoConfronto e = core::EseguiConfronto(alternative, opzioni(), core::silentFeedback());
    ASSERT_FALSE(e.interrotto);
    ASSERT_EQ(e.alternative.size(), 2u);
    const auto righe = core::righeDataset(e);
    // The rows come alternative by alternative and file by file, so the last one is r2 of B.
    ASSERT_EQ(righe.size(), 4u);
    EXPECT_EQ(righe[0].alternativa, "A");
    EXPECT_EQ(righe[3].alternativa, "B");
    EXPECT_EQ(righe[3].dataset, "r2");
    // Each replication's figures are those of its own run.
    EXPECT_EQ(core::righeDatasetCsv({righe[0], righe[1]}).back(),
              core::righeDatasetCsv({esegui({A / "r2.txt"}, A, true, 0)}).back().replace(0, 0, "A"));
    EXPECT_EQ(e.confronti.size(), core::FigureDataset().size());
    EXPECT_TRUE(e.alternative[0].aree.somma().righe > 0);
    EXPECT_FALSE(fs::exists(A / "Tabelle r1"));

    FermaDopoUna ferma;
    const core::EsitoConfronto fermato = core::EseguiConfronto(alternative, opzioni(), ferma);
    EXPECT_TRUE(fermato.interrotto);
    // A cancelled run also drops what it had already analysed, so no comparison can be built on
    // part of the replications.
    EXPECT_TRUE(fermato.alternative.empty());
    EXPECT_TRUE(fermato.confronti.empty());
}

} // namespace
