/*
 * Runs the batch command on small generated datasets and on the sample junction, then checks its
 * exit code, its two output streams and the files it leaves. Most tests pass an argument list to
 * esegui, which fills the two strings and returns the code; the last one starts the built program
 * through the shell. Code 0 means the run finished, 1 that a file could not be read, analysed or
 * written, and 2 that the command line or a setting was refused. Each test that needs files works
 * in a folder of its own, and several check that a failed run leaves no results there.
 */
#include "cli/batch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "supporto/batch.h"
#include "supporto/cartella.h"
#include "supporto/traiettorie.h"

namespace fs = std::filesystem;

namespace {

// Adds nothing to the fixture; TEST_F takes the suite name from the class, so the tests are listed
// under Batch.
class Batch : public ProvaBatch {};

TEST_F(Batch, CombinedRunOfOneFilePrintsAndWritesTheReport)
{
    Cartella dir;
    scriviAccodamento(dir.percorso / "rete1.txt");
    std::string out, err;
    ASSERT_EQ(esegui({(dir.percorso / "rete1.txt").string(), "--table"}, out, err), 0) << err;
    // Standard output is UTF-8 with plain line feeds, so the degree sign takes two bytes here. The
    // last figure is the sum: three collisions of 25000 make 75000, and the report below counts
    // the same three.
    EXPECT_NE(out.find("Angolo   0\xC2\xB0:\t25000,0000\t25000,00\t25000,00\t0,000\t0,000\t75000,000\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\nFile analizati:\t1\n"), std::string::npos);

    // Without --out the results go into "Tabelle" beside the input file.
    const fs::path tabelle = dir.percorso / "Tabelle";
    const std::string rapporto = leggi(tabelle / "Valori medi 3 L.0.txt");
    // Latin-1 with CR LF: the degree sign is one byte.
    EXPECT_NE(rapporto.find("Angolo   0\xB0:\t3\t:\t100,00\t%\t3,85\r\n"), std::string::npos);
    const std::string tabella = leggi(tabelle / "rete1 - tabella 3 L.0.txt");
    // Cuts out the first row; rfind with position 0 matches only at its start, so further columns
    // may follow these.
    EXPECT_EQ(tabella.substr(0, tabella.find("\r\n")).rfind("Istante\tV.Esa.\tVel.\tAng.\tTem.FR", 0), 0u);
    // The leading line break ties the match to the start of a row, so that "0,5" cannot be found
    // inside a longer number such as "10,5".
    EXPECT_NE(tabella.find("\r\n0,5\t1\t36\t0\t3\t2\t0\t0\t0\t25000\t"), std::string::npos);
}

TEST_F(Batch, FolderLayoutIndividuallyAndCombined)
{
    Cartella dir;
    scriviAccodamento(dir.percorso / "a.txt");
    scriviAccodamento(dir.percorso / "b.txt", 3);
    std::string out, err;
    const fs::path uscita = dir.percorso / "out";
    // The distraction time is written with a decimal comma and appears unchanged in the file
    // names: "2,5" gives "Valori medi 2,5 L.0.txt".
    ASSERT_EQ(esegui({dir.percorso.string(), "--individually", "--out", uscita.string(), "--distraction-time",
                      "2,5"},
                     out, err),
              0)
        << err;
    EXPECT_TRUE(fs::exists(uscita / "Tabelle a" / "Valori medi 2,5 L.0.txt"));
    EXPECT_TRUE(fs::exists(uscita / "Tabelle b" / "Valori medi 2,5 L.0.txt"));
    // The per-file table is written only on request, and --table was not given.
    EXPECT_FALSE(fs::exists(uscita / "Tabelle a" / "a - tabella 2,5 L.0.txt"));
    // Has to be checked before the combined run below, which creates this folder.
    EXPECT_FALSE(fs::exists(uscita / "Tabelle"));

    // The same folder and output, now combined: one report for both files. Its name is back to 3,
    // the time used when the option is absent.
    ASSERT_EQ(esegui({dir.percorso.string(), "--out", uscita.string()}, out, err), 0) << err;
    EXPECT_TRUE(fs::exists(uscita / "Tabelle" / "Valori medi 3 L.0.txt"));
    EXPECT_NE(out.find("File analizati:\t2\n"), std::string::npos);
}

TEST_F(Batch, RepeatedRunsGiveTheSameBytes)
{
    Cartella dir;
    std::string primo, secondo, err;
    const std::string sample = std::string(SONNAMBULO_SAMPLES) + "/incrocio/incrocio.txt";
    ASSERT_EQ(esegui({sample, "--table", "--out", (dir.percorso / "1").string()}, primo, err), 0) << err;
    ASSERT_EQ(esegui({sample, "--table", "--out", (dir.percorso / "2").string()}, secondo, err), 0) << err;
    // The elapsed time differs from run to run, so it is cut out up to the end of its line before
    // comparing. The label must be present: without it erase would get an invalid position and
    // throw.
    auto senzaTempo = [](std::string s) {
        const auto p = s.find("Tempo impiegato:");
        return s.erase(p, s.find('\n', p) - p);
    };
    EXPECT_EQ(senzaTempo(primo), senzaTempo(secondo));
    EXPECT_EQ(leggi(dir.percorso / "1/Tabelle/incrocio - tabella 3 L.0.txt"),
              leggi(dir.percorso / "2/Tabelle/incrocio - tabella 3 L.0.txt"));
    // Collisions straight on and to both sides.
    EXPECT_NE(primo.find("Angolo   0\xC2\xB0:\t"), std::string::npos);
    EXPECT_NE(primo.find("Angolo -15\xC2\xB0:\t"), std::string::npos);
    EXPECT_NE(primo.find("Angolo +15\xC2\xB0:\t"), std::string::npos);
}

TEST_F(Batch, Errors)
{
    Cartella dir;
    // The dataset is valid, so that in the cases using it the refusal can come only from the
    // option under test.
    scriviAccodamento(dir.percorso / "rete1.txt");
    const std::string file = (dir.percorso / "rete1.txt").string();
    // One command line with its expected exit code and a fragment of the error text. The values
    // sit at or beyond the limits: 120 is above the largest angle of 90, 0 is refused where a
    // value must be positive, 1E400 exceeds what a double can hold, and 2.5 uses a point where
    // "2,5" is accepted.
    struct Caso {
        std::vector<std::string> args;
        int codice;
        const char* messaggio;
    } casi[] = {
        {{}, 2, "no trajectory file"},
        {{file, "--colour"}, 2, "unknown option --colour"},
        {{file, "--scale"}, 2, "needs a value"},
        // Settings are refused before any work, each naming its box.
        {{file, "--distraction-time", "../x"}, 2, "\"Maximum distraction time [s]\" holds '../x'"},
        {{file, "--min-energy", "a/b"}, 2, "\"Min. energy threshold\" holds 'a/b'"},
        {{file, "--angle", "abc"}, 2, "\"Angle\" holds 'abc'"},
        {{file, "--angle", "120"}, 2, "from 0 to 90"},
        {{file, "--distraction-time", "0"}, 2, "greater than 0"},
        {{file, "--distraction-time", "-1"}, 2, "greater than 0"},
        {{file, "--distraction-time", "1E400"}, 2, "Maximum distraction time"},
        {{file, "--scale", "0"}, 2, "\"Graphic drawing scale\" holds '0'"},
        {{file, "--scale", "-2"}, 2, "Graphic drawing scale"},
        {{file, "--grid", "0"}, 2, "\"Grid size\" holds '0'"},
        {{file, "--scale", "2.5"}, 2, "the decimal separator is a comma"},
        {{(dir.percorso / "nothing.txt").string()}, 1, "no such file"},
        // A folder as the network: the project's error, naming it.
        {{file, "--network", dir.percorso.string()}, 1, ": cannot read the file (Is a directory)"},
    };
    for (const auto& c : casi) {
        // Names the case in a failure message, since all of them share the same two checks.
        SCOPED_TRACE(c.messaggio);
        std::string out, err;
        EXPECT_EQ(esegui(c.args, out, err), c.codice);
        EXPECT_NE(err.find(c.messaggio), std::string::npos) << err;
    }
    // Checked once after the loop: none of the refused commands may have created the results
    // folder beside the dataset.
    EXPECT_FALSE(fs::exists(dir.percorso / "Tabelle"));
}

TEST_F(Batch, AFolderWithoutRegularTrajectoryFiles)
{
    // A sub-folder named like a trajectory file and a dangling link: nothing to analyse, no crash.
    Cartella dir;
    fs::create_directories(dir.percorso / "x.txt");
    // The link's target does not exist, so the name ends in .txt but there is no file behind it.
    fs::create_symlink(dir.percorso / "assente", dir.percorso / "y.txt");
    std::string out, err;
    EXPECT_EQ(esegui({dir.percorso.string()}, out, err), 1);
    // Compares the whole text rather than a fragment, so any further message would fail the test.
    EXPECT_EQ(err,
              "sonnambulo-batch: " + dir.percorso.string() + ": the folder holds no .txt trajectory file\n");
    EXPECT_FALSE(fs::exists(dir.percorso / "Tabelle"));
}

TEST_F(Batch, FaultyRunsLeaveNoResultBehind)
{
    const fs::path difetti = fs::path(SONNAMBULO_TEST_DATA) / "difetti";
    Cartella dir;
    // Georeferenced coordinates: maps no picture can hold, refused before the report is written.
    {
        std::string out, err;
        const fs::path g = difetti / "georeferenziato.txt";
        EXPECT_EQ(esegui({g.string(), "--table", "--out", (dir.percorso / "g").string()}, out, err), 1);
        EXPECT_NE(err.find(g.string() + ": The maps of the working area of "), std::string::npos) << err;
        EXPECT_NE(err.find("at the graphic drawing scale 2 would be"), std::string::npos) << err;
        // Not even the output folder may be created when the maps are refused.
        EXPECT_FALSE(fs::exists(dir.percorso / "g"));
    }
    // A combined run whose second file fails: no table of the first, the failed file named.
    scriviAccodamento(dir.percorso / "a.txt");
    // The copy is named b.txt beside the valid a.txt, so the combined run holds one good and one
    // bad dataset.
    fs::copy_file(difetti / "velocita_1e300.txt", dir.percorso / "b.txt");
    {
        std::string out, err;
        EXPECT_EQ(esegui({dir.percorso.string(), "--table"}, out, err), 1);
        EXPECT_NE(err.find((dir.percorso / "b.txt").string() + ", line 5, column 3: '1E300' is not a speed"),
                  std::string::npos)
            << err;
        // The valid a.txt leaves no table either: a combined run gives all its results or none.
        EXPECT_FALSE(fs::exists(dir.percorso / "Tabelle"));
    }
    // A report saved beside the datasets is no dataset: skipped, named, and the run goes on.
    fs::remove(dir.percorso / "b.txt");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the command reads the folder.
    std::ofstream(dir.percorso / "Valori medi 3 L.0.txt", std::ios::binary) << "Energia impatto\tMin\r\n";
    {
        std::string out, err;
        // Unlike the faulty dataset above, which ends the run with 1, a file that is not a
        // trajectory file at all is only reported, and the code stays 0.
        ASSERT_EQ(esegui({dir.percorso.string()}, out, err), 0) << err;
        EXPECT_NE(
            out.find("File analizati:\t1\nFile non analizzato, non e' un file di traiettorie:\tValori medi 3 "
                     "L.0.txt\n"),
            std::string::npos)
            << out;
    }
}

TEST_F(Batch, BothEnginesWriteTheSameFilesAndTimingsGoToStderr)
{
    Cartella dir;
    const std::string sample = std::string(SONNAMBULO_SAMPLES) + "/incrocio/incrocio.txt";
    const std::string rete = std::string(SONNAMBULO_SAMPLES) + "/incrocio/incrocio.ost";
    std::string veloce, riferimento, err;
    // No --engine here, so this run uses the default engine; the second one asks for the reference
    // engine with otherwise equal input.
    ASSERT_EQ(
        esegui({sample, "--network", rete, "--table", "--timings", "--out", (dir.percorso / "f").string()},
               veloce, err),
        0)
        << err;
    for (const char* fase : {"timing load ", "timing analysis ", "timing write ", "timing total "})
        EXPECT_NE(err.find(fase), std::string::npos) << fase;
    // Timings must stay off standard output, where they would differ between runs and spoil the
    // comparison below.
    EXPECT_EQ(veloce.find("timing"), std::string::npos);
    ASSERT_EQ(esegui({sample, "--network", rete, "--table", "--engine", "reference", "--out",
                      (dir.percorso / "r").string()},
                     riferimento, err),
              0)
        << err;
    auto senzaTempo = [](std::string s) {
        const auto p = s.find("Tempo impiegato:");
        return s.erase(p, s.find('\n', p) - p);
    };
    EXPECT_EQ(senzaTempo(veloce), senzaTempo(riferimento));
    // The pictures are compared byte for byte as well, so the engines must agree in every pixel
    // and in how the files are encoded.
    for (const char* file :
         {"incrocio - tabella 3 L.0.txt", "Collisioni 3 L.0.png", "Tipi sbandamenti 3 L.0.png"})
        EXPECT_EQ(leggi(dir.percorso / "f/Tabelle" / file), leggi(dir.percorso / "r/Tabelle" / file)) << file;

    std::string out;
    // An unknown engine name is refused as a usage error rather than replaced by the default.
    EXPECT_EQ(esegui({sample, "--engine", "quick"}, out, err), 2);
}

TEST_F(Batch, AreasWriteTheirTablesAndPicturesAlikeWithBothEngines)
{
    Cartella dir;
    const std::string sample = std::string(SONNAMBULO_SAMPLES) + "/incrocio/incrocio.txt";
    const std::string rete = std::string(SONNAMBULO_SAMPLES) + "/incrocio/incrocio.ost";
    std::string out, err;
    // Each engine writes into a folder bearing its own name, which the loop below relies on to
    // pair the files.
    for (const char* motore : {"fast", "reference"})
        ASSERT_EQ(esegui({sample, "--areas", "--network", rete, "--engine", motore, "--out",
                          (dir.percorso / motore).string()},
                         out, err),
                  0)
            << err;
    int aree = 0, png = 0;
    for (const auto& e : fs::directory_iterator(dir.percorso / "fast" / "Tabelle")) {
        const std::string nome = e.path().filename().string();
        // Skips the other results in the folder; only names beginning with "Aree " are compared.
        if (nome.rfind("Aree ", 0) != 0)
            continue;
        ++aree;
        // The comparison yields 0 or 1, so this counts the pictures among the area files.
        png += e.path().extension() == ".png";
        EXPECT_EQ(leggi(e.path()), leggi(dir.percorso / "reference" / "Tabelle" / nome)) << nome;
    }
    // The fixed totals keep the loop from passing with nothing compared: 72 files, of which 48 are
    // pictures and 24 are not.
    EXPECT_EQ(aree, 72);
    EXPECT_EQ(png, 48);
    EXPECT_EQ(leggi(dir.percorso / "fast/Tabelle/Aree Feriti Totale 3  L.0.txt").substr(0, 10),
              "Total\t0\t5\t");

    // Without the option no area file; a picture that cannot be written stops the command, named.
    ASSERT_EQ(esegui({sample, "--out", (dir.percorso / "senza").string()}, out, err), 0) << err;
    EXPECT_FALSE(fs::exists(dir.percorso / "senza/Tabelle/Aree energia totale Totale 3  L.0.txt"));
    // Puts a folder where the picture should go. The entry inside keeps it from being empty, so it
    // can be neither opened for writing nor simply removed as an empty folder.
    fs::create_directories(dir.percorso / "senza/Tabelle/Aree energia media Totale 3  L.0.png/occupato");
    EXPECT_EQ(esegui({sample, "--areas", "--out", (dir.percorso / "senza").string()}, out, err), 1);
    EXPECT_NE(err.find("Aree energia media Totale 3  L.0.png"), std::string::npos) << err;
}

TEST_F(Batch, ProcessExitStatusAndStreams)
{
    const std::string cmd = std::string(SONNAMBULO_BATCH) + " --colour > /dev/null 2>&1";
    const int rc = std::system(cmd.c_str());
    // The exit status can be read only if the shell ended normally, so this check has to come
    // first.
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 2);
}

} // namespace
