/*
 * Checks a table row that is put together in a Costruttore and then read by column or as one
 * tab-separated line. Cells may be set in any order, and componi() yields the row and leaves the
 * builder empty. A row has columns 0 to 37, so its line holds 37 tabs however few cells are set.
 */
#include "core/analysis/tabella.h"
#include "core/model/modello.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string tab(int n)
{
    return std::string(static_cast<std::size_t>(n), '\t');
}

TEST(RigaTabella, CellsSetOutOfOrderLandInTheirColumns)
{
    core::RigaTabella::Costruttore celle;
    celle.imposta(37, "E.c.DX");
    celle.imposta(5, std::string("2"));
    celle.imposta(0, "0,5");
    celle.imposta(1, "chiave lunga oltre quindici caratteri");
    const core::RigaTabella r = celle.componi();

    // From column 1 to 5 there are 4 tabs, from 5 to 37 there are 32; with the first one, 37.
    EXPECT_EQ(r.linea(), "0,5\tchiave lunga oltre quindici caratteri" + tab(4) + "2" + tab(32) + "E.c.DX");
    struct Caso {
        std::size_t col;
        const char* testo;
    };
    // Unset columns read as empty text, and so does 38, one past the last.
    for (const Caso& c :
         {Caso{0, "0,5"}, Caso{1, "chiave lunga oltre quindici caratteri"}, Caso{2, ""}, Caso{4, ""},
          Caso{5, "2"}, Caso{6, ""}, Caso{36, ""}, Caso{37, "E.c.DX"}, Caso{38, ""}}) {
        SCOPED_TRACE(c.col);
        EXPECT_EQ(r[c.col], c.testo);
    }

    // The builder starts afresh: nothing of the previous row leaks into the next.
    celle.imposta(2, "36");
    EXPECT_EQ(celle.componi().linea(), tab(2) + "36" + tab(35));
}

TEST(RigaTabella, AnEmptyRowWritesOnlyTheSeparators)
{
    const core::RigaTabella vuota;
    EXPECT_EQ(vuota.linea(), tab(37));
    EXPECT_EQ(vuota[0], "");
    EXPECT_EQ(vuota[37], "");
    core::RigaTabella::Costruttore celle;
    EXPECT_EQ(celle.componi(), vuota);

    // One row gives two lines, because the heading goes first.
    const std::vector<std::string> righe = core::righeTabella({vuota});
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(righe[0].rfind("Istante\tV.Esa.\t", 0), 0u);
    // The last 7 characters are a tab and the six of the final column name.
    EXPECT_EQ(righe[0].substr(righe[0].size() - 7), "\tE.c.DX");
    EXPECT_EQ(righe[1], tab(37));
}

} // namespace
