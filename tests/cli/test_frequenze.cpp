/*
 * Checks the tables that count how often each value occurs, first as --frequencies writes them and
 * then as the frequencies subcommand reads one back. The sample is analysed once in this process
 * for its raw lists; tabellaIndipendente counts these by its own method, and the command's files
 * must equal the result byte for byte. The subcommand tests start from kTabella or from a small
 * faulty table instead, and check the thresholds table, the pictures and the error messages. Each
 * test works in its own local Cartella.
 */
#include "cli/batch.h"

#include "core/analysis/esecuzioni.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <filesystem>

#include "supporto/batch.h"
#include "supporto/cartella.h"

namespace fs = std::filesystem;

namespace {

/// An occurrence table computed apart from the program's own code: each list element rounded on
/// its own, the values counted by comparing every pair, sorted by repeated selection, and written
/// as integers (every rounded value is one).
std::string tabellaIndipendente(const std::string& nome, const std::vector<float>& valori, double unita)
{
    // distinti and conteggi run in parallel, so every swap below is done in both.
    std::vector<double> distinti;
    std::vector<long long> conteggi;
    std::vector<float> arrotondati;
    // nearbyint sends ties to the even neighbour in the default rounding mode: with unit 1000,
    // 2500 becomes 2.5, then 2, then 2000, while 3500 becomes 4000.
    for (const float x : valori)
        arrotondati.push_back(static_cast<float>(std::nearbyint(static_cast<double>(x) / unita) * unita));
    for (const float x : arrotondati) {
        bool visto = false;
        for (const double d : distinti)
            visto = visto || d == x;
        if (visto)
            continue;
        long long n = 0;
        for (const float y : arrotondati)
            n += y == x;
        distinti.push_back(x);
        conteggi.push_back(n);
    }
    // After round i the smallest remaining value stands at i: 3, 1, 2 becomes 1, 3, 2 and then 1,
    // 2, 3.
    for (std::size_t i = 0; i < distinti.size(); ++i)
        for (std::size_t j = i + 1; j < distinti.size(); ++j)
            if (distinti[j] < distinti[i]) {
                std::swap(distinti[i], distinti[j]);
                std::swap(conteggi[i], conteggi[j]);
            }
    std::string testo = nome + "\tOccorrenze\r\n";
    for (std::size_t i = 0; i < distinti.size(); ++i) {
        // Guards the cast below, which would silently drop a fraction.
        EXPECT_EQ(distinti[i], std::trunc(distinti[i]));
        testo +=
            std::to_string(static_cast<long long>(distinti[i])) + "\t" + std::to_string(conteggi[i]) + "\r\n";
    }
    return testo;
}

std::vector<float> unite(const std::vector<float>& a, const std::vector<float>& b,
                         const std::vector<float>& c)
{
    std::vector<float> tutte(a);
    tutte.insert(tutte.end(), b.begin(), b.end());
    tutte.insert(tutte.end(), c.begin(), c.end());
    return tutte;
}

class Frequenze : public ProvaBatch {};

TEST_F(Frequenze, FourTablesOfTheSampleEqualAnIndependentCount)
{
    Cartella dir;
    const fs::path sample = fs::path(SONNAMBULO_SAMPLES) / "incrocio" / "incrocio.txt";

    // The same analysis in this process, without the tables: its per-collision lists.
    core::Modello m;
    m.formato.setDecimalSeparator(',');
    core::OspiteEsecuzione ospite;
    // Fills the lists inside m, which a then refers to, so m must outlive the comparisons. Its
    // folder is apart from those of the command's runs.
    core::AnalisiMultipla(m, {sample}, dir.percorso / "riferimento", ospite, core::silentFeedback());
    const auto& a = m.risultati.acc;
    ASSERT_GT(a.EnergFR.size() + a.EnergSX.size() + a.EnergDX.size(), 1000u)
        << "a run without collisions proves nothing";

    // nome also names the output folder, so it must differ between cases. unita is what
    // tabellaIndipendente rounds by and has to match the options: 1000 stands for the run without
    // --round-frequencies.
    struct Caso {
        const char* nome;
        std::vector<std::string> opzioni;
        double unita;
    } casi[] = {{"default unit", {}, 1000}, {"unit 1", {"--round-frequencies", "1"}, 1}};
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        const fs::path uscita = dir.percorso / caso.nome;
        std::vector<std::string> args = {"--frequencies", sample.string(), "--out", uscita.string()};
        args.insert(args.end(), caso.opzioni.begin(), caso.opzioni.end());
        std::string out, err;
        ASSERT_EQ(esegui(args, out, err), 0) << err;
        EXPECT_NE(out.find("\n\nOccorrenze Energia:\t"), std::string::npos) << out;
        EXPECT_NE(out.find("\nOccorrenze DifferenzaVettoriVelocita:\t"), std::string::npos) << out;

        const fs::path tabelle = uscita / "Tabelle";
        EXPECT_EQ(leggi(tabelle / "Occorrenze - Energia 3 L.0.txt"),
                  tabellaIndipendente("Energia", unite(a.EnergFR, a.EnergSX, a.EnergDX), caso.unita));
        // The unit stays 1 in both cases, here and for DifferenzaVettoriVelocita; only Energia and
        // Gravita follow --round-frequencies.
        EXPECT_EQ(leggi(tabelle / "Occorrenze - Distrazione 3 L.0.txt"),
                  tabellaIndipendente("Distrazione", unite(a.DistrFR, a.DistrSX, a.DistrDX), 1));
        EXPECT_EQ(leggi(tabelle / "Occorrenze - Gravita 3 L.0.txt"),
                  tabellaIndipendente("Gravita", unite(a.GravFR, a.GravSX, a.GravDX), caso.unita));
        EXPECT_EQ(leggi(tabelle / "Occorrenze - DifferenzaVettoriVelocita 3 L.0.txt"),
                  tabellaIndipendente("DifferenzaVettoriVelocita", a.DiffVettVelocTot, 1));
    }
}

TEST_F(Frequenze, IndividuallyEachDatasetWritesIntoItsOwnFolder)
{
    Cartella dir;
    const fs::path cartella = fs::path(SONNAMBULO_SAMPLES) / "cartella";
    std::string out, err;
    ASSERT_EQ(esegui({"--frequencies", "--individually", cartella.string(), "--out", dir.percorso.string()},
                     out, err),
              0)
        << err;
    // Three datasets by four tables: twelve files, each in the folder named after its dataset.
    for (const char* nome : {"incrocio_seed101", "incrocio_seed202", "incrocio_seed303"})
        for (const char* tabella : {"Energia", "Distrazione", "Gravita", "DifferenzaVettoriVelocita"})
            EXPECT_TRUE(fs::exists(dir.percorso / (std::string("Tabelle ") + nome) /
                                   (std::string("Occorrenze - ") + tabella + " 3 L.0.txt")))
                << nome << " " << tabella;
    EXPECT_FALSE(fs::exists(dir.percorso / "Tabelle"));
}

// The counts add up to 1000, so a percentage is the count divided by ten: 503 gives 50,300.
const std::string kTabella = "Energia\tOccorrenze\r\n"
                             "0\t280\r\n"
                             "1000\t223\r\n"
                             "3000\t97\r\n"
                             "20000\t200\r\n"
                             "600000\t200\r\n";

TEST_F(Frequenze, SubcommandWritesPyramidChartAndThresholdsTable)
{
    Cartella dir;
    const fs::path tabella = dir.percorso / "Occorrenze - Energia 3 L.0.txt";
    scrivi(tabella, kTabella);
    // A row counts the values above the threshold before it, up to and including its own; the last
    // row repeats the last threshold and takes what lies above. By default 0 and 1000 fall under
    // 2500 (280 + 223 = 503), 3000 under 10000, 20000 under 50000, and 600000 is left for the last
    // row. With a typed threshold of 1000, the value 1000 still counts in the first row.
    struct Caso {
        const char* nome;
        std::vector<std::string> opzioni;
        std::string soglie;
    } casi[] = {
        {"default thresholds",
         {},
         "Frequenza\t%Frequenza\tSoglie\r\n503\t50,300\t2500\r\n97\t9,700\t10000\r\n200\t20,000\t50000\r\n"
         "0\t0,000\t100000\r\n0\t0,000\t500000\r\n200\t20,000\t500000\r\n"},
        {"typed thresholds",
         {"--thresholds", "1000;2,5e4;2,5e4"},
         "Frequenza\t%Frequenza\tSoglie\r\n503\t50,300\t1000\r\n297\t29,700\t2,5e4\r\n200\t20,000\t2,"
         "5e4\r\n"},
        {"uniform thresholds",
         {"--uniform", "3"},
         "Frequenza\t%Frequenza\tSoglie\r\n800\t80,000\t200000\r\n0\t0,000\t400000\r\n200\t20,"
         "000\t400000\r\n"},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        const fs::path uscita = dir.percorso / caso.nome;
        std::vector<std::string> args = {"frequencies", tabella.string(), "--out", uscita.string()};
        args.insert(args.end(), caso.opzioni.begin(), caso.opzioni.end());
        std::string out, err;
        ASSERT_EQ(esegui(args, out, err), 0) << err;
        EXPECT_EQ(out.rfind("Caricati 5 valori\nFrequenza\t%Frequenza\tSoglie\n", 0), 0u) << out;
        // For --uniform 3 the step is 600000 / 3 = 200000: four values lie below the first
        // threshold (280 + 223 + 97 + 200 = 800), none up to 400000, and 600000 falls in the last
        // row. Typed thresholds keep their spelling, such as 2,5e4.
        EXPECT_EQ(leggi(uscita / "Grafico soglie.txt"), caso.soglie);
        const QImage piramide(QString::fromStdString((uscita / "Grafico piramide.png").string()));
        // An ASSERT, since pixelColor needs coordinates inside the picture; a missing file gives
        // an empty size and stops here.
        ASSERT_EQ(piramide.size(), QSize(494, 529));
        EXPECT_EQ(piramide.pixelColor(247, 28).red(), 255); // the red apex, inside the picture
        EXPECT_LT(piramide.pixelColor(247, 28).green(), 80);
        EXPECT_EQ(QImage(QString::fromStdString((uscita / "Grafico frequenze.png").string())).size(),
                  QSize(400, 318));
    }
}

TEST_F(Frequenze, SubcommandErrors)
{
    Cartella dir;
    const fs::path buona = dir.percorso / "buona.txt";
    scrivi(buona, kTabella);
    const fs::path rotta = dir.percorso / "rotta.txt";
    scrivi(rotta, "Energia\tOccorrenze\r\n1000\t3\r\n2000\tmolte\r\n");
    const fs::path nulla = dir.percorso / "nulla.txt";
    // Well formed, but its only count is 0, so no percentage of the total can be formed.
    scrivi(nulla, "Energia\tOccorrenze\r\n1000\t0\r\n");
    const std::string uscita = (dir.percorso / "out").string();
    // Code 1 goes with a table or threshold whose content is refused, code 2 with options that are
    // absent, out of range or exclude each other.
    struct Caso {
        std::vector<std::string> args;
        int stato;
        const char* messaggio;
    } casi[] = {
        {{"frequencies", rotta.string(), "--out", uscita},
         1,
         "line 3: field 2 (the count) \"molte\" is not an integer"},
        {{"frequencies", nulla.string(), "--out", uscita}, 1, "total 0"},
        {{"frequencies", buona.string(), "--out", uscita, "--thresholds", "1;x"}, 1, "row 2"},
        {{"frequencies", buona.string()}, 2, "--out DIR is needed"},
        {{"frequencies", buona.string(), "--out", uscita, "--uniform", "1"}, 2, "--uniform"},
        {{"frequencies", buona.string(), "--out", uscita, "--uniform", "3", "--thresholds", "1"},
         2,
         "exclude"},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.messaggio);
        std::string out, err;
        EXPECT_EQ(esegui(caso.args, out, err), caso.stato);
        EXPECT_NE(err.find(caso.messaggio), std::string::npos) << err;
    }
    EXPECT_FALSE(fs::exists(uscita));
}

} // namespace
