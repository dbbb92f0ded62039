/*
 * Checks the loader that turns a tab-separated table of vehicle positions over time into instants
 * of entries, together with the table type it fills and the line, cell and number readers in
 * core::detail. The tests build their text with riga() and file(), load it with carica() through a
 * string stream or from a path, and then look at the dataset, the warning returned or the
 * core::Error thrown. A load from a path leaves the details in the file and reads them when asked,
 * while a load from a stream keeps them in memory; several tests hold one road against the other.
 * Nothing is shared between tests except constants and helper functions, so each one starts from
 * its own core::Modello.
 */
#include "core/io/caricacorvina.h"
#include "core/io/listafile.h"
#include "core/model/modello.h"

#include "core/io/lettorerighe.h"
#include "core/support/error.h"

#include <algorithm>
#include <bit>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "supporto/cartella.h"

namespace fs = std::filesystem;

namespace {

/// Header of the small files below: time, key, speed, footprint, heading, corners.
const std::string kIntestazione =
    "istante\tidentificativo\tVelocit\xC3\xA0\tVehicle_Width\tVehicle_Height\t"
    "Vehicle_RotationAngle\tVehicle_Corner_TopLeft_X\tVehicle_Corner_TopLeft_Y\t"
    "Vehicle_Corner_TopRight_X\tVehicle_Corner_TopRight_Y\t"
    "Vehicle_Corner_BottomRight_X\tVehicle_Corner_BottomRight_Y\t"
    "Vehicle_Corner_BottomLeft_X\tVehicle_Corner_BottomLeft_Y";

/// One data line for kIntestazione: a 4.5 m x 1.8 m car heading east with corner [0] at (10, 5).
std::string riga(const std::string& t, const std::string& id, const std::string& angolo = "0")
{
    // Writes fourteen cells in the order of kIntestazione, so a test that appends a column to the
    // header must append a cell here too. The corners follow from the footprint: 10 + 4,5 = 14,5
    // across and 5 - 1,8 = 3,2 down.
    return t + "\t" + id + "\t50,5\t4,5\t1,8\t" + angolo + "\t10\t5\t14,5\t5\t14,5\t3,2\t10\t3,2";
}

// Puts three lines before the data: title, header and units. The entry at index i of `righe`
// therefore stands on line i + 4 of the text, which is how the line numbers expected by the
// failure tests are reckoned.
std::string file(const std::string& intestazione, const std::vector<std::string>& righe,
                 const std::string& eol = "\r\n")
{
    std::string s = "TABELLA RISULTATI TEMPORALI" + eol + intestazione + eol + "[s]" + eol;
    // The last line gets a line break as well; a case that needs a text without one has to build
    // it by hand or cut it off.
    for (const auto& r : righe)
        s += r + eol;
    return s;
}

// Goes through the stream overload, which has no file on disk to return to. The name passed here
// is the one that errors must carry.
core::EsitoCaricamento carica(core::Modello& m, const std::string& testo)
{
    std::istringstream in(testo);
    return core::CaricaTraiettorieCorvina(m.dataset, m.formato, in, "prova.txt");
}

/// Placeholder times are k x dt with dt as the file gives it (1.1 - 1.0 is 0.10000000000000009).
constexpr double kTolleranzaTempo = 1e-12;

/// What one instant should hold: the time of its entry 0, its entries, whether it is a placeholder.
struct Atteso {
    // Seconds, compared with entry 0 only: a line whose time goes backwards may sit in the same
    // instant with a smaller time of its own.
    double t;
    std::size_t n;
    bool segnaposto = false;
};

// Has to return void, because the ASSERT macros leave the function they stand in. A wrong number
// of instants thus ends this helper before it indexes past the table, but not the test that called
// it.
void controllaIstanti(const core::Traiettorie& tr, const std::vector<Atteso>& attesi)
{
    ASSERT_EQ(tr.size(), attesi.size());
    for (std::size_t k = 0; k < attesi.size(); ++k) {
        SCOPED_TRACE("instant " + std::to_string(k));
        EXPECT_NEAR(tr[k][0].istante, attesi[k].t, kTolleranzaTempo);
        EXPECT_EQ(tr.conta(k), attesi[k].n);
        // Compares two truth values, so it fails both when a placeholder is missing and when a
        // real vehicle is found where none was expected to be absent.
        EXPECT_EQ(tr.chiave(k, 0) == "-1", attesi[k].segnaposto);
    }
}

// Covers how the step is found and how times are placed on it. The step comes from the first rise
// between two times, as 1,5 - 1 = 0,5, and the instants from 0 up to the first time are filled
// with placeholders.
TEST(CaricaCorvina, LaysTimesOutInInstants)
{
    struct Caso {
        const char* nome;
        std::vector<std::string> tempi; // one vehicle line per time
        double dt;
        std::vector<Atteso> istanti;
        // The whole warning text; empty means that the load must give no warning.
        std::string avviso;
    };
    // Names the time that broke the step and then the step itself, both with a decimal comma and
    // with CR LF inside the text.
    const std::string kAvviso12 = "ATTENZIONE.\r\nProblema tra gli intervalli: 1,2...0,5";
    // From 0,5 to 1,5 there are two steps of 0,5, so one placeholder appears at 1,0. From 0,5 to
    // 1,2 there are 0,7 s, not a whole number of steps, so 1,2 opens an instant of its own and
    // raises the warning. A time that falls back, 0,3 after 0,5, joins the instant already open.
    // With one time only, 2, the step is the distance from zero.
    const Caso casi[] = {
        {"regular", {"0", "0", "0,5", "1"}, 0.5, {{0, 2}, {0.5, 1}, {1.0, 1}}, ""},
        {"first time above 0", {"1", "1,5"}, 0.5, {{0, 1, true}, {0.5, 1, true}, {1.0, 1}, {1.5, 1}}, ""},
        {"skipped step", {"0", "0,5", "1,5"}, 0.5, {{0, 1}, {0.5, 1}, {1.0, 1, true}, {1.5, 1}}, ""},
        {"jump to 1.2", {"0", "0,5", "1,2", "1,2"}, 0.5, {{0, 1}, {0.5, 1}, {1.2, 2}}, kAvviso12},
        {"back on the grid after 1.2",
         {"0", "0,5", "1,2", "1,2", "1,5", "2"},
         0.5,
         {{0, 1}, {0.5, 1}, {1.2, 2}, {1.5, 1}, {2.0, 1}},
         kAvviso12},
        {"time going back", {"0", "0,5", "0,3", "1"}, 0.5, {{0, 1}, {0.5, 2}, {1.0, 1}}, ""},
        {"one time only", {"2", "2", "2"}, 2.0, {{0, 1, true}, {2.0, 3}}, ""},
        {"leading 0.1 s instants",
         {"1", "1,1"},
         0.1,
         {{0, 1, true},
          {0.1, 1, true},
          {0.2, 1, true},
          {0.3, 1, true},
          {0.4, 1, true},
          {0.5, 1, true},
          {0.6, 1, true},
          {0.7, 1, true},
          {0.8, 1, true},
          {0.9, 1, true},
          {1.0, 1},
          {1.1, 1}},
         ""},
        // 1 - 0.9 is 0.09999999999999998, and nine additions of it stay below 0.9
        {"leading instants with a short step",
         {"0,9", "1"},
         0.1,
         {{0, 1, true},
          {0.1, 1, true},
          {0.2, 1, true},
          {0.3, 1, true},
          {0.4, 1, true},
          {0.5, 1, true},
          {0.6, 1, true},
          {0.7, 1, true},
          {0.8, 1, true},
          {0.9, 1},
          {1.0, 1}},
         ""},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        std::vector<std::string> righe;
        // Gives every line its own identifier, so lines that share a time are different vehicles
        // in one instant.
        int id = 1;
        for (const auto& t : c.tempi)
            righe.push_back(riga(t, std::to_string(id++)));
        // A new model for each case, so that neither the step nor the instants of the case before
        // can make this one pass.
        core::Modello m;
        const auto esito = carica(m, file(kIntestazione, righe));
        EXPECT_NEAR(m.dataset.dtFile, c.dt, kTolleranzaTempo);
        controllaIstanti(m.dataset.traiettorie, c.istanti);
        EXPECT_EQ(esito.avvisoIntervallo, c.avviso);
    }
}

TEST(CaricaCorvina, TenthOfSecondStepsDoNotDrift)
{
    // Adding 0.1 again and again gives 0.7999999999999999 after eight steps; the times of the
    // file must still land one instant each, and the interval check must stay quiet.
    std::vector<std::string> righe;
    std::vector<Atteso> attesi;
    for (int k = 0; k < 40; ++k) {
        // Builds the text from whole numbers: k = 7 gives "0,7", k = 10 gives "1" and k = 23 gives
        // "2,3". No rounding error can enter the input this way.
        const std::string t = std::to_string(k / 10) + (k % 10 ? "," + std::to_string(k % 10) : "");
        righe.push_back(riga(t, "1"));
        righe.push_back(riga(t, "2"));
        // Reckoned afresh from k with one division, so the expected times carry no accumulated
        // error: for k = 23 it is 2 + 3 / 10.0.
        attesi.push_back({k / 10 + (k % 10) / 10.0, 2});
    }
    core::Modello m;
    const auto esito = carica(m, file(kIntestazione, righe));
    controllaIstanti(m.dataset.traiettorie, attesi);
    EXPECT_EQ(esito.avvisoIntervallo, "");
}

// With a step of 0,5 the jump from 0,5 to 1,5 leaves instant 2, at 1,0 s, without a line. The test
// fixes what stands there, since code that walks the instants reads entry 0 of this one like that
// of the others.
TEST(CaricaCorvina, PlaceholderOfAnEmptyInstant)
{
    core::Modello m;
    carica(m, file(kIntestazione, {riga("0", "7"), riga("0,5", "7"), riga("1,5", "7")}));
    // Must hold before the reference below is taken, as instant 2 would not be there to refer to
    // in a shorter table.
    ASSERT_EQ(m.dataset.traiettorie.size(), 4u);
    const core::Veicolo& p = m.dataset.traiettorie[2][0];
    EXPECT_EQ(m.dataset.traiettorie.chiave(2, 0), "-1");
    EXPECT_EQ(p.identificativo, -1);
    EXPECT_DOUBLE_EQ(p.istante, 1.0);
    EXPECT_EQ(p.Velocita, 0.0);
    EXPECT_EQ(p.Peso, 0.0);
    // A placeholder has a small footprint rather than none: 0.1 by 0.1, with its corners in the
    // order of the header, top left, top right, bottom right, bottom left.
    EXPECT_DOUBLE_EQ(p.VeicoloDisegno_Lunghezza, 0.1);
    EXPECT_DOUBLE_EQ(p.VeicoloDisegno_Larghezza, 0.1);
    const std::array<core::TPointF, 4> spigoli = {core::TPointF{0.0f, 0.1f}, core::TPointF{0.1f, 0.1f},
                                                  core::TPointF{0.1f, 0.0f}, core::TPointF{0.0f, 0.0f}};
    EXPECT_EQ(p.VeicoloDisegno_Vettore_Spigoli, spigoli);
    // Stays at the origin and is not derived from the corners above, whose greatest values would
    // give (0.1, 0.1).
    EXPECT_EQ(p.VeicoloDisegno_Spigolo_Max, (core::TPointF{0.0f, 0.0f}));
}

// At most one turn is added or taken away: 725 becomes 365 and not 5, and -400 becomes -40 and not
// 320. Exactly 360 stays as it is, so only values beyond a full turn or below zero are moved.
TEST(CaricaCorvina, HeadingIsCorrectedOnce)
{
    const struct {
        const char* testo;
        double gradi;
    } casi[] = {{"725", 365}, {"-30", 330},  {"370", 10},   {"360", 360},
                {"0", 0},     {"-400", -40}, {"90,5", 90.5}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.testo);
        core::Modello m;
        carica(m, file(kIntestazione, {riga("1", "1", c.testo)}));
        // The only line is at 1 s, so instant 0 holds a placeholder and the vehicle is found in
        // instant 1. Other tests with a single time of 1 index the table in the same way.
        EXPECT_DOUBLE_EQ(m.dataset.traiettorie[1][0].VeicoloDisegno_Angolo, c.gradi);
    }
}

// A mass that is absent or zero is worked out from the area: 4,5 x 1,8 = 8,1 and 8,1 x 150 = 1215.
// From a length of 7 the factor is 1440, as 7 x 2 x 1440 = 20160, while 6,99 x 2 x 150 = 2097
// still takes the lower one. A mass given in the file, 900, is kept.
TEST(CaricaCorvina, MassFilledInFromTheFootprint)
{
    const struct {
        const char* lunghezza;
        const char* larghezza;
        const char* peso; // nullptr: no "Peso" column
        double atteso;
    } casi[] = {
        {"7", "2", nullptr, 20160.0}, {"6,99", "2", nullptr, 2097.0}, {"4,5", "1,8", "0", 1215.0},
        {"12", "2,5", "0", 43200.0},  {"4,5", "1,8", "900", 900.0},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string(c.lunghezza) + " x " + c.larghezza);
        std::string intestazione = "istante\tidentificativo\tVehicle_Width\tVehicle_Height";
        // The length goes under Vehicle_Width and the width under Vehicle_Height. Swapping them
        // would leave the area alone but move the 7 m limit to the wrong side of the vehicle.
        std::string r = std::string("1\t1\t") + c.lunghezza + "\t" + c.larghezza;
        // The column is added to header and line together. Without it the loader has no cell to
        // read, which must lead to the same reckoning as a cell with zero.
        if (c.peso) {
            intestazione += "\tPeso";
            r += std::string("\t") + c.peso;
        }
        core::Modello m;
        carica(m, file(intestazione, {r}));
        EXPECT_NEAR(m.dataset.traiettorie[1][0].Peso, c.atteso, 1e-9);
    }
}

TEST(CaricaCorvina, CornersExtremesAndWorkingArea)
{
    core::Modello m;
    m.dataset.AreaLavoroX = 5000; // from an earlier dataset: must not survive
    // The greatest X, 201, belongs to vehicle 1 at 0,5 s and the greatest Y, 102,5, to vehicle 2
    // at 0 s. The working area therefore has to be gathered over all vehicles and instants, each
    // axis on its own.
    carica(m,
           file(kIntestazione, {riga("0", "1"), "0\t2\t0\t4\t2\t0\t-3\t100,5\t1\t100,5\t1\t102,5\t-3\t102,5",
                                "0,5\t1\t0\t4\t2\t0\t200,25\t-1\t201\t-1\t201\t-2\t200,25\t-2"}));
    const core::Veicolo& v = m.dataset.traiettorie[0][0];
    EXPECT_EQ(v.VeicoloDisegno_Vettore_Spigoli[2], (core::TPointF{14.5f, 3.2f}));
    // Taken axis by axis, so the extreme point need not be a corner in general: here it joins the
    // greatest X, 14.5, with the greatest Y, 5.
    EXPECT_EQ(v.VeicoloDisegno_Spigolo_Max, (core::TPointF{14.5f, 5.0f}));
    EXPECT_EQ(v.VeicoloDisegno_Spigolo_Min, (core::TPointF{10.0f, 3.2f}));
    // The area is the greatest coordinate plus a margin of 10 in X and 20 in Y: 201 + 10 = 211 and
    // 102.5 + 20 = 122.5. The corner is a float widened to double before the margin is added, and
    // the expected value follows the same order.
    EXPECT_DOUBLE_EQ(m.dataset.AreaLavoroX, static_cast<double>(201.0f) + 10.0);
    EXPECT_DOUBLE_EQ(m.dataset.AreaLavoroY, static_cast<double>(102.5f) + 20.0);
    // Stored in single precision, as the file's text rounds to float.
    EXPECT_EQ(m.dataset.traiettorie[1][0].VeicoloDisegno_Vettore_Spigoli[0].X, 200.25f);
    EXPECT_EQ(m.dataset.traiettorie[0][1].VeicoloDisegno_Vettore_Spigoli[0].X, -3.0f);

    // With all corners below zero the area comes down to the bare margins, 10 and 20. The search
    // for the greatest coordinate thus starts at 0; starting from the first corner would give -4 +
    // 10 = 6 in X.
    core::Modello negativo;
    carica(negativo, file(kIntestazione, {"1\t1\t0\t1\t1\t0\t-5\t-5\t-4\t-5\t-4\t-6\t-5\t-6"}));
    EXPECT_EQ(negativo.dataset.AreaLavoroX, 10.0);
    EXPECT_EQ(negativo.dataset.AreaLavoroY, 20.0);
}

TEST(CaricaCorvina, HeaderMapping)
{
    // The later of two columns of the same name wins; names match exactly, case and encoding
    // included; unknown columns are ignored; only the columns present enter the detail store.
    const std::string intestazione = "istante\tidentificativo\tVelocit\xC3\xA0\tIgnota\tVelocit\xC3\xA0\t"
                                     "velocit\xC3\xA0\tModello\tCorsia\tincidentato\tAggressivit\xE0";
    core::Modello m;
    // The cells "x" and "z" are not numbers, yet the lines load: they stand under columns that are
    // not recognised and so are never converted. The tab in the model's name is part of the cell
    // because of the quotes, and does not shift the cells after it.
    carica(m, file(intestazione, {"1\t12\t10\tx\t20\t30\t\"bus\tgrande\"\t2\tTRUE\t0,5",
                                  "1\t13\t10\tx\t21\t30\tcar\t-1\t0\tz"}));
    const auto& tr = m.dataset.traiettorie;
    // There are three candidates in the line, 10, 20 and 30. The second column of the same name
    // gives 20, and the one with a small initial is a different, unknown column.
    EXPECT_EQ(tr[1][0].Velocita, 20.0);
    EXPECT_EQ(tr[1][1].Velocita, 21.0);
    EXPECT_EQ(tr.chiave(1, 1), "13");
    EXPECT_EQ(tr[1][1].identificativo, 13);
    const auto d0 = tr.dettagli(1, 0);
    EXPECT_EQ(d0.Modello, "bus\tgrande");
    EXPECT_EQ(d0.Corsia, 2);
    EXPECT_TRUE(d0.incidentato);
    // The default of a detail that has no column. An empty text would mean something else, namely
    // that the file gave an empty cell.
    EXPECT_EQ(d0.Guidatore, "none");
    EXPECT_EQ(d0.Aggressivita, 0.0); // the Latin-1 "à" does not match
    // A negative number is an ordinary value for an integer detail and is not mistaken for a
    // missing one.
    EXPECT_EQ(tr.dettagli(1, 1).Corsia, -1);
    EXPECT_FALSE(tr.dettagli(1, 1).incidentato);
    EXPECT_TRUE(tr.haDettaglio(core::Dettaglio::Modello));
    EXPECT_TRUE(tr.haDettaglio(core::Dettaglio::Corsia));
    EXPECT_FALSE(tr.haDettaglio(core::Dettaglio::Guidatore));
    EXPECT_FALSE(tr.haDettaglio(core::Dettaglio::Aggressivita));

    // The counterpart of the Latin-1 header above: the same word in UTF-8 is recognised and its
    // cell is read.
    core::Modello utf8;
    carica(utf8, file("istante\tidentificativo\tAggressivit\xC3\xA0", {"1\t1\t0,75"}));
    EXPECT_EQ(utf8.dataset.traiettorie.dettagli(1, 0).Aggressivita, 0.75);
}

// The key keeps the leading zeros that the number loses, so "007" and "7" would be two keys with
// the same identificativo. Quotes belong to the notation of the file and are taken off first.
TEST(CaricaCorvina, KeyIsTheIdentifierTextAsWritten)
{
    core::Modello m;
    carica(m, file("istante\tidentificativo", {"1\t007", "1\t\"8\""}));
    EXPECT_EQ(m.dataset.traiettorie.chiave(1, 0), "007");
    EXPECT_EQ(m.dataset.traiettorie[1][0].identificativo, 7);
    EXPECT_EQ(m.dataset.traiettorie.chiave(1, 1), "8");
}

TEST(CaricaCorvina, LineEndsAndByteOrderMark)
{
    const struct {
        const char* nome;
        // The texts differ in breaks and leading mark only, or in their title and units lines,
        // whose content plays no part. The same two instants must come out of all of them.
        std::string testo;
    } casi[] = {
        {"CR LF", file(kIntestazione, {riga("0", "1"), riga("0,5", "2")}, "\r\n")},
        {"LF", file(kIntestazione, {riga("0", "1"), riga("0,5", "2")}, "\n")},
        {"CR", file(kIntestazione, {riga("0", "1"), riga("0,5", "2")}, "\r")},
        {"BOM", "\xEF\xBB\xBF" + file(kIntestazione, {riga("0", "1"), riga("0,5", "2")})},
        {"no final break",
         "t\r\n" + kIntestazione + "\r\nu\r\n" + riga("0", "1") + "\r\n" + riga("0,5", "2")},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        core::Modello m;
        carica(m, c.testo);
        controllaIstanti(m.dataset.traiettorie, {{0, 1}, {0.5, 1}});
        // Looks at the last line, the one at risk when the text ends without a break or when a
        // lone CR is not taken as a line end.
        EXPECT_EQ(m.dataset.traiettorie.chiave(1, 0), "2");
        EXPECT_EQ(m.dataset.traiettorie[1][0].Velocita, 50.5);
    }
}

// Goes through the overload that takes a path, which also sets NomeDelFile: the file's name
// without folder and extension.
TEST(CaricaCorvina, FixtureWithBomAndCrLf)
{
    core::Modello m;
    const auto esito = core::CaricaTraiettorieCorvina(
        m.dataset, m.formato, fs::path(SONNAMBULO_TEST_DATA) / "corvina" / "bom_crlf.txt");
    controllaIstanti(m.dataset.traiettorie, {{0, 1, true}, {0.5, 2}, {1.0, 1}});
    EXPECT_EQ(m.dataset.NomeDelFile, "bom_crlf");
    EXPECT_EQ(m.dataset.traiettorie[1][1].Velocita, 12.25);
    EXPECT_EQ(m.dataset.traiettorie.dettagli(1, 1).Modello, "bus");
    EXPECT_EQ(esito.avvisoIntervallo, "");
}

/// `n` lines of one car, an instant each, every half second; the lines at the data indices in
/// `cattive` get an identifier that does not convert.
std::vector<std::string> lineeLunghe(std::size_t n, const std::vector<std::size_t>& cattive)
{
    std::vector<std::string> righe;
    for (std::size_t i = 0; i < n; ++i) {
        // Index 0 gives "0", 1 gives "0,5" and 2 gives "1": one new instant for each line, so the
        // number of good lines before a bad one is also the number of instants left.
        const std::string t = std::to_string(i / 2) + (i % 2 ? ",5" : "");
        const bool cattiva = std::find(cattive.begin(), cattive.end(), i) != cattive.end();
        righe.push_back(riga(t, cattiva ? "x" + std::to_string(i) : "1"));
    }
    return righe;
}

// A failing line stops the load with an error that names line and column, both counted from 1, and
// leaves in the table the instants read before it.
TEST(CaricaCorvina, RowFailuresNameLineAndColumn)
{
    const struct {
        const char* nome;
        std::vector<std::string> righe;
        long riga, colonna;
        const char* testo;   // part of the message
        // A bad line does not open an instant of its own, so index 8500 leaves 8500 of them, from
        // 0 to 8499. An unreadable second time leaves none, since no step is known yet. With first
        // times 1 and 1,5 the placeholders at 0 and 0,5 are already there when the bad line at 1
        // is read, hence 2.
        std::size_t istanti; // instants left in the table
    } casi[] = {
        {"bad real",
         {riga("0", "1"), riga("0,5", "2"), "1\t3\t5O,5\t4\t2\t0\t1\t1\t1\t1\t1\t1\t1\t1"},
         6,
         3,
         "'5O,5'",
         2},
        {"bad integer", {riga("0", "1"), riga("0,5", "x2")}, 5, 2, "'x2'", 1},
        // A final separator leaves an empty last cell: no number, whichever way it is read.
        {"empty last real", {riga("0", "1"), "0,5\t2\t50,5\t4,5\t1,8\t0\t10\t5\t14,5\t5\t14,5\t3,2\t10\t"}, 5, 14,
         "''", 1},
        {"empty last integer", {riga("0", "1"), "0,5\t"}, 5, 2, "''", 1},
        {"too few cells", {riga("0", "1"), "0,5\t2\t50\t4\t2"}, 5, 6, "Vehicle_RotationAngle", 1},
        {"blank line", {riga("0", "1"), riga("0,5", "1"), "", riga("1", "1")}, 6, 1, "empty", 2},
        {"bad first time", {riga("0", "1"), riga("abc", "1")}, 5, 1, "'abc'", 0},
        {"bad line after leading instants", {riga("1", "1,5"), riga("1,5", "1")}, 4, 2, "'1,5'", 2},
        // Long files: the first bad line in file order is the one reported, whatever else
        // follows it, however far into the file it lies.
        {"bad line deep in the file", lineeLunghe(30000, {20001}), 20005, 2, "'x20001'", 20001},
        {"first of two bad lines", lineeLunghe(30000, {9000, 8500, 12000}), 8504, 2, "'x8500'", 8500},
        {"bad line then a short one", lineeLunghe(20000, {17000, 16999}), 17003, 2, "'x16999'", 16999},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        core::Modello m;
        try {
            carica(m, file(kIntestazione, c.righe));
            // Reached only when the load returns normally, which is the failure here; without it a
            // load that accepts the text could pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const core::Error& e) {
            EXPECT_EQ(e.file(), "prova.txt");
            EXPECT_EQ(e.line(), c.riga);
            EXPECT_EQ(e.column(), c.colonna);
            EXPECT_NE(e.message().find(c.testo), std::string::npos) << e.message();
        }
        EXPECT_EQ(m.dataset.traiettorie.size(), c.istanti);
        // Even after an error each instant holds at least one entry, so code that reads entry 0
        // may go through a table left half loaded.
        for (std::size_t k = 0; k < m.dataset.traiettorie.size(); ++k)
            EXPECT_GE(m.dataset.traiettorie.conta(k), 1u); // placeholders completed
    }
}

// Failures of the file as a whole rather than of one cell. The text is laid on top of a model that
// already holds data, to see that the old instants do not outlive a failed load.
TEST(CaricaCorvina, FileFailures)
{
    const struct {
        const char* nome;
        std::string testo;
        // The line where the missing part was expected: 2 for the header and 4 for the first data
        // line. Zero stands for a fault that belongs to no single line, such as times from which
        // no step can be drawn.
        long riga;
        const char* testoErrore;
    } casi[] = {
        {"only a title", "TABELLA\r\n", 2, "header"},
        {"no data line", "TABELLA\r\n" + kIntestazione + "\r\n[s]\r\n", 4, "no data line"},
        {"no istante column", file("identificativo\tVelocit\xC3\xA0", {"1\t10"}), 2, "istante"},
        {"times never rise", file(kIntestazione, {riga("-2", "1"), riga("-1", "1"), riga("0", "1")}), 0,
         "cannot be laid out"},
        {"all times zero", file(kIntestazione, {riga("0", "1"), riga("0", "2")}), 0, "cannot be laid out"},
        {"tiny step then huge time",
         file(kIntestazione, {riga("0", "1"), riga("1E-9", "1"), riga("1000", "1")}), 6, "instants"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        core::Modello m;
        // Gives the table something to lose; otherwise the check for an empty table below would
        // hold even if the load never cleared it.
        carica(m, file(kIntestazione, {riga("1", "1")})); // an earlier dataset
        try {
            carica(m, c.testo);
            ADD_FAILURE() << "no error";
        } catch (const core::Error& e) {
            EXPECT_EQ(e.line(), c.riga);
            EXPECT_NE(e.message().find(c.testoErrore), std::string::npos) << e.message();
        }
        // That case fails at its third data line, after two good ones, so an empty table is not
        // asked of it. Its step is 1E-9 s, and reaching 1000 s would take about 1E12 instants.
        if (std::string(c.nome) != "tiny step then huge time") {
            EXPECT_TRUE(m.dataset.traiettorie.empty());
        }
    }
}

fs::path difetto(const char* nome)
{
    return fs::path(SONNAMBULO_TEST_DATA) / "difetti" / nome;
}

// Values that read well as numbers but lie outside their range must be refused with line, column
// and the exact message. Corners are kept in single precision, whose greatest finite value is
// about 3.4E38, so a position of 1E39 could not be stored at all.
TEST(CaricaCorvina, ValuesThatCannotBePhysicalAreRefusedAtTheirCell)
{
    const struct {
        const char* file;
        long riga, colonna;
        // Compared whole, not searched for a part, so a change of wording in the loader has to be
        // made here as well. The count for the jump of the times is (2000000 - 0,5) / 0,5 - 1 =
        // 3999998.
        const char* testo;
    } casi[] = {
        {"velocita_1e300.txt", 5, 3,
         "'1E300' is not a speed between -1000 and 1000 km/h (column \"Velocit\xC3\xA0\")"},
        {"spigolo_1e39.txt", 5, 12,
         "'1E39' is not a position between -1E37 and 1E37 m (column \"Vehicle_Corner_BottomRight_Y\")"},
        {"salto_dei_tempi.txt", 6, 1,
         "the jump of the times from 0,5 to 2000000 s would leave about 3999998 empty instants of 0,5 s in a "
         "row, more than 1000000"},
        // Control bytes are shown as codes: a NUL would cut the message, an escape sequence would
        // reach the terminal.
        {"cella_con_controlli.txt", 5, 3,
         "'3\\x006\\x1B[2J\\x1B]0;x\\x07' is not a valid floating point value (column \"Velocit\xC3\xA0\")"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.file);
        core::Modello m;
        try {
            core::CaricaTraiettorieCorvina(m.dataset, m.formato, difetto(c.file));
            ADD_FAILURE() << "loaded";
        } catch (const core::Error& e) {
            // An error from a load by path carries that path as text, where a load from a stream
            // carries the name handed over by the caller.
            EXPECT_EQ(e.file(), difetto(c.file).string());
            EXPECT_EQ(e.line(), c.riga);
            EXPECT_EQ(e.column(), c.colonna);
            EXPECT_EQ(e.message(), c.testo);
        }
    }
    // Sizes and masses have their ranges too.
    core::Modello m;
    // The length, -4,5, is the only cell out of place here; the corners are plain ones so that
    // they cannot be the cause.
    EXPECT_THROW(
        carica(m, file(kIntestazione, {riga("0", "1"), "0,5\t1\t50\t-4,5\t1,8\t0\t1\t1\t1\t1\t1\t1\t1\t1"})),
        core::Error);
    // The extra cell goes at the end of the line to match the column added at the end of the
    // header.
    EXPECT_THROW(carica(m, file(kIntestazione + "\tPeso", {riga("0", "1") + "\t-1000"})), core::Error);
}

TEST(CaricaCorvina, AwkwardButSoundFilesLoad)
{
    // A blank line (and one of blanks) after the last data line, as editors leave them.
    core::Modello m;
    core::CaricaTraiettorieCorvina(m.dataset, m.formato, difetto("riga_vuota_finale.txt"));
    EXPECT_EQ(m.dataset.traiettorie.size(), 3u);
    // A time written with 150 digits.
    core::CaricaTraiettorieCorvina(m.dataset, m.formato, difetto("numero_lungo.txt"));
    // The check below reads instant 1, so the size has to be settled first.
    ASSERT_EQ(m.dataset.traiettorie.size(), 3u);
    EXPECT_EQ(m.dataset.traiettorie[1][0].istante, 0.5);
    // A real detail far beyond 32 bits next to an integer one, read back from the file and kept
    // in memory alike.
    core::CaricaTraiettorieCorvina(m.dataset, m.formato, difetto("dettaglio_grande.txt"));
    // The order counts: the first pass looks at the load from the path just made, and the second
    // replaces it in the same model with a load from a stream. The value 3e9 is beyond the
    // 2147483647 of a 32-bit integer, so a store that passed real details through integers would
    // show here.
    for (const bool dalFile : {true, false}) {
        SCOPED_TRACE(dalFile ? "read back" : "in memory");
        if (!dalFile) {
            // Binary mode keeps the bytes as they are on disk, line breaks included, so both roads
            // read the same text.
            std::ifstream in(difetto("dettaglio_grande.txt"), std::ios::binary);
            std::stringstream copia;
            copia << in.rdbuf();
            core::CaricaTraiettorieCorvina(m.dataset, m.formato, copia, "copia");
        }
        EXPECT_EQ(m.dataset.traiettorie.dettagli(0, 0).Accelerazione, 3e9);
        EXPECT_EQ(m.dataset.traiettorie.dettagli(0, 0).Corsia, 2);
        EXPECT_EQ(m.dataset.traiettorie.dettagli(1, 0).Accelerazione, -1e300);
        EXPECT_EQ(m.dataset.traiettorie.dettagli(1, 0).Corsia, 3);
    }
}

// Gives the tests below a suite name of their own. The base supplies what they use: scrivi(),
// which writes a file and returns its path, and dir_, the folder it is written to.
class CartellaTemporanea : public ConCartella<> {};

// The missing column is an error, yet part of the dataset has moved on by then: name, folder, file
// list and decimal separator belong to the new file, while the table is empty. A caller that
// catches the error must not expect the earlier dataset to be intact.
TEST_F(CartellaTemporanea, MissingIdentifierColumn)
{
    const fs::path p = scrivi("senza_id.txt", file("istante\tVelocit\xC3\xA0", {"0\t10"}));
    // A second file in the folder, so that the list can be seen to come from the folder and not
    // from the path loaded.
    scrivi("altro.txt", "");
    core::Modello m;
    carica(m, file(kIntestazione, {riga("1", "1")}));
    try {
        core::CaricaTraiettorieCorvina(m.dataset, m.formato, p);
        ADD_FAILURE() << "no error";
    } catch (const core::Error& e) {
        EXPECT_EQ(e.message(), core::kMessaggioColonneMancanti);
    }
    EXPECT_TRUE(m.dataset.traiettorie.empty());
    EXPECT_EQ(m.dataset.NomeDelFile, "senza_id");
    EXPECT_EQ(m.dataset.CartellaDelFile, dir_.string());
    EXPECT_EQ(m.dataset.Lista_File, (std::vector<std::string>{"altro.txt", "senza_id.txt"}));
    // The decimal comma is set in the caller's format although the load fails.
    EXPECT_EQ(m.formato.decimalSeparator, ',');
}

// The pattern is matched with case, so "C.TXT" stays out, and it needs the dot, so "txt" does too.
// A folder whose name fits is listed like a file, and the names come out sorted.
TEST_F(CartellaTemporanea, FolderAndFileList)
{
    scrivi("b.txt", "");
    scrivi("C.TXT", "");
    scrivi("c.csv", "");
    scrivi("txt", "");
    fs::create_directories(dir_ / "d.txt");
    const fs::path p = scrivi("a.txt", file(kIntestazione, {riga("0", "1"), riga("0,5", "1")}));
    EXPECT_EQ(core::CaricaListaFile(dir_, "*.txt"), (std::vector<std::string>{"a.txt", "b.txt", "d.txt"}));
    EXPECT_EQ(core::CaricaListaFile(dir_, "*.csv"), (std::vector<std::string>{"c.csv"}));

    core::Modello m;
    core::CaricaTraiettorieCorvina(m.dataset, m.formato, p);
    EXPECT_EQ(m.dataset.NomeDelFile, "a");
    EXPECT_EQ(m.dataset.CartellaDelFile, dir_.string());
    EXPECT_EQ(m.dataset.Lista_File, (std::vector<std::string>{"a.txt", "b.txt", "d.txt"}));
    EXPECT_EQ(m.dataset.traiettorie.size(), 2u);

    // A combined multiple run keeps the folder and the list of the run.
    core::Modello multipla;
    multipla.dataset.CartellaDelFile = "altrove";
    multipla.dataset.Lista_File = {"x.txt"};
    core::OpzioniCaricamento combinata;
    // Turns off the update of folder and list only; NomeDelFile still follows the file just
    // loaded, as the checks below show.
    combinata.aggiornaCartella = false;
    core::CaricaTraiettorieCorvina(multipla.dataset, multipla.formato, p, combinata);
    EXPECT_EQ(multipla.dataset.CartellaDelFile, "altrove");
    EXPECT_EQ(multipla.dataset.Lista_File, (std::vector<std::string>{"x.txt"}));
    EXPECT_EQ(multipla.dataset.NomeDelFile, "a");

    // The same model without the option: the folder set by hand is now replaced, which shows that
    // the option acts on one call and is not remembered.
    core::CaricaTraiettorieCorvina(multipla.dataset, multipla.formato, p);
    EXPECT_EQ(multipla.dataset.CartellaDelFile, dir_.string());
}

/// Every field of the details, one per line, numbers in full precision: two sets of details
/// compare equal exactly when these texts do, and a difference names the field.
std::string descrivi(const core::VeicoloDettagli& d)
{
    std::string s;
    auto n = [&](const char* nome, double v) {
        char testo[64];
        // Seventeen significant digits tell any two different doubles apart, and integers and
        // booleans widen to double without loss. The longest name has 21 characters and a number
        // takes at most 24, so a line fits in the 64 bytes.
        std::snprintf(testo, sizeof testo, "%s=%.17g\n", nome, v);
        s += testo;
    };
    // The quotes make an empty text visible in the output and show blanks at either end.
    auto t = [&](const char* nome, const std::string& v) { s += std::string(nome) + "='" + v + "'\n"; };
    n("NumeroPercorso", d.NumeroPercorso);
    n("NumeroVeicolo", d.NumeroVeicolo);
    n("TipoDiFlotta", d.TipoDiFlotta);
    n("Arco_NodoIniziale", d.Arco_NodoIniziale);
    n("Arco_NodoFinale", d.Arco_NodoFinale);
    n("Corsia", d.Corsia);
    n("Percorso_NodoIniziale", d.Percorso_NodoIniziale);
    n("Percorso_NodoFinale", d.Percorso_NodoFinale);
    n("Percorso_NodoAttuale", d.Percorso_NodoAttuale);
    n("NumeroDiSorpassi", d.NumeroDiSorpassi);
    n("Accelerazione", d.Accelerazione);
    n("SpazioPercorso", d.SpazioPercorso);
    n("SpazioPrecedente", d.SpazioPrecedente);
    n("FattoreAderenza", d.FattoreAderenza);
    n("SpazioInDT", d.SpazioInDT);
    n("distanza_sicurezza", d.distanza_sicurezza);
    n("AccelMax", d.AccelMax);
    n("DecelMax", d.DecelMax);
    n("VelocitaMax", d.VelocitaMax);
    n("Lunghezza", d.Lunghezza);
    n("Larghezza", d.Larghezza);
    n("CO2", d.CO2);
    n("ConsumoBase", d.ConsumoBase);
    n("Altezza", d.Altezza);
    n("Aggressivita", d.Aggressivita);
    n("TempoDaFermo", d.TempoDaFermo);
    n("incidentato", d.incidentato);
    n("InSorpasso", d.InSorpasso);
    t("Modello", d.Modello);
    t("Guidatore", d.Guidatore);
    t("distanza_veicoli", d.distanza_veicoli);
    n("distanza_inserimento", d.distanza_inserimento);
    n("distanza_sorpasso", d.distanza_sorpasso);
    n("GNSS_X", d.GNSS_X);
    n("GNSS_Y", d.GNSS_Y);
    n("GNSS_Accuratezza", d.GNSS_Accuratezza);
    n("GNSS_Distanza", d.GNSS_Distanza);
    n("GNSS_Angolo", d.GNSS_Angolo);
    n("GNSS", d.GNSS);
    return s;
}

/// A file with every detail column, an ignored one, and cells that differ by column and vehicle:
/// vehicles 1 to 3 at 0 and 0.5 s, nothing at 1 s, vehicle 2 again at 1.5 s.
std::string fileCompleto(const std::string& eol)
{
    enum Tipo { Intero, Reale, Booleano, Testo };
    // The position in this list goes into the cell values, so a column put in or moved shifts the
    // numbers that the tests expect. "Consumo", at position 16, is the one without a matching
    // detail.
    const std::vector<std::pair<std::string, Tipo>> colonne = {{"Percorso", Intero},
                                                               {"Veicolo", Intero},
                                                               {"Arco_Nodo_Iniziale", Intero},
                                                               {"Arco_Nodo_Finale", Intero},
                                                               {"Corsia", Intero},
                                                               {"Percorso_Nodo_Iniziale", Intero},
                                                               {"Percorso_Nodo_Finale", Intero},
                                                               {"Nodo_attuale", Intero},
                                                               {"In_sorpasso", Booleano},
                                                               {"Numero_di_sorpassi", Intero},
                                                               {"incidentato", Booleano},
                                                               {"Guidatore", Testo},
                                                               {"Aggressivit\xC3\xA0", Reale},
                                                               {"Tipo_di_flotta", Intero},
                                                               {"Modello", Testo},
                                                               {"Accelerazione", Reale},
                                                               {"Consumo", Reale},
                                                               {"Spazio_percorso", Reale},
                                                               {"Spazio_precedente", Reale},
                                                               {"Spazio_in_DT", Reale},
                                                               {"Fattore_di_aderenza", Reale},
                                                               {"distanza_fra_veicoli", Testo},
                                                               {"distanza_di_sicurezza", Reale},
                                                               {"Accelerazione_Max", Reale},
                                                               {"Decelerazione_Max", Reale},
                                                               {"Velocit\xC3\xA0_Max", Reale},
                                                               {"Lunghezza", Reale},
                                                               {"Larghezza", Reale},
                                                               {"Altezza", Reale},
                                                               {"Emissioni", Reale},
                                                               {"Consumo_base", Reale},
                                                               {"Tempo_da_fermo", Reale},
                                                               {"distanza_di_sorpasso", Reale},
                                                               {"distanza_di_inserimento", Reale},
                                                               {"GNSS", Booleano},
                                                               {"GNSS_X", Reale},
                                                               {"GNSS_Y", Reale},
                                                               {"GNSS_Accuratezza", Reale},
                                                               {"GNSS_Errore_Distanza", Reale},
                                                               {"GNSS_Errore_Angolo", Reale}};
    std::string intestazione = kIntestazione;
    for (const auto& [nome, tipo] : colonne)
        intestazione += "\t" + nome;
    std::vector<std::string> righe;
    auto aggiungi = [&](const std::string& t, int id) {
        std::string r = riga(t, std::to_string(id));
        for (std::size_t c = 0; c < colonne.size(); ++c) {
            // A number that no other cell shares: vehicle 2 in column 4 gives 204. A value that
            // lands in the wrong field or comes from the wrong vehicle can thus be recognised.
            const std::string n = std::to_string(id * 100 + static_cast<int>(c));
            const std::string& nome = colonne[c].first;
            switch (colonne[c].second) {
            case Intero:
                // Odd columns are negative, so the sign is tried too: vehicle 2 in column 1 gives
                // -201.
                r += "\t" + (c % 2 ? "-" + n : n);
                break;
            case Reale:
                // The decimals repeat the vehicle: for vehicle 2 in column 12 the cell is
                // "212,25".
                r += "\t" + n + "," + std::to_string(id) + "5";
                break;
            case Booleano:
                // Goes round three notations. For vehicle 2, column 10 gives 12 % 3 = 0 and
                // "TRUE", and column 8 gives 10 % 3 = 1 and "0"; vehicle 1 in column 10 gives 11 %
                // 3 = 2 and "2,5", which counts as true because it is not zero.
                r += "\t" + std::string((id + c) % 3 == 0 ? "TRUE" : (id + c) % 3 == 1 ? "0" : "2,5");
                break;
            case Testo:
                // Vehicle 2 gets a quoted cell with doubled quotes and a tab inside, and vehicle 3
                // a driver that is quoted and empty. Both must survive a second reading of the
                // line, and the empty driver must not turn into the default "none".
                if (nome == "Modello")
                    r += id == 2 ? "\t\"bus \"\"G\"\"\t2\"" : "\tcar";
                else if (nome == "Guidatore")
                    r += id == 3 ? "\t\"\"" : "\tKrauss " + std::to_string(id);
                else
                    r += "\t1;" + n;
                break;
            }
        }
        righe.push_back(r);
    };
    // Vehicles are added in the same order at each time, so entry j of the first two instants is
    // vehicle j + 1.
    for (const char* t : {"0", "0,5"})
        for (int id = 1; id <= 3; ++id)
            aggiungi(t, id);
    // Skips 1 s on purpose: the third instant becomes a placeholder, an entry with no line in the
    // file to read details from.
    aggiungi("1,5", 2);
    return file(intestazione, righe, eol);
}

// Loads the same text from a path and from a stream and asks for the details of every entry both
// ways. Line breaks and the leading mark shift where each line begins in the file, so each form
// tests the positions kept for reading back.
TEST_F(CartellaTemporanea, DetailsAreReadBackFromTheFile)
{
    const struct {
        const char* nome;
        std::string testo;
    } casi[] = {
        {"CR LF", fileCompleto("\r\n")},
        {"LF", fileCompleto("\n")},
        {"CR", fileCompleto("\r")},
        {"BOM", "\xEF\xBB\xBF" + fileCompleto("\r\n")},
        {"no final break", fileCompleto("\n").substr(0, fileCompleto("\n").size() - 1)},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const fs::path p = scrivi("completo.txt", c.testo);
        core::Modello m;
        core::CaricaTraiettorieCorvina(m.dataset, m.formato, p);
        core::Modello inMemoria;
        carica(inMemoria, c.testo);
        const auto& tr = m.dataset.traiettorie;
        // Tells the two roads apart before comparing them: only the load from a path has a source
        // to read from. Were both in memory, the comparison below would prove nothing about
        // reading back.
        ASSERT_TRUE(tr.haSorgente());
        ASSERT_FALSE(inMemoria.dataset.traiettorie.haSorgente());
        controllaIstanti(tr, {{0, 3}, {0.5, 3}, {1.0, 1, true}, {1.5, 1}});
        // The same details as the column store of a load from a stream.
        for (std::size_t k = 0; k < tr.size(); ++k)
            for (std::size_t j = 0; j < tr.conta(k); ++j) {
                SCOPED_TRACE("instant " + std::to_string(k) + " entry " + std::to_string(j));
                EXPECT_EQ(descrivi(tr.dettagli(k, j)),
                          descrivi(inMemoria.dataset.traiettorie.dettagli(k, j)));
            }
        EXPECT_EQ(descrivi(tr.dettagli(2, 0)), descrivi(core::VeicoloDettagli{})); // placeholder
        const auto d = tr.dettagli(3, 0);                                          // vehicle 2 at 1.5 s
        EXPECT_EQ(d.Modello, "bus \"G\"\t2");
        EXPECT_EQ(d.Guidatore, "Krauss 2");
        EXPECT_EQ(tr.dettagli(1, 2).Guidatore, "");
        EXPECT_EQ(d.NumeroPercorso, 200);
        EXPECT_EQ(d.Corsia, 204);
        EXPECT_EQ(d.NumeroVeicolo, -201);
        EXPECT_FALSE(d.InSorpasso);                 // "0"
        EXPECT_TRUE(d.incidentato);                 // "TRUE"
        EXPECT_TRUE(tr.dettagli(0, 0).incidentato); // "2,5"
        EXPECT_EQ(d.Aggressivita, 212.25);
        EXPECT_EQ(d.SpazioPercorso, 217.25); // after the ignored "Consumo"
        EXPECT_EQ(d.distanza_veicoli, "1;221");
        EXPECT_EQ(d.GNSS_Angolo, 239.25);
        EXPECT_TRUE(d.GNSS); // "TRUE"
    }
}

// Details are read from the file after the load, so the file may have gone or changed by then.
// Such a request must end in an error that says so, never in details of another vehicle.
TEST_F(CartellaTemporanea, DetailsOfAFileGoneOrChanged)
{
    const std::string originale =
        file(kIntestazione + "\tModello",
             {riga("0", "1") + "\tcar", riga("0", "2") + "\tbus", riga("0,5", "1") + "\tcar"});
    std::string scambiato = originale; // the same size, the two vehicles swapped
    // Exchanges the two identifiers in the first places where they stand between tabs, the lines
    // at 0 s. Length and line positions stay the same, and only the identifier shows that the
    // second line now belongs to another vehicle.
    std::swap(scambiato[scambiato.find("\t1\t") + 1], scambiato[scambiato.find("\t2\t") + 1]);
    const struct {
        const char* nome;
        // An empty text stands for the swapped file, which is not known yet when this table is
        // written out.
        const char* nuovoTesto; // nullptr: the file is deleted
        bool stessaOra;         // the file gets back its time of the load
        const char* messaggio;
    } casi[] = {
        {"deleted", nullptr, false, "no longer there"},
        {"rewritten", "x", false, "changed"},
        {"same size and time, other lines", "", true, "changed"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const fs::path p = scrivi("dati.txt", originale);
        // Taken before the load, so that it can be put back after the file is rewritten.
        const auto ora = fs::last_write_time(p);
        core::Modello m;
        core::CaricaTraiettorieCorvina(m.dataset, m.formato, p);
        // Shows that the details can be read while the file is untouched. The same entry is asked
        // for again afterwards, so a value kept from this first reading would be noticed.
        ASSERT_EQ(m.dataset.traiettorie.dettagli(0, 1).Modello, "bus");
        if (!c.nuovoTesto)
            fs::remove(p);
        else
            scrivi("dati.txt", *c.nuovoTesto ? c.nuovoTesto : scambiato);
        // Has to come after the writing, which sets a new time. With size and time as before, only
        // the content can give the change away.
        if (c.stessaOra)
            fs::last_write_time(p, ora);
        try {
            m.dataset.traiettorie.dettagli(0, 1);
            ADD_FAILURE() << "no error";
        } catch (const core::Error& e) {
            // The path in the error is absolute, even if the load was given a relative one, hence
            // the conversion on this side.
            EXPECT_EQ(fs::path(e.file()), fs::absolute(p));
            EXPECT_NE(e.message().find(c.messaggio), std::string::npos) << e.message();
            EXPECT_NE(e.message().find("load it again"), std::string::npos) << e.message();
        }
        // What the analysis reads stays in memory.
        EXPECT_EQ(m.dataset.traiettorie.chiave(0, 1), "2");
        EXPECT_EQ(m.dataset.traiettorie[0][1].Velocita, 50.5);
    }
}

// Uses the table without a loader. The order of calls matters: details are declared first, an
// instant is opened before entries go into it, and impostaDettaglio writes to the entry added
// last.
TEST(Traiettorie, HandBuiltTableKeepsItsColumnStore)
{
    core::Traiettorie tr;
    tr.dichiaraDettaglio(core::Dettaglio::Modello);
    tr.dichiaraDettaglio(core::Dettaglio::Corsia);
    tr.nuovoIstante(0.5);
    tr.aggiungi("7").Velocita = 30.0;
    tr.impostaDettaglio(core::Dettaglio::Modello, "tram");
    tr.impostaDettaglio(core::Dettaglio::Corsia, 2.0);
    tr.aggiungi("8");
    // Opened and left without entries; it must end up holding a placeholder with key "-1" and
    // default details.
    tr.nuovoIstante(0.5);
    tr.nuovoIstante(0.5);
    tr.aggiungi("7");
    tr.impostaDettaglio(core::Dettaglio::Corsia, -1.0);
    // Closes the table after the last instant. That one has an entry, so nothing is added and the
    // size stays 3.
    tr.completaSegnaposto(0.5);
    EXPECT_FALSE(tr.haSorgente());
    ASSERT_EQ(tr.size(), 3u);
    EXPECT_EQ(tr[0][0].Velocita, 30.0);
    EXPECT_EQ(tr.dettagli(0, 0).Modello, "tram");
    EXPECT_EQ(tr.dettagli(0, 0).Corsia, 2);
    EXPECT_EQ(tr.dettagli(0, 1).Modello, "none"); // declared but not set
    EXPECT_EQ(tr.dettagli(2, 0).Corsia, -1);
    EXPECT_EQ(tr.chiave(1, 0), "-1");
    EXPECT_EQ(descrivi(tr.dettagli(1, 0)), descrivi(core::VeicoloDettagli{}));
    EXPECT_TRUE(tr.haDettaglio(core::Dettaglio::Corsia));
    EXPECT_FALSE(tr.haDettaglio(core::Dettaglio::Guidatore));
}

TEST(Traiettorie, LargeTableGrowsInBlocks)
{
    // Instants of very different sizes, one far larger than a block of observations: every
    // instant must stay contiguous and in order, a copy must stand on its own and keep growing.
    const std::vector<int> dimensioni = {1, 300, 0, 41000, 7, 0, 0, 90000, 5000, 33, 1};
    core::Traiettorie tr;
    // Runs on across instants, so that an entry out of place shows up by its number alone.
    int id = 0;
    for (int n : dimensioni) {
        tr.nuovoIstante(0.1);
        for (int j = 0; j < n; ++j, ++id)
            tr.aggiungi(std::to_string(id % 1000)).identificativo = id;
    }
    tr.completaSegnaposto(0.1);
    // The copy is taken when the table is complete and then grows by 50000 entries. The original
    // is checked afterwards too, as shared storage would show there.
    core::Traiettorie copia = tr;
    copia.nuovoIstante(0.1);
    for (int j = 0; j < 50000; ++j)
        copia.aggiungi("z").identificativo = -2;
    for (const core::Traiettorie* t : {&tr, &copia}) {
        // At least, and not exactly, because the copy has one instant more than the list of sizes.
        ASSERT_GE(t->size(), dimensioni.size());
        int atteso = 0;
        for (std::size_t k = 0; k < dimensioni.size(); ++k) {
            SCOPED_TRACE(k);
            const auto voci = (*t)[k];
            // An instant without entries holds one placeholder instead, timed k x 0.1. It takes no
            // number from the running count, so `atteso` is left alone.
            if (dimensioni[k] == 0) {
                ASSERT_EQ(voci.size(), 1u);
                EXPECT_EQ(voci[0].identificativo, -1);
                EXPECT_NEAR(voci[0].istante, 0.1 * static_cast<double>(k), 1e-12);
                continue;
            }
            ASSERT_EQ(voci.size(), static_cast<std::size_t>(dimensioni[k]));
            // Stops at the first entry that differs: one shift would otherwise be reported for
            // each entry after it, out of more than 136000.
            for (std::size_t j = 0; j < voci.size(); ++j, ++atteso)
                if (voci[j].identificativo != atteso || t->chiave(voci[j]) != std::to_string(atteso % 1000))
                    FAIL() << "entry " << j << " holds " << voci[j].identificativo;
        }
    }
    EXPECT_EQ(tr.size(), dimensioni.size());
    EXPECT_EQ(copia.size(), dimensioni.size() + 1);
    EXPECT_EQ(copia.conta(dimensioni.size()), 50000u);
    EXPECT_EQ(copia[dimensioni.size()][49999].identificativo, -2);
    // The difference is exactly the 50000 entries added to the copy.
    EXPECT_EQ(copia.osservazioni(), tr.osservazioni() + 50000);
}

// Replaces the file with a source that answers with what it was asked, the position as a number
// and the key as a text, so the table's bookkeeping of positions is tested alone.
TEST(Traiettorie, SourcePositionsOfAnySize)
{
    // Positions far apart (beyond 4 GB) and many entries: each entry gets back its own position.
    struct Eco : core::SorgenteDettagli {
        core::VeicoloDettagli leggi(std::uint64_t posizione, std::string_view chiave) const override
        {
            core::VeicoloDettagli d;
            // Exact for the positions used here: the greatest is 2^50 + 3, and a double holds
            // whole numbers up to 2^53 without loss.
            d.SpazioPercorso = static_cast<double>(posizione);
            d.Modello = std::string(chiave);
            return d;
        }
    };
    std::vector<std::uint64_t> posizioni;
    // Ten thousand positions at an even distance of 141, as lines of similar length would give,
    // before the irregular ones.
    for (std::uint64_t p = 0; posizioni.size() < 10000; p += 141)
        posizioni.push_back(p);
    // Jumps past 32 bits, to 5 x 2^32 and 2^50, and then falls back to values smaller than those
    // before. Positions need not rise from one entry to the next.
    posizioni.insert(posizioni.end(), {std::uint64_t{5} << 32, (std::uint64_t{5} << 32) + 7,
                                       (std::uint64_t{1} << 50) + 3, 0xFFFFFFFEull, 12});
    core::Traiettorie tr;
    tr.usaSorgente(std::make_shared<Eco>());
    tr.nuovoIstante(1.0);
    tr.nuovoIstante(1.0); // instant 0: a placeholder, with no line
    for (std::size_t i = 0; i < posizioni.size(); ++i) {
        tr.aggiungi("v" + std::to_string(i));
        // Applies to the entry just added, so it must follow aggiungi before the next entry is
        // made.
        tr.impostaPosizione(posizioni[i]);
    }
    // Gets no position, so its details must be the defaults even though the table has a source.
    tr.aggiungi("senza riga");
    ASSERT_TRUE(tr.haSorgente());
    EXPECT_EQ(descrivi(tr.dettagli(0, 0)), descrivi(core::VeicoloDettagli{}));
    for (std::size_t i = 0; i < posizioni.size(); ++i) {
        const auto d = tr.dettagli(1, i);
        if (d.SpazioPercorso != static_cast<double>(posizioni[i]) || d.Modello != "v" + std::to_string(i))
            FAIL() << "entry " << i << ": " << d.SpazioPercorso << " " << d.Modello;
    }
    EXPECT_EQ(tr.dettagli(1, posizioni.size()).Modello, "none");
    // Clearing drops the source along with the entries; a table filled again by hand must not ask
    // the old file for details.
    tr.clear();
    EXPECT_FALSE(tr.haSorgente());
}

TEST(CaricaCorvina, NomeDelFile)
{
    // The last four characters are dropped whatever they are, with no search for a dot: "abcd"
    // leaves nothing, and "abc" is too short. Characters are counted, not bytes: an accented
    // letter plus "bcd" makes five bytes but four characters, so nothing remains. The literals are
    // split because b, c, d and e would otherwise be read as further digits of the hex escape.
    const struct {
        const char* percorso;
        const char* nome;
    } casi[] = {
        {"/dati/prova/incrocio.txt", "incrocio"},
        {"incrocio_seed101.txt", "incrocio_seed101"},
        {"/dati/abc", ""},
        {"/dati/abcd", ""},
        {"/dati/x.csv", "x"},
        {"/dati/caff\xC3\xA8.txt", "caff\xC3\xA8"},
        {"/dati/\xC3\xA0"
         "bcd",
         ""},
        {"/dati/\xC3\xA0"
         "bcde",
         "\xC3\xA0"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.percorso);
        EXPECT_EQ(core::nomeDelFile(c.percorso), c.nome);
    }
}

TEST(CaricaCorvina, ReportsProgress)
{
    // Keeps each call as a pair of bytes done and total, in the order received.
    struct Registra : core::Feedback {
        std::vector<std::pair<std::int64_t, std::int64_t>> chiamate;
        void progress(std::int64_t done, std::int64_t total) override { chiamate.emplace_back(done, total); }
    } feedback;
    const std::string testo = file(kIntestazione, {riga("0", "1"), riga("0,5", "1")});
    std::istringstream in(testo);
    core::Modello m;
    core::CaricaTraiettorieCorvina(m.dataset, m.formato, in, "prova.txt", feedback);
    // Must come before back(), which is undefined on an empty vector.
    ASSERT_FALSE(feedback.chiamate.empty());
    const auto totale = static_cast<std::int64_t>(testo.size());
    // The last report has to reach the full length of the text in bytes, so that a progress bar
    // ends at its end.
    EXPECT_EQ(feedback.chiamate.back(), std::make_pair(totale, totale));
}

TEST(CaricaCorvina, BundledSample)
{
    core::Modello m;
    const auto esito = core::CaricaTraiettorieCorvina(
        m.dataset, m.formato, fs::path(SONNAMBULO_SAMPLES) / "incrocio" / "incrocio.txt");
    const auto& tr = m.dataset.traiettorie;
    // From 0 to 120 s in steps of 0,5 makes 240 steps and therefore 241 instants.
    ASSERT_EQ(tr.size(), 241u);
    EXPECT_EQ(m.dataset.dtFile, 0.5);
    EXPECT_EQ(esito.avvisoIntervallo, "");
    EXPECT_EQ(m.dataset.NomeDelFile, "incrocio");
    EXPECT_EQ(tr.osservazioni(), 7292u); // every data line, no placeholder
    EXPECT_EQ(tr[240][0].istante, 120.0);

    // First line: 0  1 ... car 5 x 1.8 heading 180 with corner [0] at (226,401; 214,3).
    const core::Veicolo& v = tr[0][0];
    EXPECT_EQ(tr.chiave(0, 0), "1");
    EXPECT_EQ(v.Velocita, 0.0);
    EXPECT_EQ(v.VeicoloDisegno_Angolo, 180.0);
    EXPECT_EQ(v.VeicoloDisegno_Vettore_Spigoli[0], (core::TPointF{226.401f, 214.3f}));
    EXPECT_EQ(v.VeicoloDisegno_Spigolo_Min, (core::TPointF{221.401f, 214.3f}));
    // No mass is expected from the file's text here: 5 x 1.8 = 9, and 9 x 150 = 1350, the factor
    // for vehicles shorter than 7 m.
    EXPECT_DOUBLE_EQ(v.Peso, 1350.0);
    EXPECT_EQ(tr.dettagli(0, 0).Modello, "car");
    EXPECT_EQ(tr.dettagli(0, 0).Guidatore, "Krauss");

    // Last line: the 12 m bus 93, heavy-vehicle mass.
    const auto ultimo = tr[240];
    // Entries keep the order of the lines, so the last entry of the last instant is the last line
    // of the file.
    const core::Veicolo& bus = ultimo[ultimo.size() - 1];
    EXPECT_EQ(tr.chiave(bus), "93");
    EXPECT_DOUBLE_EQ(bus.Velocita, 44.93916);
    EXPECT_DOUBLE_EQ(bus.Peso, 43200.0);
    // Above the bare margins of 10 and 20, which are what a table without any positive corner
    // would give.
    EXPECT_GT(m.dataset.AreaLavoroX, 10.0);
    EXPECT_GT(m.dataset.AreaLavoroY, 20.0);
}

TEST(LettoreRighe, LinesAcrossBlocks)
{
    // Small blocks put line breaks, CR LF pairs and long lines across block boundaries.
    const std::string lunga(40, 'x');
    // The mark has a literal of its own, since "abc" straight after \xBF would be taken as more
    // hex digits. The text mixes CR LF, CR and LF, has two empty lines and ends without a break.
    const std::string testo = "\xEF\xBB\xBF"
                              "abc\r\n" +
                              lunga + "\r\n\r\nd\re\nfghijklmnopq\r\n\r" + lunga;
    const std::vector<std::string> attese = {"abc", lunga, "", "d", "e", "fghijklmnopq", "", lunga};
    // The smaller sizes are all below the 40 characters of the long line, so that a line has to be
    // put together from several blocks. With 1024 the whole text fits in one.
    for (std::size_t blocco : {16u, 17u, 18u, 19u, 23u, 1024u}) {
        SCOPED_TRACE(blocco);
        std::istringstream in(testo);
        core::detail::LettoreRighe r(in, blocco);
        std::vector<std::string> righe;
        std::string_view riga;
        while (r.prossima(riga)) {
            righe.emplace_back(riga);
            // Where the line starts in the stream: the byte-order mark and line breaks counted.
            EXPECT_EQ(testo.substr(static_cast<std::size_t>(r.inizioRiga()), riga.size()), riga);
        }
        EXPECT_EQ(righe, attese);
        EXPECT_EQ(r.numero(), 8);
        // Counts every byte taken from the stream, the mark and the line breaks included, and not
        // just the characters of the lines.
        EXPECT_EQ(r.consumati(), static_cast<std::int64_t>(testo.size()));
    }
}

// An empty line has no cell at all, while a separator at the end adds an empty one. Quotes hold
// tabs together and a doubled quote gives one quote. Text that follows a closing quote starts a
// new cell, so "ab"cd gives two, and a quote left open runs to the end of the line.
TEST(LettoreRighe, CellsOfALine)
{
    const struct {
        const char* riga;
        std::vector<std::string> celle;
    } casi[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\t\tb\t", {"a", "", "b", ""}},
        {"\t", {"", ""}},
        {"\"x\ty\"\tz", {"x\ty", "z"}},
        {"\"a\"\"b\"", {"a\"b"}},
        {"\"ab\"cd\te", {"ab", "cd", "e"}},
        {"\"open", {"open"}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.riga);
        core::detail::CelleRiga celle(c.riga);
        std::vector<std::string> lette;
        std::string_view cella;
        while (celle.prossima(cella))
            lette.emplace_back(cella);
        EXPECT_EQ(lette, c.celle);
    }
}

/// Number texts for the fast conversions: the edges of the shortcut, and random plain ones.
std::vector<std::string> testiNumerici()
{
    // A fixed seed: the engine gives the same sequence on each run, so a text that fails once can
    // be found again.
    std::mt19937_64 rng(42);
    // Has 9007199254740992, which is 2^53, and the number after it, the first whole number a
    // double cannot hold. Beside them stand numbers past 32 bits, a dot in place of the comma, a
    // leading blank, and texts with no digits at all.
    std::vector<std::string> testi = {"0",
                                      "-0",
                                      "0,1",
                                      "1234567,1234567",
                                      "9007199254740993",
                                      "9007199254740992",
                                      "5,",
                                      ",5",
                                      "1E3",
                                      "1.5",
                                      " 2",
                                      "-",
                                      "",
                                      "0,30000000000000004",
                                      "123456789012345678901",
                                      "999999999",
                                      "-1234567890",
                                      "9999999999",
                                      "0,0000000000000000000001"};
    for (int i = 0; i < 20000; ++i) {
        std::string s = (rng() % 4 == 0) ? "-" : "";
        // Up to eight digits before the comma and up to ten after it, so some texts have more
        // digits than a double can hold exactly and others are plain short numbers.
        s += std::to_string(rng() % 100000000);
        if (rng() % 3)
            s += "," + std::to_string(rng() % 10000000000ull).substr(0, 1 + rng() % 10);
        testi.push_back(s);
    }
    return testi;
}

TEST(LettoreRighe, FastRealsMatchTheGeneralConversion)
{
    core::NumberFormat f;
    f.setDecimalSeparator(',');
    for (const auto& s : testiNumerici()) {
        SCOPED_TRACE(s);
        double veloce = 0.0, generale = 0.0;
        const bool a = core::detail::leggiReale(s, f, veloce);
        const bool b = f.tryToDouble(s, generale);
        // Both must accept and refuse the same texts; a shortcut that took more than the general
        // conversion would let in cells that are otherwise an error.
        ASSERT_EQ(a, b);
        if (a) {
            // Needed beside the comparison of values, because -0 and 0 compare equal.
            ASSERT_EQ(std::signbit(veloce), std::signbit(generale));
            ASSERT_EQ(veloce, generale);
        }
        std::int32_t n1 = 0, n2 = 0;
        ASSERT_EQ(core::detail::leggiIntero(s, f, n1), f.tryToInt(s, n2));
        // Also runs after a refusal, so the two have to agree on what they leave in the result
        // when the text is no integer.
        ASSERT_EQ(n1, n2);
    }
}

TEST(LettoreRighe, NumbersReadWhileWalkingAreThoseOfTheCells)
{
    // A number read as the cell is walked must be the cell's own conversion, and a cell the
    // shortcut does not take must be left whole for the general road.
    core::NumberFormat f;
    f.setDecimalSeparator(',');
    std::vector<std::string> testi = testiNumerici();
    // Cells that begin like a number and then go on: a quote inside, a second comma, a letter, a
    // comma with nothing after it. The number must not be taken from the part that fits.
    for (const char* t : {"12\"3", "\"45\"", "7,5,1", "1,5x", "0,\t"})
        testi.emplace_back(t);
    for (const auto& s : testi) {
        // The same text as the last cell, before another cell and before an empty one, so that the
        // end of a number is met both at a separator and at the end of the line.
        for (const std::string& riga : {s, s + "\t8", s + "\t"}) {
            SCOPED_TRACE(riga);
            std::string_view attesa;
            core::detail::CelleRiga generale(riga);
            // An empty line is the one case without a first cell.
            ASSERT_EQ(generale.prossima(attesa), !riga.empty());
            double r = 0.0, rAtteso = 0.0;
            std::string_view cella;
            core::detail::CelleRiga reali(riga);
            if (reali.prossimoReale(',', r, cella)) {
                EXPECT_EQ(cella, attesa);
                ASSERT_TRUE(core::detail::leggiReale(attesa, f, rAtteso));
                // Compares the bits and so tells -0 from 0, which a comparison of values would
                // not.
                EXPECT_EQ(std::bit_cast<std::uint64_t>(r), std::bit_cast<std::uint64_t>(rAtteso));
            } else {
                // Asks the same walker again after it declined: it must still stand at the start
                // of the cell and hand it over whole, as the loader then converts it the general
                // way.
                ASSERT_EQ(reali.prossima(cella), !riga.empty()); // nothing consumed
                EXPECT_EQ(cella, attesa);
            }
            std::int32_t n = 0, nAtteso = 0;
            core::detail::CelleRiga interi(riga);
            if (interi.prossimoIntero(n, cella)) {
                EXPECT_EQ(cella, attesa);
                ASSERT_TRUE(core::detail::leggiIntero(attesa, f, nAtteso));
                EXPECT_EQ(n, nAtteso);
            } else {
                ASSERT_EQ(interi.prossima(cella), !riga.empty());
                EXPECT_EQ(cella, attesa);
            }
            // The cells after it are those of the general walk.
            std::vector<std::string> resto, restoAtteso;
            // The general walker has already passed the first cell, and so has the other one,
            // whichever branch it went through. What is left must be the same, or the cells after
            // a number would slip into other columns.
            while (generale.prossima(attesa))
                restoAtteso.emplace_back(attesa);
            while (reali.prossima(cella))
                resto.emplace_back(cella);
            EXPECT_EQ(resto, restoAtteso);
        }
    }
}

} // namespace
