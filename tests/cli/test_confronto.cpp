/*
 * Drives the compare command over folders of generated trajectory files and checks its report, its
 * CSV files, its pictures and its refusals. SetUp gives each alternative a folder and each
 * replication a file in it; alt turns a folder into the NAME=FOLDER argument, and esegui returns
 * the exit code and fills the two output texts. The first alternative named is the reference the
 * others are subtracted from, so the order of the arguments decides the row labels. Each test has
 * its own fixture, filled again by SetUp.
 */
#include "cli/batch.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>

#include "supporto/batch.h"
#include "supporto/cartella.h"
#include "supporto/traiettorie.h"

namespace fs = std::filesystem;

namespace {

class Compare : public ProvaBatch {
protected:
    void SetUp() override
    {
        for (const char* a : {"A", "B", "C", "uno"})
            fs::create_directories(dir.percorso / a);
        // The number of files matters: three in A and B and two in C allow a variance, the single
        // one in uno does not. The arguments differ within a folder so that its replications are
        // not copies.
        scriviAccodamento(dir.percorso / "A" / "r1.txt", 4, 30.0);
        scriviAccodamento(dir.percorso / "A" / "r2.txt", 3, 26.0);
        scriviAccodamento(dir.percorso / "A" / "r3.txt", 4, 28.0);
        scriviAccodamento(dir.percorso / "B" / "r1.txt", 4, 40.0);
        scriviAccodamento(dir.percorso / "B" / "r2.txt", 2, 44.0);
        scriviAccodamento(dir.percorso / "B" / "r3.txt", 3, 42.0);
        scriviAccodamento(dir.percorso / "C" / "r1.txt", 3, 35.0);
        scriviAccodamento(dir.percorso / "C" / "r2.txt", 4, 34.0);
        scriviAccodamento(dir.percorso / "uno" / "r1.txt", 4, 30.0);
    }
    std::string alt(const char* nome) const
    {
        return std::string(nome) + "=" + (dir.percorso / nome).string();
    }

    Cartella dir;
};

TEST_F(Compare, PrintsTheTableAndWritesTheFilesAndPictures)
{
    const fs::path uscita = dir.percorso / "out";
    std::string out, err;
    ASSERT_EQ(esegui({"compare", alt("A"), alt("B"), "--out", uscita.string()}, out, err), 0) << err;
    EXPECT_NE(out.find("Comparison of alternatives\n"), std::string::npos);
    EXPECT_NE(out.find("\nA\t3\t"), std::string::npos) << out;
    EXPECT_NE(
        out.find("Figure\tComparison\tDiff.\tCI 95% low\tCI 95% high\tp Welch\tp Mann-Whitney\tHedges g\n"),
        std::string::npos);
    EXPECT_NE(out.find("\ncollisions\tB - A\t"), std::string::npos);
    // The printed report is the one written (Latin-1, CR LF there).
    EXPECT_NE(leggi(uscita / "comparison.txt").find("Figure\tComparison\tDiff.\t"), std::string::npos);

    const std::string datasets = leggi(uscita / "datasets.csv");
    EXPECT_EQ(datasets.rfind("alternative,dataset,collisions,", 0), 0u);
    EXPECT_NE(datasets.find("\r\nA,r1,"), std::string::npos);
    EXPECT_NE(datasets.find("\r\nB,r3,"), std::string::npos);
    const std::string confronto = leggi(uscita / "comparison.csv");
    EXPECT_EQ(confronto.rfind("figure,alternative,mean_a,mean_b,diff,ci_low,ci_high,p_welch,p_mannwhitney,"
                              "hedges_g,",
                              0),
              0u);
    EXPECT_NE(confronto.find("\r\ncollisions,B,"), std::string::npos);
    for (const char* png : {"boxplot_collisions.png", "boxplot_injured_belt_per_vh.png", "difference_B_A.png",
                            "difference_B_A_legend.png"}) {
        // QImage is null for a file that is missing as well as for one it cannot decode.
        const QImage img(QString::fromStdString((uscita / png).string()));
        EXPECT_FALSE(img.isNull()) << png;
    }
    // Nothing is written beside the inputs.
    EXPECT_FALSE(fs::exists(dir.percorso / "A" / "Tabelle r1"));
}

TEST_F(Compare, ThreeAlternativesAndOneReplication)
{
    const fs::path uscita = dir.percorso / "out";
    std::string out, err;
    ASSERT_EQ(esegui({"compare", alt("A"), alt("B"), alt("C"), "--out", uscita.string()}, out, err), 0)
        << err;
    // With two alternatives the heading ends after Hedges g; a third adds the Holm and ANOVA
    // columns.
    EXPECT_NE(out.find("\tp Welch Holm\tp Mann-Whitney Holm\tF ANOVA Welch\tp ANOVA Welch\n"),
              std::string::npos);
    EXPECT_NE(out.find("\ncollisions\tC - A\t"), std::string::npos);

    // Runs again into the same folder, so files already there must not stop it. One replication
    // has no variance, hence n/a in place of figures and a note naming uno.
    ASSERT_EQ(esegui({"compare", alt("A"), alt("uno"), "--out", uscita.string()}, out, err), 0) << err;
    EXPECT_NE(out.find("\ncollisions\tuno - A\t"), std::string::npos);
    EXPECT_NE(out.find("\tn/a\tn/a\t"), std::string::npos);
    EXPECT_NE(out.find("fewer than two replications with a value in uno"), std::string::npos) << out;
}

TEST_F(Compare, Errors)
{
    // Beside r1.txt and r2.txt this makes C a folder of two formats.
    std::ofstream(dir.percorso / "C" / "x.csv") << "x\n";
    fs::create_directories(dir.percorso / "vuota");
    const std::string out = (dir.percorso / "out").string();
    // Code 2 goes with a faulty command line, code 1 with folders or settings that cannot be
    // compared.
    struct Caso {
        std::vector<std::string> args;
        int codice;
        const char* messaggio;
    } casi[] = {
        {{"compare", alt("A"), "--out", out}, 2, "at least two alternatives"},
        {{"compare", alt("A"), alt("B")}, 2, "needs --out DIR"},
        {{"compare", alt("A"), alt("B"), "--out", out, "--colour", "red"}, 2, "unknown option --colour"},
        {{"compare", alt("A"), "B", "--out", out}, 2, "NAME=FOLDER"},
        {{"compare", alt("A"), "B=" + (dir.percorso / "vuota").string(), "--out", out},
         1,
         "holds no trajectory file"},
        {{"compare", alt("A"), alt("C"), "--out", out}, 1, "two formats"},
        {{"compare", alt("A"), alt("B"), "--out", out, "--angle", "B=20"}, 1, "different settings"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.messaggio);
        std::string o, e;
        EXPECT_EQ(esegui(c.args, o, e), c.codice);
        EXPECT_NE(e.find(c.messaggio), std::string::npos) << e;
    }
    // Holds for all the cases together: each is refused before the output folder is made.
    EXPECT_FALSE(fs::exists(dir.percorso / "out"));
}

} // namespace
