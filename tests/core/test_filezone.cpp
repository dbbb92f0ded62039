/*
 * Checks the tab-separated zone file in both directions. Writing divides pixel rectangles by the
 * scale to get metres and prints them with a decimal comma; reading keeps the three header values
 * as text and the metres as doubles, and a second step multiplies by the file's scale to return to
 * pixels. Malformed text must raise core::Error carrying the file name, the line number and a
 * message that names the bad value. Expected numbers follow from the scale each test picks: 1.1, 4
 * or 2.
 */
#include "core/io/filezone.h"

#include "core/analysis/analisizone.h"
#include "core/support/error.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "supporto/cartella.h"
#include "supporto/formato.h"

namespace fs = std::filesystem;

namespace {

const std::string kIntestazione = "Dimensione celle della griglia in metri\r\n5\r\nScala della rete\r\n2\r\n"
                                  "Delta istante temporale\r\n1\r\nnome\tx\ty\tlarghezza\taltezza\r\n";

TEST(FileZone, WritesTheSevenHeaderLinesAndMetresWithBomAndCrLf)
{
    const Cartella temporanea;
    const fs::path p = temporanea.percorso / "zone-scritte.zon";
    // Name, then x, y, width and height in pixels. The second name looks like a time but must come
    // out as plain text.
    const std::vector<core::Zona> zone = {{"Incrocio \xC3\xA8", 20.0f, 40.0f, 50.0f, 10.0f},
                                          {"14:05:33", 16.5f, 0.0f, 5.5f, 11.0f}};
    // The scale goes in twice: the text "1,1" is copied into the header, while the number 1.1 does
    // the dividing, e.g. 20 / 1.1 = 18.18.
    core::SalvaFileZone(p, zone, {"5", "1,1", "0,5"}, 1.1, virgola());
    const std::string testo = leggi(p);
    // 16.5 px at 1.1 px/m is 15 m up to the last bits, which the 15 digits leave out.
    EXPECT_EQ(testo, "\xEF\xBB\xBF"
                     "Dimensione celle della griglia in metri\r\n5\r\nScala della rete\r\n1,1\r\n"
                     "Delta istante temporale\r\n0,5\r\nnome\tx\ty\tlarghezza\taltezza\r\n"
                     "Incrocio \xC3\xA8\t18,1818181818182\t36,3636363636364\t45,4545454545455\t"
                     "9,09090909090909\r\n"
                     "14:05:33\t15\t0\t5\t10\r\n");
}

TEST(FileZone, RoundTripRestoresNamesMetresAndTextsVerbatim)
{
    const auto f = virgola();
    // The odd inputs are deliberate: a grid size with a leading space and a trailing zero, a
    // negative x, a zero width and a sixth field, all of which the reader must accept.
    const std::string testo = "\xEF\xBB\xBF"
                              "Dimensione celle della griglia in metri\r\n 2,50\r\nScala della rete\r\n4\r\n"
                              "Delta istante temporale\r\n0,1\r\nnome\tx\ty\tlarghezza\taltezza\r\n"
                              "A\t12,5\t7,5\t25\t5\r\n"
                              "a b\t-5\t123456,789012345\t0\t2,5\textra\r\n";
    const core::FileZone letto = core::leggiFileZone(testo, f, "prova.zon");
    EXPECT_EQ(letto.testi, (core::TestiZone{" 2,50", "4", "0,1"}));
    ASSERT_EQ(letto.zone.size(), 2u);
    EXPECT_EQ(letto.zone[1].nome, "a b");
    // Exact equality holds because metres stay in double precision here; narrowing to float comes
    // with the pixels.
    EXPECT_EQ(letto.zone[1].y, 123456.789012345);

    // Back to pixels at the file's scale and out again: the same file.
    const std::vector<core::Zona> zone = core::zoneDelFile(letto, f);
    // Metres times the file's scale of 4: 12.5 becomes 50, 7.5 becomes 30, 25 becomes 100 and 5
    // becomes 20.
    EXPECT_EQ(zone[0], (core::Zona{"A", 50.0f, 30.0f, 100.0f, 20.0f}));
    const std::vector<std::string> righe = core::righeFileZone(zone, letto.testi, 4.0, f);
    ASSERT_EQ(righe.size(), 9u);
    EXPECT_EQ(righe[1], " 2,50");
    EXPECT_EQ(righe[7], "A\t12,5\t7,5\t25\t5");
    // Single-precision pixels keep about seven digits: the file gives back what they hold.
    EXPECT_EQ(righe[8], "a b\t-5\t" +
                            f.general(static_cast<double>(static_cast<float>(123456.789012345 * 4)) / 4) +
                            "\t0\t2,5");

    // Only the header: no zone, the three texts.
    const core::FileZone vuoto = core::leggiFileZone(kIntestazione, f, "vuoto.zon");
    EXPECT_TRUE(vuoto.zone.empty());
    EXPECT_EQ(vuoto.testi, (core::TestiZone{"5", "2", "1"}));
}

TEST(FileZone, MalformedFilesNameLineAndField)
{
    struct Caso {
        const char* nome;
        std::string testo;
        long riga;
        const char* parola;
    };
    // Line numbers count from 1, and a missing header line is reported at the place where it
    // should have stood: six lines give 7, empty text gives 1. "2.5" and "1.5" fail because the
    // format expects a comma. 1E300 fits a double but not the float that holds a pixel.
    const std::vector<Caso> casi = {
        {"six lines", "Dimensione\r\n5\r\nScala\r\n2\r\nDelta\r\n1\r\n", 7, "header line is missing"},
        {"no file", "", 1, "header line is missing"},
        {"grid size", "D\r\n0\r\nS\r\n2\r\nT\r\n1\r\nnome\r\n", 2, "grid size '0'"},
        {"scale", "D\r\n5\r\nS\r\n2.5\r\nT\r\n1\r\nnome\r\n", 4, "drawing scale '2.5'"},
        {"time step", "D\r\n5\r\nS\r\n2\r\nT\r\nuno\r\nnome\r\n", 6, "time step 'uno'"},
        {"four fields", kIntestazione + "Z\t1\t2\t3\r\n", 8, "five tab-separated fields"},
        {"x", kIntestazione + "Z\t1\t2\t3\t4\r\nW\t1.5\t2\t3\t4\r\n", 9, "field x: '1.5' is not a number"},
        {"negative width", kIntestazione + "Z\t1\t2\t-3\t4\r\n", 8, "field width: '-3' is negative"},
        {"empty height", kIntestazione + "Z\t1\t2\t3\t\r\n", 8, "field height: '' is not a number"},
        {"beyond floats", kIntestazione + "Z\t1E300\t2\t3\t4\r\n", 8, "field x: '1E300' is too large"},
        // A control byte of the file reaches no terminal.
        {"control byte", kIntestazione + "Z\t1\x1B[2J\t2\t3\t4\r\n", 8,
         "field x: '1\\x1B[2J' is not a number"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        try {
            core::leggiFileZone(c.testo, virgola(), "rotto.zon");
            // ADD_FAILURE records the failure without throwing, so the catch below is not entered
            // and the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const core::Error& e) {
            EXPECT_EQ(e.file(), "rotto.zon");
            EXPECT_EQ(e.line(), c.riga);
            EXPECT_NE(std::string(e.what()).find(c.parola), std::string::npos) << e.what();
        }
    }
    // Empty lines among the zones are no zones.
    EXPECT_EQ(core::leggiFileZone(kIntestazione + "\r\nZ\t1\t2\t3\t4\r\n\r\n", virgola(), "x").zone.size(),
              1u);
    EXPECT_THROW(core::leggiFileZone(fs::path("/nessuna/cartella/zone.zon"), virgola()), core::Error);
}

} // namespace
