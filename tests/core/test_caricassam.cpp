/*
 * Builds small comma-separated trajectory texts, loads them into a core::Modello and checks the
 * footprints, the instants and the errors that come out. Loading turns Y downward, moves all
 * positions into a frame derived from the smallest ones and groups vehicle lines under the time
 * line before them. The loaded table is then exported as tab-separated text and read back through
 * CaricaTraiettorieCorvina, which must give the same table. The last tests write files to a
 * temporary folder and run AnalisiMultipla on them, with OspiteSsam recording the callbacks.
 */
#include "core/io/caricassam.h"

#include "core/analysis/esecuzioni.h"
#include "core/io/caricacorvina.h"
#include "core/io/caricatraiettorie.h"
#include "core/io/esportassam.h"
#include "core/model/modello.h"
#include "core/support/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>

#include "supporto/cartella.h"

namespace fs = std::filesystem;

namespace {

/// A comma-separated trajectory file: 15 lines of its own header, then `righe`.
std::string fileSsam(const std::vector<std::string>& righe)
{
    std::string s;
    for (int k = 1; k <= 15; ++k)
        s += "intestazione " + std::to_string(k) + "\r\n";
    for (const auto& r : righe)
        s += r + "\r\n";
    return s;
}

/// A vehicle line: time, identifier, link, lane, front X, Y, rear X, Y (Y upward), length, width,
/// speed, acceleration.
std::string veicolo(const std::string& t, int id, double xf, double yf, double xr, double yr, double L = 5,
                    double W = 2, double v = 36)
{
    // The default precision of 6 digits would write 1234.567 as 1234.57 and shift the expected
    // positions. The time comes in as text, so it appears exactly as the caller wrote it.
    std::ostringstream s;
    s.precision(15);
    // Link 0, lane 1 and acceleration 0.5 are fixed; the checks on dettagli() rely on the last
    // two.
    s << t << ',' << id << ",0,1," << xf << ',' << yf << ',' << xr << ',' << yr << ',' << L << ',' << W << ','
      << v << ",0.5";
    return s.str();
}

core::EsitoCaricamento carica(core::Modello& m, const std::string& testo,
                              const core::OpzioniCaricamento& o = {})
{
    std::istringstream in(testo);
    return core::CaricaTraiettorieSSAM(m.dataset, m.formato, in, "prova.csv", o);
}

// Copies the corners into a vector so that they compare directly with the brace lists of the test
// tables.
std::vector<core::TPointF> spigoli(const core::Veicolo& v)
{
    return {v.VeicoloDisegno_Vettore_Spigoli.begin(), v.VeicoloDisegno_Vettore_Spigoli.end()};
}

/// A temporary folder removed at the end of the test.
class CartellaSsam : public ConCartella<> {
protected:
};

} // namespace

TEST(AngoloDelSegmento, EveryQuadrantAndAxis)
{
    // Angles run from +X towards +Y within one turn, so (0, -1) gives 270 and not -90, and a
    // segment of no length gives 0. The segments start at (3, 4), away from the origin, so that
    // only the difference of the points can give the right result.
    const struct {
        double x2, y2, gradi;
    } casi[] = {{1, 0, 0},  {-1, 0, 180}, {0, 1, 90},    {0, -1, 270}, {0, 0, 0},
                {1, 1, 45}, {-1, 1, 135}, {-1, -1, 225}, {1, -1, 315}, {2, 1, 26.565051177077990}};
    for (const auto& c : casi) {
        SCOPED_TRACE(std::to_string(c.x2) + ", " + std::to_string(c.y2));
        EXPECT_NEAR(core::AngoloDelSegmento(3, 4, 3 + c.x2, 4 + c.y2), c.gradi, 1e-12);
    }
}

TEST(CalcolaScostamentoCoordinate, HalfTheWidthToTheRightOfTheTravel)
{
    // Turning the direction of travel by +90 degrees in the drawing frame (Y down).
    const struct {
        // The direction is scaled to unit length, turned from (x, y) to (-y, x) and multiplied by
        // the half width 2. For (-3, 4) the length is 5, the turned unit vector (-0.8, -0.6) and
        // the offset (-1.6, -1.2).
        double x2, y2, dx, dy;
    } casi[] = {{1, 0, 0, 2},
                {-1, 0, 0, -2},
                {0, 1, -2, 0},
                {0, -1, 2, 0},
                {1, 1, -1.4142135623730951, 1.4142135623730951},
                {-3, 4, -1.6, -1.2}};
    for (const auto& c : casi) {
        SCOPED_TRACE(std::to_string(c.x2) + ", " + std::to_string(c.y2));
        // 7 is not an expected result, so a component left unwritten would show up.
        double dx = 7, dy = 7;
        ASSERT_TRUE(core::CalcolaScostamentoCoordinate(10, 20, 10 + c.x2, 20 + c.y2, 2, dx, dy));
        EXPECT_NEAR(dx, c.dx, 1e-12);
        EXPECT_NEAR(dy, c.dy, 1e-12);
    }
    // An infinite half width gives false and must leave both outputs as they were.
    double dx = 7, dy = 7;
    EXPECT_FALSE(
        core::CalcolaScostamentoCoordinate(0, 0, 1, 1, std::numeric_limits<double>::infinity(), dx, dy));
    EXPECT_EQ(dx, 7);
    EXPECT_EQ(dy, 7);
}

TEST(CaricaSsam, FootprintOfEachDirection)
{
    // Length 5, width 2; positions chosen so that the frame is exact: the smallest X is 10, Y
    // turned downward and moved so that the smallest corner Y is 20.
    const struct {
        const char* nome;
        double xf, yf, xr, yr;
        double angolo;
        // Corner order is rear right, front right, front left, rear left, seen along the travel.
        // Driving along +X with Y downward, the right side has the larger Y: the axis lies at 21,
        // so the list starts at (10, 22) and ends at (10, 20).
        std::vector<core::TPointF> spigoli;
    } casi[] = {
        {"along +X", 15, 5, 10, 5, 0, {{10, 22}, {15, 22}, {15, 20}, {10, 20}}},
        {"along -X", 10, 5, 15, 5, 180, {{15, 20}, {10, 20}, {10, 22}, {15, 22}}},
        {"front below the rear", 10, 0, 10, 5, 90, {{9, 20}, {9, 25}, {11, 25}, {11, 20}}},
        {"front above the rear", 10, 5, 10, 0, 270, {{11, 25}, {11, 20}, {9, 20}, {9, 25}}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        core::Modello m;
        // The closing "0.5" line is needed even without a vehicle: the time step comes from the
        // time lines, and a lone one at 0 is rejected. It is also why two instants are expected.
        carica(m, fileSsam({"0", veicolo("0", 7, c.xf, c.yf, c.xr, c.yr), "0.5"}));
        const auto& tr = m.dataset.traiettorie;
        ASSERT_EQ(tr.size(), 2u);
        const core::Veicolo& v = tr[0][0];
        EXPECT_EQ(tr.chiave(v), "7");
        EXPECT_EQ(v.identificativo, 7);
        EXPECT_EQ(v.Velocita, 36);
        EXPECT_EQ(v.VeicoloDisegno_Lunghezza, 5);
        EXPECT_EQ(v.VeicoloDisegno_Larghezza, 2);
        // The file has no weight; it is worked out from the footprint, here 1500 for 5 m by 2 m.
        EXPECT_EQ(v.Peso, 5 * 2 * 1.5 * 100);
        EXPECT_EQ(v.VeicoloDisegno_Angolo, c.angolo);
        EXPECT_EQ(spigoli(v), c.spigoli);
        const auto d = tr.dettagli(0, 0);
        EXPECT_EQ(d.Corsia, 1);
        EXPECT_EQ(d.Accelerazione, 0.5);
        EXPECT_EQ(d.Lunghezza, 5);
        // A vehicle line has no cell for a model, and "none" is what is reported instead.
        EXPECT_EQ(d.Modello, "none");
    }
    core::Modello m;
    carica(m, fileSsam({"0", veicolo("0", 7, 15, 5, 10, 5), "0.5"}));
    // The work area reaches past the largest corner by the same margins that the frame leaves at
    // its start, 10 in X and 20 in Y: 25 by 42 here.
    EXPECT_EQ(m.dataset.AreaLavoroX, 15 + 10);
    EXPECT_EQ(m.dataset.AreaLavoroY, 22 + 20);
    // The numbers in the file use a point, yet the model's separator is a comma after the load.
    EXPECT_EQ(m.formato.decimalSeparator, ',');
}

TEST(CaricaSsam, FrameFromTheMinima)
{
    const struct {
        const char* nome;
        double minimoX; // rear X of the first car, the smallest position
        // A smallest X of zero or more is moved to 10, a negative one only to 0: 3 is shifted by
        // 7, 0 by 10 and -3 by 3. Positions count here, not corners, which is why a car heading
        // along Y with its axis at 10 has corners at 9.
        double retroX;  // where it lands
    } casi[] = {{"all minima positive", 3, 10}, {"minimum zero", 0, 10}, {"negative minimum", -3, 0}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        core::Modello m;
        carica(m, fileSsam({"0", veicolo("0", 1, c.minimoX + 5, 40, c.minimoX, 40),
                            veicolo("0", 2, 100, 1234.567, 95, 1234.567), "0.5"}));
        const auto& istante = m.dataset.traiettorie[0];
        // The first car drives along +X, so its corner 0 has the X of the rear position.
        EXPECT_EQ(istante[0].VeicoloDisegno_Vettore_Spigoli[0].X, c.retroX);
        // The vehicle highest up in the file is the one at the top of the drawing.
        float minimoY = 1e9f;
        for (const auto& v : istante)
            for (const auto& p : v.VeicoloDisegno_Vettore_Spigoli) {
                // Between 524288 and 1048576 neighbouring floats are 1/16 apart. Moving the result
                // to 20 afterwards keeps it on that grid.
                minimoY = std::min(minimoY, p.Y);
                // 1 000 000 - y in single precision: multiples of 1/16 m.
                EXPECT_EQ(std::fmod(p.Y * 16.0, 1.0), 0.0) << p.Y;
            }
        EXPECT_EQ(minimoY, 20.0f);
        // The second car also drives along +X, so its corner 3, rear left, is on the upper edge.
        EXPECT_EQ(istante[1].VeicoloDisegno_Vettore_Spigoli[3].Y, 20.0f);
    }
    // Y values closer than 1/16 m fall together.
    core::Modello m;
    // 1 000 000 - 0.03 lies 0.03 from 1 000 000 and 0.0325 from the next lower float, 999999.9375,
    // so it rounds up to the same value as Y 0.
    carica(m, fileSsam({"0", veicolo("0", 1, 15, 0.03, 10, 0.03), veicolo("0", 2, 35, 0, 30, 0), "0.5"}));
    EXPECT_EQ(m.dataset.traiettorie[0][0].VeicoloDisegno_Vettore_Spigoli[0].Y,
              m.dataset.traiettorie[0][1].VeicoloDisegno_Vettore_Spigoli[0].Y);
}

TEST(CaricaSsam, LaysTimeLinesOutInInstants)
{
    // One expected instant: its time, its number of entries and whether it is a filler. An instant
    // without vehicles holds a single entry with the key "-1", so n is 1 there as well.
    struct Atteso {
        double t;
        std::size_t n;
        bool segnaposto = false;
    };
    const struct {
        const char* nome;
        // The first two times give the step. 0, 0.5, 1.5 has a hole at 1, which gets a filler; 1,
        // 1.5 is filled back to 0 with fillers at 0 and 0.5. A time off the grid, such as 1.2,
        // becomes an instant of its own without a filler at 1, and raises the warning. A time not
        // above the current one opens nothing: its vehicles join the current instant, which then
        // holds three.
        std::vector<std::string> tempi; // time lines, each followed by one vehicle of that time
        std::vector<Atteso> istanti;
        std::string avviso;
    } casi[] = {
        {"regular", {"0", "0.5", "1"}, {{0, 1}, {0.5, 1}, {1, 1}}, ""},
        {"skipped step", {"0", "0.5", "1.5"}, {{0, 1}, {0.5, 1}, {1, 1, true}, {1.5, 1}}, ""},
        {"first time above 0", {"1", "1.5"}, {{0, 1, true}, {0.5, 1, true}, {1, 1}, {1.5, 1}}, ""},
        {"a time line not above the current one",
         {"0", "0.5", "0.5", "0.2", "1"},
         {{0, 1}, {0.5, 3}, {1, 1}},
         ""},
        {"off the grid",
         {"0", "0.5", "1.2", "1.5"},
         {{0, 1}, {0.5, 1}, {1.2, 1}, {1.5, 1}},
         "ATTENZIONE.\r\nProblema tra gli intervalli: 1,2...0,5"},
        // Adding 0.1 again and again drifts below 0.8; the times of the file must not split.
        {"steps of 0.1",
         {"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1"},
         {{0, 1},
          {0.1, 1},
          {0.2, 1},
          {0.3, 1},
          {0.4, 1},
          {0.5, 1},
          {0.6, 1},
          {0.7, 1},
          {0.8, 1},
          {0.9, 1},
          {1, 1}},
         ""},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        std::vector<std::string> righe;
        for (const auto& t : c.tempi) {
            righe.push_back(t);
            // The size of the list after the time line was added serves as identifier: 1, 3, 5 and
            // so on. The vehicles that end up together in one instant therefore differ.
            righe.push_back(veicolo(t, static_cast<int>(righe.size()), 15, 5, 10, 5));
        }
        core::Modello m;
        const auto esito = carica(m, fileSsam(righe));
        const auto& tr = m.dataset.traiettorie;
        ASSERT_EQ(tr.size(), c.istanti.size());
        for (std::size_t k = 0; k < tr.size(); ++k) {
            SCOPED_TRACE("instant " + std::to_string(k));
            // The times of filler instants are computed and not read, hence a tolerance.
            EXPECT_NEAR(tr[k][0].istante, c.istanti[k].t, 1e-12);
            EXPECT_EQ(tr.conta(k), c.istanti[k].n);
            EXPECT_EQ(tr.chiave(k, 0) == "-1", c.istanti[k].segnaposto);
        }
        EXPECT_EQ(esito.avvisoIntervallo, c.avviso);
    }
    // A vehicle keeps the time of its own line; it joins the instant of the time line before it.
    core::Modello m;
    carica(m, fileSsam({"0", veicolo("0.25", 1, 15, 5, 10, 5), "0.5", veicolo("0.5", 1, 16, 5, 11, 5)}));
    // The step is the distance of the time lines; the 0.25 of the vehicle line has no part in it.
    EXPECT_EQ(m.dataset.dtFile, 0.5);
    EXPECT_EQ(m.dataset.traiettorie[0][0].istante, 0.25);
}

TEST(CaricaSsam, QuotedCells)
{
    core::Modello a, b;
    // The comma inside "via, 3" must not split the cell, or the positions after it would move
    // along by one. The quoted time lines must still be recognised as time lines.
    carica(a, fileSsam({"\"0\"", "0,\"12\",\"via, 3\",1,\"15\",5,10,5,5,2,36,0", "\"0.5\""}));
    // The link cell holds "x" here and loads all the same, so it need not be a number.
    carica(b, fileSsam({"0", "0,12,x,1,15,5,10,5,5,2,36,0", "0.5"}));
    ASSERT_EQ(a.dataset.traiettorie.size(), 2u);
    EXPECT_EQ(a.dataset.traiettorie.chiave(0, 0), "12");
    EXPECT_EQ(spigoli(a.dataset.traiettorie[0][0]), spigoli(b.dataset.traiettorie[0][0]));
}

TEST(CaricaSsam, ErrorsNameLineAndCellAndLeaveNoTable)
{
    const std::string buona = veicolo("0", 1, 15, 5, 10, 5);
    const struct {
        const char* nome;
        std::vector<std::string> righe;
        // The first data line is 16, and cells count from 1. Column 0 means that the error
        // concerns the line as a whole, as with an empty one.
        long riga, colonna;
        // A part of the message that must appear. For the large gap it includes the estimate: from
        // 0.5 to 2000000 in steps of 0.5 there are 3999999 steps and so 3999998 empty instants
        // between them. For the control byte it checks that the message spells it out as \x1B
        // instead of passing it on raw.
        const char* testo;
    } casi[] = {
        {"a vehicle line first", {buona, "0"}, 16, 0, "the first data line is a vehicle line"},
        {"no data at all", {}, 16, 0, "no time line"},
        {"time step zero", {"1", buona, "1", buona}, 18, 1, "time step found here (0 s) is not positive"},
        {"time going back", {"1", buona, "0.5", buona}, 18, 1, "(-0.5 s) is not positive"},
        {"one time line at 0", {"0", buona}, 16, 1, "(0 s) is not positive"},
        {"short vehicle line", {"0", buona, "0,2,0,1,15"}, 18, 6, "has 5 cells, the front Y cell"},
        {"empty line", {"0", buona, "", "0.5"}, 18, 0, "empty line"},
        {"position not a number",
         {"0", "0,1,0,1,15,abc,10,5,5,2,36,0", "0.5"},
         17,
         6,
         "front Y cell 'abc' is not a number"},
        {"identifier not an integer",
         {"0", "0,1.5,0,1,15,5,10,5,5,2,36,0", "0.5"},
         17,
         2,
         "identifier cell '1.5'"},
        {"time line not a number", {"0", buona, "dopo"}, 18, 1, "time line's cell 'dopo'"},
        {"bad speed on the last line",
         {"0", buona, "0.5", buona, "0.5,1,0,1,15,5,10,5,5,2,veloce,0"},
         20,
         11,
         "speed cell 'veloce' is not a number"},
        {"position out of range",
         {"0", "0,1,0,1,1e38,5,10,5,5,2,36,0", "0.5"},
         17,
         5,
         "front X cell '1e38' is not a position between -1E37 and 1E37 m"},
        {"speed that cannot be physical",
         {"0", "0,1,0,1,15,5,10,5,5,2,1E300,0", "0.5"},
         17,
         11,
         "speed cell '1E300' is not a speed between -1000 and 1000 km/h"},
        {"negative width",
         {"0", "0,1,0,1,15,5,10,5,5,-2,36,0", "0.5"},
         17,
         10,
         "width cell '-2' is not a size"},
        {"a gap of millions of empty instants",
         {"0", buona, "0.5", buona, "2000000", buona},
         20,
         1,
         "the jump of the times from 0,5 to 2000000 s would leave about 3999998 empty instants"},
        {"a control byte in a cell",
         {"0", std::string("0,1,0,1,15,5\x1B[2J,10,5,5,2,36,0"), "0.5"},
         17,
         6,
         "front Y cell '5\\x1B[2J' is not a number"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        core::Modello m;
        // A sound file goes in first, so that the checks after the failure can tell a cleared
        // table from one that was never filled.
        carica(m, fileSsam({"0", buona, "0.5", buona}));
        ASSERT_FALSE(m.dataset.traiettorie.empty());
        try {
            carica(m, fileSsam(c.righe));
            ADD_FAILURE() << "loaded";
        } catch (const core::Error& e) {
            EXPECT_EQ(e.file(), "prova.csv");
            EXPECT_EQ(e.line(), c.riga) << e.what();
            EXPECT_EQ(e.column(), c.colonna) << e.what();
            EXPECT_NE(e.message().find(c.testo), std::string::npos) << e.what();
        }
        // Nothing of this file nor of the one before is left to analyse.
        EXPECT_TRUE(m.dataset.traiettorie.empty());
        // The work area is reset along with the table, so no size of the earlier file is left
        // beside an empty table.
        EXPECT_EQ(m.dataset.AreaLavoroX, 0.0);
        EXPECT_EQ(m.formato.decimalSeparator, ',');
    }
}

TEST(CaricaSsam, BlankLinesAtTheEndAreIgnored)
{
    core::Modello m;
    const auto percorso = fs::path(SONNAMBULO_TEST_DATA) / "difetti" / "ssam_riga_vuota_finale.csv";
    core::CaricaTraiettorieSSAM(m.dataset, m.formato, percorso);
    ASSERT_EQ(m.dataset.traiettorie.size(), 2u);
    EXPECT_EQ(m.dataset.traiettorie.conta(1), 1u);
    // The last entry is the real vehicle "1", not a filler "-1": the blank end of the file opened
    // no further instant.
    EXPECT_EQ(m.dataset.traiettorie.chiave(1, 0), "1");
}

TEST(EsportaSsam, ExactTextOfATwoVehicleFileAndItsReadBack)
{
    core::Modello m;
    carica(m,
           fileSsam({"0", veicolo("0", 1, 15, 5, 10, 5), veicolo("0", 2, 30, 9, 35, 9, 4, 2, 18.5), "0.5",
                     veicolo("0.5", 1, 20, 5, 15, 5), "1.5", veicolo("1.5", 2, 25, 9, 30, 9, 4, 2, 18.5)}));
    // The largest X is the rear of vehicle 2 at 35, plus 10. In Y vehicle 2 lies on top with its
    // axis at 21; vehicle 1 is 4 m lower at 25, so its lower edge is at 26, plus 20.
    EXPECT_EQ(m.dataset.AreaLavoroX, 45);
    EXPECT_EQ(m.dataset.AreaLavoroY, 46);
    std::ostringstream out;
    core::EsportaTabellaSsam(m.dataset.traiettorie, out);
    // Corners are written in stored order, so the TopLeft columns hold corner 0, the rear right
    // one. Vehicle_Width carries the length and Vehicle_Height the width. In the filler row of
    // instant 1 the corners are floats, and 0.1 in single precision shows as 0,100000001490116
    // with 15 digits; the sizes beside them print as 0,1.
    EXPECT_EQ(out.str(),
              "\xEF\xBB\xBF"
              "TABELLA RISULTATI TEMPORALI importata da SSAM\r\n"
              "istante\tidentificativo\tVelocit\xC3\xA0\tVehicle_Corner_TopLeft_X\tVehicle_Corner_TopLeft_Y\t"
              "Vehicle_Width\tVehicle_Height\tVehicle_RotationAngle\tVehicle_Corner_TopRight_X\t"
              "Vehicle_Corner_TopRight_Y\tVehicle_Corner_BottomRight_X\tVehicle_Corner_BottomRight_Y\t"
              "Vehicle_Corner_BottomLeft_X\tVehicle_Corner_BottomLeft_Y\r\n"
              "[s]\t[]\t[km/h]\t[m]\t[m]\t[m]\t[m]\t[\xC2\xB0]\t[m]\t[m]\t[m]\t[m]\t[m]\t[m]\r\n"
              "0\t1\t36\t10\t26\t5\t2\t0\t15\t26\t15\t24\t10\t24\r\n"
              "0\t2\t18,5\t35\t20\t4\t2\t180\t31\t20\t31\t22\t35\t22\r\n"
              "0,5\t1\t36\t15\t26\t5\t2\t0\t20\t26\t20\t24\t15\t24\r\n"
              "1\t-1\t0\t0\t0,100000001490116\t0,1\t0,1\t0\t0,100000001490116\t0,100000001490116\t"
              "0,100000001490116\t0\t0\t0\r\n"
              "1,5\t2\t18,5\t30\t20\t4\t2\t180\t26\t20\t26\t22\t30\t22\r\n");

    // Read back, the placeholder of the empty instant is an entry like the others.
    core::Modello letto;
    std::istringstream in(out.str());
    core::CaricaTraiettorieCorvina(letto.dataset, letto.formato, in, "conversione.txt");
    const auto& a = m.dataset.traiettorie;
    const auto& b = letto.dataset.traiettorie;
    // The instants 0, 0.5, 1 and 1.5, the third being the filler. The loop below indexes both
    // tables, so it may only run once the sizes are known to match.
    ASSERT_EQ(b.size(), 4u);
    for (std::size_t k = 0; k < a.size(); ++k) {
        ASSERT_EQ(a.conta(k), b.conta(k));
        for (std::size_t j = 0; j < a.conta(k); ++j) {
            EXPECT_EQ(a.chiave(k, j), b.chiave(k, j));
            EXPECT_EQ(a[k][j].istante, b[k][j].istante);
            EXPECT_EQ(a[k][j].Velocita, b[k][j].Velocita);
            EXPECT_EQ(spigoli(a[k][j]), spigoli(b[k][j]));
        }
    }
    EXPECT_EQ(letto.dataset.AreaLavoroX, m.dataset.AreaLavoroX);
    EXPECT_EQ(letto.dataset.AreaLavoroY, m.dataset.AreaLavoroY);
}

TEST(EsportaSsam, TheSampleReadsBackToTheSameTable)
{
    core::Modello ssam, testo;
    core::CaricaTraiettorieSSAM(ssam.dataset, ssam.formato,
                                fs::path(SONNAMBULO_SAMPLES) / "incrocio" / "incrocio.csv");
    std::stringstream conversione;
    core::EsportaTabellaSsam(ssam.dataset.traiettorie, conversione);
    core::CaricaTraiettorieCorvina(testo.dataset, testo.formato, conversione, "conversione.txt");

    const auto& a = ssam.dataset.traiettorie;
    const auto& b = testo.dataset.traiettorie;
    // An empty or nearly empty sample would pass the loops below without comparing much.
    ASSERT_GT(a.osservazioni(), 1000u);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(ssam.dataset.dtFile, testo.dataset.dtFile);
    EXPECT_EQ(ssam.dataset.AreaLavoroX, testo.dataset.AreaLavoroX);
    EXPECT_EQ(ssam.dataset.AreaLavoroY, testo.dataset.AreaLavoroY);
    // Becomes true once a heading with a fraction has been compared. With whole degrees only, a
    // loss of decimals on the way through the text would go unnoticed.
    bool angoliNonInteri = false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        // Has to stop the test on a difference, since the inner loop uses the count of one table
        // to index the other.
        ASSERT_EQ(a.conta(k), b.conta(k)) << "instant " << k;
        for (std::size_t j = 0; j < a.conta(k); ++j) {
            const core::Veicolo& x = a[k][j];
            const core::Veicolo& y = b[k][j];
            SCOPED_TRACE("instant " + std::to_string(k) + ", entry " + std::to_string(j));
            ASSERT_EQ(a.chiave(x), b.chiave(y));
            EXPECT_EQ(x.identificativo, y.identificativo);
            EXPECT_EQ(x.istante, y.istante);
            EXPECT_EQ(x.Velocita, y.Velocita);
            EXPECT_EQ(x.Peso, y.Peso);
            EXPECT_EQ(x.VeicoloDisegno_Lunghezza, y.VeicoloDisegno_Lunghezza);
            EXPECT_EQ(x.VeicoloDisegno_Larghezza, y.VeicoloDisegno_Larghezza);
            EXPECT_EQ(x.VeicoloDisegno_Angolo, y.VeicoloDisegno_Angolo);
            // Compared exactly, without tolerance: the text has to carry enough digits to restore
            // each single-precision corner.
            EXPECT_EQ(spigoli(x), spigoli(y));
            EXPECT_EQ(x.VeicoloDisegno_Spigolo_Max, y.VeicoloDisegno_Spigolo_Max);
            EXPECT_EQ(x.VeicoloDisegno_Spigolo_Min, y.VeicoloDisegno_Spigolo_Min);
            angoliNonInteri =
                angoliNonInteri || x.VeicoloDisegno_Angolo != std::trunc(x.VeicoloDisegno_Angolo);
        }
    }
    EXPECT_TRUE(angoliNonInteri) << "turning vehicles make the headings worth comparing";
}

namespace {

/// Records the dots of each dataset of a run and answers the conversion offers.
class OspiteSsam : public core::OspiteEsecuzione {
public:
    // Opens a new list of dots for the dataset. It has to run before the first puntoCollisione of
    // that dataset, which appends to the last list and would have none to append to.
    void datasetCaricato(const core::Modello& m, const core::EsitoCaricamento&) override
    {
        nomi.push_back(m.dataset.NomeDelFile);
        punti.emplace_back();
    }
    void puntoCollisione(const core::Modello&, core::TPointF c, double, core::Direzione) override
    {
        punti.back().push_back(c);
    }
    // Each offer is noted even when it is declined. An empty path, the result as long as
    // `cartella` is not set, stands for a cancelled dialog.
    fs::path destinazioneEsportazione(const core::Modello& m) override
    {
        offerte.push_back(m.dataset.NomeDelFile);
        return cartella.empty() ? fs::path() : cartella / (m.dataset.NomeDelFile + ".txt");
    }
    std::vector<std::string> nomi, offerte;
    std::vector<std::vector<core::TPointF>> punti;
    fs::path cartella;
};

/// Car 1 (4 m x 2 m) driving along +X at 36 km/h for the instants 0..4 towards car 2 standing 30
/// m ahead, instants 0..11 at 0.5 s; with `lontano`, a third car standing far up and to the left.
std::string accodamento(bool lontano)
{
    std::vector<std::string> righe;
    for (int k = 0; k < 12; ++k) {
        // Whole-number division writes the half seconds without rounding: k 3 gives "1.5", k 4
        // gives "2".
        const std::string t = k % 2 ? std::to_string(k / 2) + ".5" : std::to_string(k / 2);
        righe.push_back(t);
        // Car 1 advances 5 m every 0.5 s, which is its 36 km/h. At k 4 its front is at 24 and the
        // rear of car 2 at 30, so the cars never touch in the data itself.
        if (k <= 4)
            righe.push_back(veicolo(t, 1, 5.0 * k + 4, 10, 5.0 * k, 10, 4, 2, 36));
        righe.push_back(veicolo(t, 2, 34, 10, 30, 10, 4, 2, 0));
        if (lontano)
            righe.push_back(veicolo(t, 3, -196, 500, -200, 500, 4, 2, 0));
    }
    return fileSsam(righe);
}

} // namespace

TEST_F(CartellaSsam, CombinedRunPutsTheFilesInOneFrame)
{
    const fs::path a = scrivi("a.csv", accodamento(false));
    const fs::path b = scrivi("b.csv", accodamento(true));
    // Alone, each file has a frame of its own: the far car moves everything else.
    core::Modello sa, sb;
    core::CaricaTraiettorieSSAM(sa.dataset, sa.formato, a);
    core::CaricaTraiettorieSSAM(sb.dataset, sb.formato, b);
    // In a.csv the smallest X is 0 and car 1 starts with its rear at 10. In b.csv the third car
    // lowers the smallest X to -200 and car 1 starts at 200; in Y its axis moves from 21 to 511.
    EXPECT_NE(spigoli(sa.dataset.traiettorie[0][0]), spigoli(sb.dataset.traiettorie[0][0]));

    core::Modello m;
    m.dataset.TipoFileinput = core::FormatoTraiettorie::Ssam;
    OspiteSsam ospite;
    core::AnalisiMultipla(m, {a, b}, dir_, ospite, core::silentFeedback());
    ASSERT_EQ(ospite.punti.size(), 2u);
    ASSERT_FALSE(ospite.punti[0].empty()) << "a run without collisions proves nothing";
    // Equal dots are possible only if both files were moved by the same amounts, as the traffic of
    // cars 1 and 2 is the same in both.
    EXPECT_EQ(ospite.punti[0], ospite.punti[1]);
    EXPECT_TRUE(ospite.offerte.empty()) << "a combined run offers no conversion";
    EXPECT_TRUE(fs::exists(dir_ / "Tabelle" / "Valori medi 3 L.0.txt"));

    // One file in a run's frame is the file in its own frame.
    core::Modello uno;
    core::OpzioniCaricamento o;
    // A frame common to one file has to equal the one the loader works out by itself when no frame
    // is given.
    o.cornice = core::corniceComune(core::FormatoTraiettorie::Ssam, {a});
    core::CaricaTraiettorieSSAM(uno.dataset, uno.formato, a, o);
    EXPECT_EQ(spigoli(uno.dataset.traiettorie[3][0]), spigoli(sa.dataset.traiettorie[3][0]));
    EXPECT_EQ(uno.dataset.AreaLavoroY, sa.dataset.AreaLavoroY);
}

TEST_F(CartellaSsam, IndividualRunOffersTheConversionOfEachFile)
{
    const fs::path a = scrivi("a.csv", accodamento(false));
    const fs::path b = scrivi("b.csv", accodamento(true));
    fs::create_directories(dir_ / "conversioni");
    core::Modello m;
    m.dataset.TipoFileinput = core::FormatoTraiettorie::Ssam;
    // Each file is now a run of its own, with its own table folder, and its conversion is offered.
    m.impostazioni.AnalizzaFileSingolarmente = true;
    OspiteSsam ospite;
    ospite.cartella = dir_ / "conversioni";
    core::AnalisiMultipla(m, {a, b}, dir_, ospite, core::silentFeedback());
    EXPECT_EQ(ospite.offerte, (std::vector<std::string>{"a", "b"}));
    for (const char* nome : {"a", "b"}) {
        SCOPED_TRACE(nome);
        const std::string testo = leggi(dir_ / "conversioni" / (std::string(nome) + ".txt"));
        // A search backwards from position 0 can match only at the start, so this tests that the
        // text begins with the byte order mark and the title.
        EXPECT_EQ(testo.rfind("\xEF\xBB\xBFTABELLA RISULTATI TEMPORALI importata da SSAM\r\n", 0), 0u);
        // The folder carries the name of the dataset, unlike the plain "Tabelle" of a combined
        // run, so the second file does not overwrite the tables of the first.
        EXPECT_TRUE(fs::exists(dir_ / (std::string("Tabelle ") + nome) / "Valori medi 3 L.0.txt"));
    }
    // Cancelled, nothing is written.
    fs::remove_all(dir_ / "conversioni");
    // `cartella` stays empty in this host, so the offer is made once and declined. The folder was
    // removed just before; if it were there again, something would have been written.
    OspiteSsam annulla;
    core::AnalisiMultipla(m, {a}, dir_, annulla, core::silentFeedback());
    EXPECT_EQ(annulla.offerte.size(), 1u);
    EXPECT_FALSE(fs::exists(dir_ / "conversioni"));
}

TEST_F(CartellaSsam, AFaultyFileStopsACombinedRunBeforeAnyAnalysis)
{
    const fs::path a = scrivi("a.csv", accodamento(false));
    const fs::path b = scrivi("b.csv", fileSsam({"0", "0,1,0,1,15,5,10"}));
    core::Modello m;
    m.dataset.TipoFileinput = core::FormatoTraiettorie::Ssam;
    OspiteSsam ospite;
    try {
        core::AnalisiMultipla(m, {a, b}, dir_, ospite, core::silentFeedback());
        ADD_FAILURE() << "ran";
    } catch (const core::Error& e) {
        // In a run over several files the error has to give the full path of the faulty one.
        EXPECT_EQ(e.file(), b.string());
        EXPECT_EQ(e.line(), 17);
    }
    // Not even the sound first file was handed over: the common frame depends on the positions of
    // all files, so all are read before the first dataset is announced.
    EXPECT_TRUE(ospite.nomi.empty());
}

TEST_F(CartellaSsam, FileLoadListsTheFolderCsvFilesAndReadsDetailsAgain)
{
    const fs::path a = scrivi("a.csv", accodamento(false));
    scrivi("b.csv", accodamento(true));
    scrivi("c.txt", "");
    core::Modello m;
    core::CaricaTraiettorieSSAM(m.dataset, m.formato, a);
    EXPECT_EQ(m.dataset.NomeDelFile, "a");
    // The list keeps the extensions, while NomeDelFile drops its own. c.txt lies in the same
    // folder and must not appear.
    EXPECT_EQ(m.dataset.Lista_File, (std::vector<std::string>{"a.csv", "b.csv"}));
    // Asked for after the load from a path has ended; lane and acceleration must be those of the
    // first vehicle line.
    const auto d = m.dataset.traiettorie.dettagli(0, 0);
    EXPECT_EQ(d.Corsia, 1);
    EXPECT_EQ(d.Lunghezza, 4);
    EXPECT_EQ(d.Larghezza, 2);
    EXPECT_EQ(d.Accelerazione, 0.5);
}
