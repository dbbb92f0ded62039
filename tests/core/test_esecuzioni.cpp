// The dataset commands over files that are not what they should be: entries that are no
// trajectory files, a file that fails half-way through a run, maps that no picture can hold, a
// dataset whose load failed. Each case runs loaded whole and read while analysed.

#include "core/analysis/esecuzioni.h"
#include "core/io/caricatraiettorie.h"
#include "core/model/modello.h"
#include "core/support/error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "supporto/cartella.h"

namespace {

namespace fs = std::filesystem;

/// Reads the datasets whole (0) or a few entries at a time.
class Ospite : public core::OspiteEsecuzione {
public:
    explicit Ospite(std::size_t voci) : voci_(voci) {}
    std::size_t vociPerFetta() const override { return voci_; }

private:
    std::size_t voci_;
};

class Esecuzioni : public ConCartella<::testing::TestWithParam<std::size_t>> {
protected:
    void SetUp() override
    {
        m_.dataset.TipoFileinput = core::FormatoTraiettorie::Corvina;
        m_.impostazioni.NonMostrareLaTabella = false;
    }

    /// Copies a fixture into the test folder as `nome`.
    fs::path copia(const fs::path& fixture, const std::string& nome)
    {
        fs::copy_file(fs::path(SONNAMBULO_TEST_DATA) / fixture, dir_ / nome);
        return dir_ / nome;
    }
    fs::path buono(const std::string& nome) { return copia("corvina/bom_crlf.txt", nome); }

    /// The names of every entry under the test folder's "Tabelle" folders.
    std::vector<std::string> uscite() const
    {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir_))
            if (fs::relative(e.path(), dir_).string().rfind("Tabelle", 0) == 0)
                out.push_back(fs::relative(e.path(), dir_).string());
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string esegui(const std::vector<fs::path>& files)
    {
        Ospite ospite(GetParam());
        try {
            core::AnalisiMultipla(m_, files, dir_, ospite, core::silentFeedback());
        } catch (const core::Error& e) {
            return e.what();
        }
        return {};
    }

    core::Modello m_;
};

TEST_P(Esecuzioni, EntriesThatAreNoTrajectoryFilesAreSkippedWithAConsoleLine)
{
    const fs::path a = buono("a.txt");
    // A report saved beside the datasets, and a sub-folder whose name matches the pattern.
    std::ofstream(dir_ / "Valori medi 3 L.0.txt", std::ios::binary)
        << "Energia impatto\tMin\r\n\r\nCollisioni:\t0\r\n";
    fs::create_directories(dir_ / "x.txt");
    for (const bool singolarmente : {false, true}) {
        SCOPED_TRACE(singolarmente ? "individually" : "combined");
        m_.impostazioni.AnalizzaFileSingolarmente = singolarmente;
        EXPECT_EQ(esegui({a, dir_ / "Valori medi 3 L.0.txt", dir_ / "x.txt"}), "");
        EXPECT_EQ(m_.dataset.Lista_File, std::vector<std::string>{"a.txt"});
        const auto& c = m_.risultati.console;
        ASSERT_GE(c.size(), 2u);
        EXPECT_EQ(c[c.size() - 2],
                  "File non analizzato, non e' un file di traiettorie:\tValori medi 3 L.0.txt");
        EXPECT_EQ(c.back(), "File non analizzato, non e' un file di traiettorie:\tx.txt");
    }
    EXPECT_TRUE(fs::exists(dir_ / "Tabelle" / "Valori medi 3 L.0.txt"));
    EXPECT_TRUE(fs::exists(dir_ / "Tabelle a" / "Valori medi 3 L.0.txt"));
    // Nothing but such entries: the loader says what is wrong with the first.
    m_.impostazioni.AnalizzaFileSingolarmente = false;
    EXPECT_EQ(esegui({dir_ / "x.txt"}),
              (dir_ / "x.txt").string() + ": cannot read the file (Is a directory)");
}

TEST_P(Esecuzioni, ARunThatFailsOnALaterFileLeavesNothingThatLooksLikeAResult)
{
    const std::vector<fs::path> files = {buono("a.txt"), copia("difetti/velocita_1e300.txt", "b.txt")};
    for (const bool singolarmente : {false, true}) {
        SCOPED_TRACE(singolarmente ? "individually" : "combined");
        m_.impostazioni.AnalizzaFileSingolarmente = singolarmente;
        const std::string errore = esegui(files);
        EXPECT_EQ(errore.rfind((dir_ / "b.txt").string() + ", line 5, column 3: '1E300' is not a speed", 0),
                  0u)
            << errore;
        // Individually, the first dataset's results are whole and stay; nothing of the second.
        const std::vector<std::string> attese =
            singolarmente ? std::vector<std::string>{"Tabelle a", "Tabelle a/Valori medi 3 L.0.txt",
                                                     "Tabelle a/a - tabella 3 L.0.txt"}
                          : std::vector<std::string>{};
        EXPECT_EQ(uscite(), attese);
    }
}

TEST_P(Esecuzioni, MapsThatNoPictureCanHoldStopTheRunBeforeAnyFile)
{
    const fs::path g = copia("difetti/georeferenziato.txt", "g.txt");
    const std::string errore = esegui({buono("a.txt"), g});
    // Loaded whole, the message gives the file's working area; read while analysed, the area read
    // when the check stopped the run.
    const std::string attesa = GetParam() == 0
                                   ? ": The maps of the working area of 500020,5 x 4500025 m at the "
                                     "graphic drawing scale 2 would be 1000041 x 9000050 pixels"
                                   : ": The maps of the working area of ";
    EXPECT_EQ(errore.rfind(g.string() + attesa, 0), 0u) << errore;
    EXPECT_NE(errore.find("more than a picture can hold"), std::string::npos) << errore;
    EXPECT_TRUE(uscite().empty());
    // A scale that makes them small enough.
    m_.impostazioni.scala = "0,001";
    EXPECT_EQ(esegui({g}), "");
    // Dangerous-area grids too fine for that area: refused alike, whole or while read (there, as
    // soon as the area read outgrows them), with nothing left behind; coarser ones do.
    m_.impostazioni.AnalisiAree = true;
    m_.impostazioni.LatoArea = "1";
    fs::remove_all(dir_ / "Tabelle");
    const std::string griglie = esegui({g});
    EXPECT_NE(griglie.find("The grid size of the dangerous areas is too small for the working area"),
              std::string::npos)
        << griglie;
    EXPECT_TRUE(uscite().empty());
    m_.impostazioni.LatoArea = "10000";
    EXPECT_EQ(esegui({g}), "");
}

INSTANTIATE_TEST_SUITE_P(IntereEInFlusso, Esecuzioni, ::testing::Values(std::size_t{0}, std::size_t{3}));

TEST(AnalisiSingola, ADatasetWhoseLoadFailedIsNotAnalysed)
{
    core::Modello m;
    const fs::path file = fs::path(SONNAMBULO_TEST_DATA) / "difetti" / "velocita_1e300.txt";
    EXPECT_THROW(core::caricaTraiettorie(m.dataset, m.formato, core::FormatoTraiettorie::Corvina, file, {}),
                 core::Error);
    ASSERT_EQ(m.dataset.traiettorie.size(), 1u); // what was built before the line stays on show
    core::OspiteEsecuzione ospite;
    try {
        core::AnalisiSingola(m, ospite, core::silentFeedback());
        ADD_FAILURE() << "analysed";
    } catch (const core::Error& e) {
        EXPECT_NE(std::string(e.what()).find("was not loaded completely, so it is not analysed: " +
                                             file.string() + ", line 5, column 3"),
                  std::string::npos)
            << e.what();
    }
    // A load that completes clears it.
    core::caricaTraiettorie(m.dataset, m.formato, core::FormatoTraiettorie::Corvina,
                            fs::path(SONNAMBULO_TEST_DATA) / "corvina" / "bom_crlf.txt", {});
    EXPECT_NO_THROW(core::AnalisiSingola(m, ospite, core::silentFeedback()));
}

} // namespace
