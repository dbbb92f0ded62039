// The batch command on comma-separated trajectory files: the format, the conversion, the runs.

#include "cli/batch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "supporto/batch.h"
#include "supporto/cartella.h"

namespace fs = std::filesystem;

namespace {

class BatchSsam : public ConCartella<ProvaBatch> {
protected:
    /// Car 1 driving along +X at 36 km/h for the instants 0..4 towards car 2 standing 30 m ahead
    /// (instants 0..11 at 0.5 s); with `lontano`, a third car standing far up and to the left.
    void scriviAccodamento(const fs::path& file, bool lontano = false)
    {
        std::ofstream out(file, std::ios::binary);
        for (int k = 1; k <= 15; ++k)
            out << "intestazione " << k << "\r\n";
        for (int k = 0; k < 12; ++k) {
            const std::string t = std::to_string(k / 2) + (k % 2 ? ".5" : "");
            out << t << "\r\n";
            if (k <= 4)
                out << t << ",1,0,1," << 5 * k + 4 << ",10," << 5 * k << ",10,4,2,36,0\r\n";
            out << t << ",2,0,1,34,10,30,10,4,2,0,0\r\n";
            if (lontano)
                out << t << ",3,0,1,-196,500,-200,500,4,2,0,0\r\n";
        }
    }
};

} // namespace

TEST_F(BatchSsam, TheSampleAndItsConversionGiveTheSameResults)
{
    fs::create_directories(dir_ / "ssam");
    fs::copy_file(fs::path(SONNAMBULO_SAMPLES) / "incrocio" / "incrocio.csv", dir_ / "ssam" / "incrocio.csv");
    const std::string csv = (dir_ / "ssam" / "incrocio.csv").string();
    const fs::path conversione = dir_ / "testo" / "incrocio.txt";
    fs::create_directories(conversione.parent_path());

    // The conversion alone: no analysis, nothing else written.
    std::string out, err;
    ASSERT_EQ(esegui({csv, "--export-ssam", conversione.string()}, out, err), 0) << err;
    EXPECT_EQ(out, "");
    EXPECT_EQ(leggi(conversione).rfind("\xEF\xBB\xBFTABELLA RISULTATI TEMPORALI importata da SSAM\r\n", 0),
              0u);
    EXPECT_FALSE(fs::exists(dir_ / "ssam" / "Tabelle"));

    std::string daSsam, daTesto;
    ASSERT_EQ(esegui({csv, "--table"}, daSsam, err), 0) << err;
    ASSERT_EQ(esegui({conversione.string(), "--table"}, daTesto, err), 0) << err;
    EXPECT_NE(daSsam.find("Traiettorie:\tincrocio\n"), std::string::npos) << daSsam;
    EXPECT_NE(daSsam.find("Angolo -15\xC2\xB0:\t"), std::string::npos);
    EXPECT_EQ(senzaTempo(daSsam), senzaTempo(daTesto));
    for (const char* file :
         {"incrocio - tabella 3 L.0.txt", "Collisioni 3 L.0.png", "Tipi sbandamenti 3 L.0.png"})
        EXPECT_EQ(leggi(dir_ / "ssam" / "Tabelle" / file), leggi(dir_ / "testo" / "Tabelle" / file)) << file;

    // With an output asked for, the conversion comes with the analysis.
    fs::remove(conversione);
    ASSERT_EQ(
        esegui({csv, "--export-ssam", conversione.string(), "--out", (dir_ / "out").string()}, out, err), 0)
        << err;
    EXPECT_TRUE(fs::exists(conversione));
    EXPECT_EQ(senzaTempo(out), senzaTempo(daSsam));
}

TEST_F(BatchSsam, CombinedRunDrawsTheCommonRoadOnTheSamePixels)
{
    // The second file adds a car far away; in one frame, the collisions of the cars the two files
    // share fall where they fall when the second file is analysed twice.
    scriviAccodamento(dir_ / "a.csv");
    scriviAccodamento(dir_ / "b.csv", true);
    std::string out, err;
    ASSERT_EQ(esegui({(dir_ / "a.csv").string(), (dir_ / "b.csv").string(), "--out", (dir_ / "ab").string()},
                     out, err),
              0)
        << err;
    ASSERT_EQ(esegui({(dir_ / "b.csv").string(), (dir_ / "b.csv").string(), "--out", (dir_ / "bb").string()},
                     out, err),
              0)
        << err;
    EXPECT_NE(out.find("Collisioni:\t3\t"), std::string::npos) << out;
    for (const char* file : {"Collisioni 3 L.0.png", "Tipi sbandamenti 3 L.0.png"})
        EXPECT_EQ(leggi(dir_ / "ab" / "Tabelle" / file), leggi(dir_ / "bb" / "Tabelle" / file)) << file;
}

TEST_F(BatchSsam, FormatOfTheFilesAndFolders)
{
    scriviAccodamento(dir_ / "a.csv");
    scriviAccodamento(dir_ / "b.csv", true);
    std::ofstream(dir_ / "c.txt") << "titolo\r\nsenza colonne\r\n";
    const std::string a = (dir_ / "a.csv").string();
    const std::string cartella = dir_.string();
    const std::string uscita = (dir_ / "out").string();
    std::string out, err;

    ASSERT_EQ(esegui({"--format", "ssam", cartella, "--out", uscita}, out, err), 0) << err;
    EXPECT_NE(out.find("File analizati:\t2\n"), std::string::npos) << out;
    ASSERT_EQ(esegui({"--format=ssam", cartella, "--individually", "--out", uscita}, out, err), 0) << err;
    EXPECT_TRUE(fs::exists(dir_ / "out" / "Tabelle b" / "Valori medi 3 L.0.txt"));

    const struct {
        std::vector<std::string> args;
        int codice;
        const char* messaggio;
    } casi[] = {
        {{cartella}, 1, "Manca una delle colonne"}, // a folder takes its .txt files by default
        {{"--format", "corvina", a}, 1, "Manca una delle colonne"},
        {{"--format", "tsv", a}, 2, "--format must be ssam or corvina"},
        {{a, (dir_ / "c.txt").string()}, 2, "two formats"},
        {{"--export-ssam", uscita + "/x.txt", cartella}, 2, "--export-ssam converts one"},
        {{"--export-ssam", uscita + "/x.txt", (dir_ / "c.txt").string()}, 2, "--export-ssam converts one"},
        {{"--export-ssam", uscita + "/x.txt", a, a}, 2, "--export-ssam converts one"},
        {{(dir_ / "c.txt").string(), "--format", "ssam"}, 1, "the file has no time line"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.messaggio);
        EXPECT_EQ(esegui(c.args, out, err), c.codice) << err;
        EXPECT_NE(err.find(c.messaggio), std::string::npos) << err;
    }
}
