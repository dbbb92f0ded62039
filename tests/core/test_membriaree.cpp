// The eight dangerous-area maps as data: pane values per member, file names and the tables.

#include "core/analysis/aree.h"
#include "core/analysis/membriaree.h"
#include "core/model/modello.h"
#include "core/support/error.h"
#include "core/text/textfile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "supporto/cartella.h"

namespace {

namespace fs = std::filesystem;
using core::MembroAree;
using core::PannelloAree;

/// Gives the model grids of 2 × 2 cells whose cell (0, 0) holds different values in its four layers; the
/// counts of layer 3 were rounded to 0 by a combined run although its sums are not.
void riempiCella(core::Modello& m)
{
    m.formato.setDecimalSeparator(',');
    auto& g = m.risultati.aree;
    // The grids must be sized before indice is used, because a cell's position depends on their
    // dimensions.
    core::DimensionaGriglie(g, 4.0, 4.0, 5.0);
    const double energia[] = {100, 200, 300, 400}, massimo[] = {50, 300, 100, 400};
    // Sums of eighths are exact in binary, which is why the results can be compared without a
    // tolerance.
    const double vettore[] = {10, 20, 30, 40}, morti[] = {0.125, 0.25, 0.5, 1};
    const std::int32_t numero[] = {1, 2, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const std::size_t i = g.indice(0, 0, k);
        g.AreeCollisioni[i] = energia[k];
        g.NumeroCollisioni[i] = numero[k];
        g.AreeEnergia_Max[i] = massimo[k];
        g.AreeVettVelocita[i] = vettore[k];
        g.AreeMorti[i] = morti[k];
        g.AreeFeriti[i] = 2 * morti[k];
    }
}

TEST(MembriAree, PaneValuesOfEveryMember)
{
    const struct {
        MembroAree membro;
        // Expected values for vehicle against vehicle (layers 0 to 2), vehicle against obstacle
        // (layer 3) and both together. Averages are sums divided by counts over the pane's layers:
        // 600 / 3 = 200 for the first pane and 1000 / 3 for the total, which is therefore not the
        // sum of the other two panes. The maximum of the total is the larger of the two, 400.
        double vv, vo, totale;
    } casi[] = {
        {MembroAree::EnergiaTotale, 600, 400, 1000},
        {MembroAree::EnergiaMedia, 200, 0, 1000.0 / 3.0}, // layer 3 counts 0: its average is 0
        {MembroAree::EnergiaMax, 300, 400, 400},
        {MembroAree::Collisioni, 3, 0, 3},
        {MembroAree::VettoreVelocitaTotale, 60, 40, 100},
        {MembroAree::VettoreVelocitaMedia, 20, 0, 100.0 / 3.0},
        {MembroAree::Morti, 0.875, 1, 1.875},
        {MembroAree::Feriti, 1.75, 2, 3.75},
    };
    core::Modello m;
    riempiCella(m);
    for (const auto& c : casi) {
        SCOPED_TRACE(core::definizione(c.membro).classe);
        // Indexed by the numeric value of the pane, so the order here has to follow the
        // PannelloAree enumeration.
        const double attesi[] = {c.vv, c.vo, c.totale};
        for (const PannelloAree p : core::PannelliAree) {
            const auto valori = core::valoriPannello(m.risultati.aree, c.membro, p);
            ASSERT_EQ(valori.size(), 4u);
            EXPECT_EQ(valori[0], attesi[static_cast<int>(p)]) << core::parolaPannello(p);
            EXPECT_EQ(valori[1] + valori[2] + valori[3], 0.0) << "empty cells are 0";
        }
    }
}

TEST(MembriAree, FileNamesWithTheTextsAsTyped)
{
    // The total tables the zone analysis reads back, with the default texts.
    const char* const totali[] = {
        "Aree energia totale Totale 3  L.0.txt",
        "Aree energia media Totale 3  L.0.txt",
        "Aree energia max Totale 3  L.0.txt",
        "Aree collisioni Totale 3  L.0.txt",
        "Aree VettoreVelocita totale Totale 3  L.0.txt",
        "Aree VettoreVelocita media Totale 3  L.0.txt",
        "Aree Morti Totale 3  L.0.txt",
        "Aree Feriti Totale 3  L.0.txt",
    };
    // The names are listed in the numeric order of MembroAree. A new member needs its name added
    // above, or this loop reads past the array.
    for (int n = 0; n < core::NumeroMembriAree; ++n)
        EXPECT_EQ(core::nomeFileAree(static_cast<MembroAree>(n), PannelloAree::Totale,
                                     core::FileAree::Tabella, "3", "0"),
                  totali[n]);
    EXPECT_EQ(
        core::nomeFileAree(MembroAree::EnergiaTotale, PannelloAree::Totale, core::FileAree::Mappa, "3", "0"),
        "Aree energia totale Totale 3  L.0.png");
    // The typed text goes into the name unchanged, decimal comma included, and a legend adds its
    // word before it.
    EXPECT_EQ(core::nomeFileAree(MembroAree::Morti, PannelloAree::VeicoloOstacolo, core::FileAree::Legenda,
                                 "2,5", "100"),
              "Aree Morti Veicolo-Ostacolo Legenda 2,5  L.100.png");
    // Without a dataset name the folder is plain "Tabelle", with no trailing blank.
    EXPECT_EQ(core::cartellaAree("/dati", ""), fs::path("/dati/Tabelle"));
    EXPECT_EQ(core::cartellaAree("/dati", "rete1"), fs::path("/dati/Tabelle rete1"));
}

// Gives each test a folder of its own, named after the test. It is cleared beforehand in case an
// interrupted run left something behind, but not created: making it is up to the code under test.
class TabelleAree : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() /
               ("sonnambulo_aree_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(TabelleAree, LayoutWithAFractionalCellSide)
{
    core::Modello m;
    m.formato.setDecimalSeparator(',');
    auto& g = m.risultati.aree;
    // Row and column headings are multiples of 2.5 written without decimals, halves rounded up: 0,
    // 2.5, 5, 7.5, 10 appear as 0, 3, 5, 8, 10.
    core::DimensionaGriglie(g, 8.0, 3.0, 2.5); // 5 columns, 3 rows
    std::vector<std::string> console;
    // Both hits fall in column 2 (5.1 / 2.5) and row 1 (2.6 / 2.5) but in different layers, so
    // only the total table adds them: 1234.56 + 1000 = 2234.56, written as 2234,6.
    core::PosizionaCollisioneSullaGriglia(g, {5.1f, 2.6f}, 1234.56, 30.0, 1, console);
    core::PosizionaCollisioneSullaGriglia(g, {5.2f, 2.7f}, 1000.0, 30.0, core::StratoOstacoli, console);
    core::SalvaMatrici(m, MembroAree::EnergiaTotale, dir_ / "Tabelle", "3", "0");

    EXPECT_EQ(leggi(dir_ / "Tabelle" / "Aree energia totale Totale 3  L.0.txt"),
              "Total\t0\t3\t5\t8\t10\r\n"
              "0\t0,0\t0,0\t0,0\t0,0\t0,0\r\n"
              "3\t0,0\t0,0\t2234,6\t0,0\t0,0\r\n"
              "5\t0,0\t0,0\t0,0\t0,0\t0,0\r\n");
    // Only the heading word and its tab are compared; it is English although the file name is
    // Italian.
    EXPECT_EQ(leggi(dir_ / "Tabelle" / "Aree energia totale Veicolo-Veicolo 3  L.0.txt").substr(0, 15),
              "VehicleVehicle\t");
    EXPECT_EQ(leggi(dir_ / "Tabelle" / "Aree energia totale Veicolo-Ostacolo 3  L.0.txt").substr(0, 14),
              "VehicleObject\t");

    // Counts carry one decimal too.
    core::SalvaMatrici(m, MembroAree::Collisioni, dir_ / "Tabelle", "3", "0");
    EXPECT_NE(leggi(dir_ / "Tabelle" / "Aree collisioni Totale 3  L.0.txt").find("3\t0,0\t0,0\t2,0\t"),
              std::string::npos);
}

TEST_F(TabelleAree, RefusedBeforeAnyAnalysisAndNamesTheFileThatCannotBeWritten)
{
    // Its grids were never sized. The error has to come before the output folder is made, which
    // the next check confirms.
    core::Modello vuoto;
    EXPECT_THROW(core::SalvaMatrici(vuoto, MembroAree::EnergiaTotale, dir_, "3", "0"), core::Error);
    EXPECT_FALSE(fs::exists(dir_)) << "nothing written";

    core::Modello m;
    riempiCella(m);
    const std::string bloccato = "Aree energia media Veicolo-Ostacolo 3  L.0.txt";
    // The inner folder keeps the blocking one from being empty, so it cannot simply be removed to
    // make room for the file.
    fs::create_directories(dir_ / bloccato / "occupato"); // a folder where the file should go
    try {
        core::SalvaMatriciAree(m, dir_);
        FAIL() << "the blocked table was reported as written";
    } catch (const core::Error& e) {
        // The message must name the blocked file, the only clue to which of the many tables
        // failed.
        EXPECT_NE(std::string(e.what()).find(bloccato), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::exists(dir_ / "Aree energia totale Totale 3  L.0.txt")) << "the tables before it stay";
    EXPECT_FALSE(fs::exists(dir_ / "Aree energia max Totale 3  L.0.txt")) << "the set stops at the fault";
}

} // namespace
