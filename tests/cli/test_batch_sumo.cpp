// The batch command on the SUMO simulator's files: floating-car data against its conversion, the
// format found by the root element, the options that go together and the faults of a file.

#include "cli/batch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "supporto/batch.h"
#include "supporto/cartella.h"

namespace fs = std::filesystem;

namespace {

// Inputs shared by the tests; a run without --out writes its Tabelle folder beside the input, so
// the trajectory file is copied into dir_ before such a run.
const fs::path kScenario = fs::path(SONNAMBULO_TEST_DATA) / "sumo" / "incrocio";

class BatchSumo : public ConCartella<ProvaBatch> {
protected:
    /// The cells of the lines of a table file.
    static std::vector<std::vector<std::string>> righe(const std::string& testo)
    {
        std::vector<std::vector<std::string>> r;
        std::istringstream in(testo);
        for (std::string riga; std::getline(in, riga);) {
            // getline removes the LF only; a CR left behind would stick to the last cell of the
            // row.
            if (!riga.empty() && riga.back() == '\r')
                riga.pop_back();
            // Starts with one empty cell because a tab opens the next one: a line with n tabs
            // gives n + 1 cells, empty ones included, so a column index means the same in every
            // row.
            std::vector<std::string> celle(1);
            for (const char c : riga)
                if (c == '\t')
                    celle.emplace_back();
                else
                    celle.back().push_back(c);
            r.push_back(std::move(celle));
        }
        return r;
    }
    static std::string file(const char* nome) { return (kScenario / nome).string(); }
};

} // namespace

TEST_F(BatchSumo, FloatingCarDataAndItsConversionGiveTheSameCollisions)
{
    // The two inputs lie in separate folders but share the stem fcd, so both runs write tables of
    // the same name without overwriting each other.
    fs::create_directories(dir_ / "sumo");
    fs::copy_file(kScenario / "fcd.xml.gz", dir_ / "sumo" / "fcd.xml.gz");
    const std::string fcd = (dir_ / "sumo" / "fcd.xml.gz").string();
    const fs::path conversione = dir_ / "testo" / "fcd.txt";
    fs::create_directories(conversione.parent_path());

    // The conversion alone: nothing analysed, nothing else written.
    std::string out, err;
    ASSERT_EQ(esegui({"--fcd", "--vtypes", file("incrocio.rou.xml"), "--sumo-net", file("incrocio.net.xml"),
                      fcd, "--export-sumo", conversione.string()},
                     out, err),
              0)
        << err;
    EXPECT_EQ(out, "");
    // rfind with position 0 can match only at the start, so this checks the prefix: the three
    // bytes of the UTF-8 mark, then the title line.
    EXPECT_EQ(leggi(conversione).rfind("\xEF\xBB\xBFTABELLA RISULTATI TEMPORALI importata da SUMO\r\n", 0),
              0u);
    EXPECT_FALSE(fs::exists(dir_ / "sumo" / "Tabelle"));

    std::string daSumo, daTesto;
    ASSERT_EQ(esegui({"--fcd", "--vtypes", file("incrocio.rou.xml"), "--sumo-net", file("incrocio.net.xml"),
                      fcd, "--table"},
                     daSumo, err),
              0)
        << err;
    EXPECT_EQ(err.find("vehicle types not found"), std::string::npos) << "every type is given: " << err;
    ASSERT_EQ(esegui({conversione.string(), "--table"}, daTesto, err), 0) << err;
    EXPECT_NE(daSumo.find("Traiettorie:\tfcd\n"), std::string::npos) << daSumo;
    EXPECT_EQ(daSumo.find("Collisioni:\t0\t"), std::string::npos)
        << "a run without collisions proves nothing";
    EXPECT_EQ(senzaTempo(daSumo), senzaTempo(daTesto));
    // The table names the vehicles by their ids, the conversion by their numbers: one to one, every
    // other cell the same.
    const std::string tabella = "fcd - tabella 3 L.0.txt";
    const auto righeSumo = righe(leggi(dir_ / "sumo" / "Tabelle" / tabella));
    const auto righeTesto = righe(leggi(dir_ / "testo" / "Tabelle" / tabella));
    // Both size checks are ASSERTs since the loop indexes the two tables with the same r; asking
    // for more than ten rows keeps a bare heading from passing.
    ASSERT_EQ(righeSumo.size(), righeTesto.size());
    ASSERT_GT(righeSumo.size(), 10u);
    // One map for each direction, as one alone would let two vehicles share a number: with a and b
    // both written as 1, numeri accepts a to 1 and b to 1, while ids already has 1 for a and fails
    // on b.
    std::map<std::string, std::string> numeri, ids;
    for (std::size_t r = 0; r < righeSumo.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        ASSERT_EQ(righeSumo[r].size(), righeTesto[r].size());
        for (std::size_t c = 0; c < righeSumo[r].size(); ++c) {
            const std::string &a = righeSumo[r][c], &b = righeTesto[r][c];
            // Row 0 is the heading and must match literally. Columns 1, 5, 11 and 17 carry the
            // vehicle names; an empty one goes to the plain comparison, so it must be empty in the
            // text table too.
            if (r > 0 && (c == 1 || c == 5 || c == 11 || c == 17) && !a.empty()) {
                // try_emplace stores the pair when the key is new and otherwise keeps the old
                // entry, returning it either way: the first sighting fixes the pairing, later ones
                // are checked against it.
                EXPECT_EQ(numeri.try_emplace(a, b).first->second, b) << a;
                EXPECT_EQ(ids.try_emplace(b, a).first->second, a) << b;
            } else {
                EXPECT_EQ(a, b) << "column " << c;
            }
        }
    }
    // The lanes are painted under the SUMO run's maps only.
    EXPECT_NE(leggi(dir_ / "sumo" / "Tabelle" / "Collisioni 3 L.0.png"),
              leggi(dir_ / "testo" / "Tabelle" / "Collisioni 3 L.0.png"));

    // Without --fcd the file is known by its root element; without the types it is analysed with
    // the passenger car's sizes, the types named once.
    std::string senzaTipi;
    ASSERT_EQ(esegui({fcd, "--out", (dir_ / "senza").string()}, senzaTipi, err), 0) << err;
    EXPECT_NE(err.find("vehicle types not found in the vehicle type files, given the sizes and mass of a "
                       "passenger car: auto, furgone, bus\n"),
              std::string::npos)
        << err;
    // The sizes enter the analysis, so an equal report would mean that --vtypes has no effect.
    EXPECT_NE(senzaTempo(senzaTipi), senzaTempo(daSumo));
}

TEST_F(BatchSumo, FoldersOptionsAndFaults)
{
    // A folder of the simulator's files: its trajectory files are the datasets, the others not.
    const fs::path cartella = dir_ / "scenario";
    fs::create_directories(cartella);
    for (const char* nome : {"fcd.xml.gz", "incrocio.net.xml", "incrocio.rou.xml", "incrocio.poly.xml"})
        fs::copy_file(kScenario / nome, cartella / nome);
    // The second trajectory file, under a name that says nothing of its content; with fcd.xml.gz
    // it makes the two files counted below, while network, types and polygons stay out.
    fs::copy_file(kScenario / ".." / "mano" / "fcd.xml", cartella / "mano.xml");
    std::string out, err;
    ASSERT_EQ(esegui({cartella.string(), "--vtypes", (cartella / "incrocio.rou.xml").string(), "--sumo-net",
                      (cartella / "incrocio.net.xml").string(), "--sumo-poly",
                      (cartella / "incrocio.poly.xml").string(), "--out", (dir_ / "out").string()},
                     out, err),
              0)
        << err;
    EXPECT_NE(out.find("File analizati:\t2\n"), std::string::npos) << out;

    const std::string malformato = (dir_ / "malformato.xml").string();
    std::ofstream(malformato)
        << "<fcd-export>\n<timestep time=\"0\">\n<vehicle id=\"a\" x=\"1\"\n</fcd-export>\n";
    const std::string indietro = (dir_ / "indietro.xml").string();
    std::ofstream(indietro)
        << "<fcd-export>\n<timestep time=\"1\"/>\n<timestep time=\"0.5\"/>\n</fcd-export>\n";
    const std::string testo = (dir_ / "a.txt").string();
    std::ofstream(testo) << "titolo\r\n";
    const std::string fcd = file("fcd.xml.gz");
    const std::string rete = file("incrocio.net.xml");
    // Code 1 goes with a file that cannot be opened or has the wrong content, code 2 with options
    // that lack a value, are ill-formed or do not fit together or with the input.
    const struct {
        std::vector<std::string> args;
        int codice;
        std::string messaggio;
    } casi[] = {
        {{malformato}, 1, malformato + ", line 4, column 1: malformed XML"},
        {{"--fcd", indietro},
         1,
         indietro + ", line 3, column 1: the time 0.5 of this <timestep> is not later"},
        {{fcd, "--vtypes", malformato}, 1, malformato + ", line 4, column 1: malformed XML"},
        {{fcd, "--sumo-net", file("incrocio.rou.xml")}, 1, "its root element is <routes>, not <net>"},
        {{fcd, "--vtypes", (dir_ / "manca.rou.xml").string()}, 1, "cannot open the file"},
        {{testo, "--vtypes", file("incrocio.rou.xml")}, 2, "go with SUMO trajectory files"},
        {{fcd, "--sumo-net", rete, "--network", testo}, 2, "two networks"},
        {{fcd, "--sumo-poly", file("incrocio.poly.xml")}, 2, "--sumo-poly needs --sumo-net"},
        {{fcd, "--sumo-net", rete, "--sumo-poly", file("incrocio.poly.xml"), "--obstacle-types",
          "pole=morbido"},
         2,
         "--obstacle-types: obstacle type \"pole=morbido\""},
        {{fcd, "--vtypes"}, 2, "option --vtypes needs a value"},
        {{"--export-sumo", (dir_ / "x.txt").string(), cartella.string()}, 2, "--export-sumo converts one"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.messaggio);
        EXPECT_EQ(esegui(c.args, out, err), c.codice) << err;
        EXPECT_NE(err.find(c.messaggio), std::string::npos) << err;
    }
}
