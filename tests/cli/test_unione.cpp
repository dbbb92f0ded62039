/*
 * Checks that analysing datasets one by one into partial results and merging them gives the same
 * files as one run over the whole folder. Folders are compared as maps from relative path to
 * content, with the elapsed times blanked because they differ from run to run. Partials are made
 * first, with the settings under test, and their paths are then handed to the merge command.
 * Further tests alter partials or arguments and expect a refusal that names the cause and leaves
 * no tables behind.
 */
#include "supporto/batch.h"
#include "supporto/cartella.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::string kCartella = std::string(SONNAMBULO_SAMPLES) + "/cartella";
const std::string kRete = kCartella + "/incrocio.ost";
const std::vector<std::string> kDataset = {"incrocio_seed101.txt", "incrocio_seed202.txt",
                                           "incrocio_seed303.txt"};

/// Every file under `cartella` by relative path; the elapsed time of the reports blanked.
std::map<std::string, std::string> contenuti(const fs::path& cartella)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(cartella)) {
        if (!e.is_regular_file())
            continue;
        std::string testo = leggi(e.path());
        // The search resumes at p + 1 because the replacement starts with the same label:
        // searching again from p would find it for ever. The replaced stretch ends before the
        // carriage return, so the line ending stays part of the comparison.
        for (std::size_t p = testo.find("Tempo impiegato:\t"); p != std::string::npos;
             p = testo.find("Tempo impiegato:\t", p + 1))
            testo.replace(p, testo.find('\r', p) - p, "Tempo impiegato:\tX");
        // Relative paths as keys let two runs written to different folders compare equal.
        files[fs::relative(e.path(), cartella).string()] = testo;
    }
    return files;
}

// Works on its own copy of the first list and keeps the order, so a command name given first stays
// first.
std::vector<std::string> con(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Merge : public ProvaBatch {
protected:
    /// The partial results of the three sample datasets with `impostazioni`, in `cartella`.
    std::vector<std::string> parziali(const std::vector<std::string>& impostazioni, const fs::path& cartella)
    {
        fs::create_directories(cartella);
        std::vector<std::string> parti;
        for (const auto& d : kDataset) {
            const std::string parte = (cartella / (d + ".part")).string();
            std::string out, err;
            // EXPECT and not ASSERT, which needs a function returning void. After a failed run the
            // path is still returned and the caller goes on.
            EXPECT_EQ(esegui(con(impostazioni, {"--partial", parte, kCartella + "/" + d}), out, err), 0)
                << err;
            parti.push_back(parte);
        }
        return parti;
    }

    Cartella dir;
};

TEST_F(Merge, PartialsMergeIntoTheFilesOfTheCombinedRun)
{
    // The empty entry runs with the defaults; the last one changes several settings at once, with
    // a decimal comma in 2,5.
    const std::vector<std::vector<std::string>> casi = {
        {},
        {"--table"},
        {"--areas", "--frequencies"},
        {"--network", kRete},
        {"--distraction-time", "2,5", "--min-energy", "100", "--angle", "20", "--scale", "1", "--grid", "10",
         "--areas", "--table"},
    };
    int k = 0;
    for (const auto& impostazioni : casi) {
        std::string testo;
        for (const auto& a : impostazioni)
            testo += a + " ";
        SCOPED_TRACE(testo);
        // A numbered folder for each group of settings keeps files of an earlier round out of the
        // comparison.
        const fs::path caso = dir.percorso / std::to_string(k++);
        std::string outA, err;
        ASSERT_EQ(esegui(con(impostazioni, {"--out", (caso / "combinata").string(), kCartella}), outA, err),
                  0)
            << err;
        const auto attesi = contenuti(caso / "combinata");
        // Without this, two runs that wrote nothing would compare equal.
        ASSERT_GE(attesi.size(), 5u); // the report, four pictures and more

        const auto parti = parziali(impostazioni, caso / "parti");
        // Datasets without counted collisions would prove nothing.
        for (const auto& p : parti)
            ASSERT_GT(fs::file_size(p), 10'000u) << p;
        std::string outB;
        // The settings are repeated here and must agree with those in the partials; --expect 3
        // matches the three sample datasets.
        ASSERT_EQ(esegui(con(con({"merge"}, impostazioni),
                             con({"--out", (caso / "unione").string(), "--expect", "3"}, parti)),
                         outB, err),
                  0)
            << err;
        EXPECT_EQ(contenuti(caso / "unione"), attesi);
        // The printed reports are compared up to the elapsed time, which no two runs share.
        EXPECT_EQ(outB.substr(0, outB.find("Tempo impiegato")), outA.substr(0, outA.find("Tempo impiegato")));

        // Given in another order and without the settings, which the partials carry.
        std::vector<std::string> rovescio(parti.rbegin(), parti.rend());
        ASSERT_EQ(esegui(con({"merge", "--out", (caso / "rovescio").string()}, rovescio), outB, err), 0)
            << err;
        EXPECT_EQ(contenuti(caso / "rovescio"), attesi);

        // Two jobs over the folder must give the same files as the plain run.
        ASSERT_EQ(esegui(con(impostazioni, {"--jobs", "2", "--out", (caso / "jobs").string(), kCartella}),
                         outB, err),
                  0)
            << err;
        EXPECT_EQ(contenuti(caso / "jobs"), attesi);
    }
}

TEST_F(Merge, RefusesPartialsThatCannotMergeNamingTheFile)
{
    const auto parti = parziali({}, dir.percorso / "parti");
    // The altered files all start from the second partial and take its place in the list, between
    // two good ones, so the message has to pick out the right file.
    const std::string buono = leggi(parti[1]);
    // Writes a changed copy under a new name and returns its path; the good partial on disk is
    // left as it was.
    auto variante = [&](const std::string& nome, auto&& cambia) {
        std::string byte = buono;
        cambia(byte);
        const fs::path p = dir.percorso / nome;
        scrivi(p, byte);
        return p.string();
    };
    // Header: 8 bytes of signature, the u32 format version, the program version as a text.
    const std::string formato = variante("formato.part", [](std::string& b) { b[8] = 7; });
    // Offset 16 is the first character of the program version: 8 bytes of signature, 4 of format
    // version and 4 more come before it.
    const std::string versione = variante("versione.part", [](std::string& b) { b[16] = '9'; });
    // Flipping one bit is sure to change the byte, whatever it held, and keeps the file length.
    const std::string danneggiato = variante(
        "danneggiato.part", [](std::string& b) { b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 1); });
    const std::string corto = variante("corto.part", [](std::string& b) { b.resize(b.size() - 20); });
    const std::string copia = variante("copia.part", [](std::string&) {});
    // Made in a folder of its own because the partials take their names from the datasets and
    // would overwrite the first set.
    const auto altre = parziali({"--grid", "10"}, dir.percorso / "altre");

    struct Caso {
        const char* nome;
        std::vector<std::string> args;
        std::string file;
        std::string testo;
    };
    const std::vector<Caso> casi = {
        {"format version", {parti[0], formato, parti[2]}, formato, "format version 7"},
        {"program version", {parti[0], versione, parti[2]}, versione, "version 9"},
        {"damaged", {parti[0], danneggiato, parti[2]}, danneggiato, "checksum"},
        {"cut short", {parti[0], corto, parti[2]}, corto, "damaged"},
        {"other settings", {parti[0], altre[1], parti[2]}, altre[1], "grid"},
        {"settings given", {"--grid", "10", parti[0], parti[1], parti[2]}, parti[0], "--grid"},
        {"network given", {"--network", kRete, parti[0], parti[1], parti[2]}, parti[0], "--network"},
        {"dataset twice", {parti[0], parti[1], copia, parti[2]}, copia, "also in"},
        {"one missing", {"--expect", "3", parti[0], parti[2]}, "", "3 partial results expected, 2 given"},
        {"not a partial", {parti[0], kRete}, kRete, "not a partial"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // Shared by the cases: tables left by one wrongly accepted merge would also show up in the
        // checks after it.
        const fs::path uscita = dir.percorso / "uscita";
        std::string out, err;
        EXPECT_EQ(esegui(con(con({"merge"}, c.args), {"--out", uscita.string()}), out, err), 1);
        EXPECT_NE(err.find(c.file), std::string::npos) << err;
        EXPECT_NE(err.find(c.testo), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(uscita / "Tabelle")) << "a refused merge writes nothing";
    }
}

TEST_F(Merge, PartialOfOneFileOnly)
{
    std::string out, err;
    // A folder, or --individually even with a single file, is a usage fault and gives 2; a
    // trajectory file that does not exist gives 1.
    EXPECT_EQ(esegui({"--partial", (dir.percorso / "x.part").string(), kCartella}, out, err), 2);
    EXPECT_EQ(esegui({"--partial", (dir.percorso / "x.part").string(), "--individually",
                      kCartella + "/" + kDataset[0]},
                     out, err),
              2);
    EXPECT_EQ(esegui({"--partial", (dir.percorso / "x.part").string(), kCartella + "/nessuno.txt"}, out, err),
              1);
    EXPECT_FALSE(fs::exists(dir.percorso / "x.part"));
}

} // namespace
