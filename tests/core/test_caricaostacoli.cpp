/*
 * Loads obstacles and links from tab-separated text into a core::Rete and checks what ends up in
 * its two lists. The first line is passed over as a header; after that the first cell of a line
 * decides whether it becomes an obstacle or a link. Most cases go through the stream overload by
 * way of carica, the rest through a path. The failure cases also fix how much of the network
 * survives an error: a bad line leaves the polygons read before it, a missing file leaves the old
 * network.
 */
#include "core/io/caricaostacoli.h"

#include "core/support/error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "supporto/formato.h"

namespace fs = std::filesystem;

namespace {

// A stream has no path, so the name is passed in; the malformed-line test expects it back from
// Error::file().
void carica(core::Rete& rete, const std::string& testo, const core::NumberFormat& f = virgola())
{
    std::istringstream in(testo);
    core::CaricaOstacoli(rete, f, in, "prova.ost");
}

const std::string kTitolo = "Tipo\tX0\tY0\tX1\tY1\tX2\tY2\tX3\tY3\tAngolo\r\n";

TEST(CaricaOstacoli, NetworkFile)
{
    // BOM, CR LF; three obstacles, a "Rigido" and a "muro" line skipped, a link, one more obstacle.
    core::Rete rete;
    core::CaricaOstacoli(rete, virgola(), fs::path(SONNAMBULO_TEST_DATA) / "ost" / "rete.ost");
    ASSERT_EQ(rete.Ostacoli.size(), 4u);
    ASSERT_EQ(rete.Archi.size(), 1u); // numbered apart: the link is entry 0

    // The 380 shows that an orientation is not brought back into one turn.
    const struct {
        const char* tipo;
        double angolo;
    } attesi[] = {{"rigido", 350.0}, {"elastico", 10.0}, {"rigido", 380.0}, {"elastico", 0.25}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rete.Ostacoli[i].Tipo, attesi[i].tipo);
        EXPECT_DOUBLE_EQ(rete.Ostacoli[i].OstacoloDisegno_Angolo, attesi[i].angolo);
    }

    const core::Ostacolo& e = rete.Ostacoli[1];
    const std::array<core::TPointF, 4> spigoli = {core::TPointF{10.0f, 20.0f}, core::TPointF{30.5f, 18.0f},
                                                  core::TPointF{31.0f, 25.0f}, core::TPointF{9.5f, 26.0f}};
    EXPECT_EQ(e.OstacoloDisegno_Vettore_Spigoli, spigoli);
    // Max and Min are taken axis by axis, so neither has to be a corner: 31 comes from the third
    // corner and 26 from the fourth, 9.5 from the fourth and 18 from the second.
    EXPECT_EQ(e.OstacoloDisegno_Spigolo_Max, (core::TPointF{31.0f, 26.0f}));
    EXPECT_EQ(e.OstacoloDisegno_Spigolo_Min, (core::TPointF{9.5f, 18.0f}));
    EXPECT_EQ(rete.Ostacoli[0].OstacoloDisegno_Vettore_Spigoli[0], (core::TPointF{197.5f, 232.5f}));

    const core::Arco& a = rete.Archi[0];
    EXPECT_EQ(a.ArcoDisegno_Vettore_Spigoli[2], (core::TPointF{150.0f, 207.0f}));
    EXPECT_EQ(a.ArcoDisegno_Spigolo_Max, (core::TPointF{150.0f, 207.0f}));
    EXPECT_EQ(a.ArcoDisegno_Spigolo_Min, (core::TPointF{100.0f, 200.0f}));
}

TEST(CaricaOstacoli, LineEndsAndEmptyFiles)
{
    const struct {
        const char* nome;
        std::string testo;
        std::size_t ostacoli, archi;
    } casi[] = {
        {"empty", "", 0, 0},
        {"header only", "Tipo", 0, 0},
        {"LF", "h\nrigido\t0\t0\t1\t0\t1\t1\t0\t1\t0\narco\t0\t0\t1\t0\t1\t1\t0\t1\n", 1, 1},
        {"CR", "h\rrigido\t0\t0\t1\t0\t1\t1\t0\t1\t0\rarco\t0\t0\t1\t0\t1\t1\t0\t1", 1, 1},
        // a link needs no orientation, and whatever follows its corners is not read
        {"link with extra cells", kTitolo + "arco\t0\t0\t1\t0\t1\t1\t0\t1\tx\ty\r\n", 0, 1},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        core::Rete rete;
        rete.Ostacoli.resize(3); // an earlier network is replaced
        rete.Archi.resize(2);
        carica(rete, c.testo);
        EXPECT_EQ(rete.Ostacoli.size(), c.ostacoli);
        EXPECT_EQ(rete.Archi.size(), c.archi);
    }
}

TEST(CaricaOstacoli, MalformedLineNamesLineAndCell)
{
    const std::string buono = "rigido\t0\t0\t1\t0\t1\t1\t0\t1\t0\r\n";
    const struct {
        const char* nome;
        std::string riga;
        // Cells are counted from 1 with the type as cell 1, so the X of the second corner is cell
        // 4.
        long colonna;
        const char* testo;
    } casi[] = {
        {"obstacle without orientation", "elastico\t0\t0\t1\t0\t1\t1\t0\t1", 10, "cell 10 is missing"},
        {"link with eight cells", "arco\t0\t0\t1\t0\t1\t1\t0", 9, "cell 9 is missing"},
        {"bad coordinate", "rigido\t0\t0\t1\t0\t1,5x\t1\t0\t1\t0", 6, "'1,5x'"},
        {"bad orientation", "rigido\t0\t0\t1\t0\t1\t1\t0\t1\t", 10, "''"},
        {"empty line", "", 1, "empty"},
        {"corner beyond single precision", "rigido\t0\t0\t1E39\t0\t1\t1\t0\t1\t0", 4,
         "'1E39' is not a position between -1E37 and 1E37 m"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        core::Rete rete;
        try {
            carica(rete, kTitolo + buono + "arco\t0\t0\t1\t0\t1\t1\t0\t1\r\n" + c.riga + "\r\n" + buono);
            ADD_FAILURE() << "no error";
        } catch (const core::Error& e) {
            EXPECT_EQ(e.file(), "prova.ost");
            EXPECT_EQ(e.line(), 4);
            EXPECT_EQ(e.column(), c.colonna);
            EXPECT_NE(e.message().find(c.testo), std::string::npos) << e.message();
        }
        // the polygons before the line stay
        EXPECT_EQ(rete.Ostacoli.size(), 1u);
        EXPECT_EQ(rete.Archi.size(), 1u);
    }
}

TEST(CaricaOstacoli, NumbersUseTheSeparatorInForce)
{
    const std::string testo = kTitolo + "rigido\t0.5\t0\t1\t0\t1\t1\t0\t1\t0\r\n";
    core::Rete punto;
    carica(punto, testo, core::NumberFormat{});
    ASSERT_EQ(punto.Ostacoli.size(), 1u);
    EXPECT_EQ(punto.Ostacoli[0].OstacoloDisegno_Vettore_Spigoli[0].X, 0.5f);

    // With a comma as separator "0.5" has to be refused, not read as some other number.
    core::Rete rete;
    EXPECT_THROW(carica(rete, testo, virgola()), core::Error);
}

TEST(CaricaOstacoli, BlankLinesAtTheEndAreNoPolygon)
{
    core::Rete rete;
    // The last line holds a single space: white space alone counts as blank too.
    carica(rete, kTitolo + "rigido\t0\t0\t1\t0\t1\t1\t0\t1\t0\r\n\r\n \r\n");
    EXPECT_EQ(rete.Ostacoli.size(), 1u);
}

TEST(CaricaOstacoli, AFolderIsNamedAsAFileThatCannotBeRead)
{
    core::Rete rete;
    const fs::path cartella = fs::path(SONNAMBULO_TEST_DATA) / "ost";
    try {
        core::CaricaOstacoli(rete, virgola(), cartella);
        ADD_FAILURE() << "loaded";
    } catch (const core::Error& e) {
        // The whole message is compared, including the system's own text for reading a directory.
        EXPECT_STREQ(e.what(), (cartella.string() + ": cannot read the file (Is a directory)").c_str());
    }
}

TEST(CaricaOstacoli, MissingFile)
{
    core::Rete rete;
    rete.Archi.resize(2);
    EXPECT_THROW(
        core::CaricaOstacoli(rete, virgola(), fs::path(SONNAMBULO_TEST_DATA) / "ost" / "assente.ost"),
        core::Error);
    // The two links are still there, so the file has to be opened before the old network is
    // cleared.
    EXPECT_EQ(rete.Archi.size(), 2u);
}

} // namespace
