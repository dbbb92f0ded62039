/*
 * Checks the zones command, which sums saved grid tables and vehicle flows over rectangles read
 * from a zone file. The main test first runs the analysis on a copy of the samples to produce the
 * tables, then runs the command and compares its export with figures worked out again here by
 * plain text parsing. Those helpers read the tables and trajectory files directly, so an error in
 * the command cannot hide in both sides. The last test feeds faulty arguments, zone files and
 * tables, and includes a grid small enough to check by hand.
 */
#include "cli/batch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "supporto/batch.h"
#include "supporto/cartella.h"

namespace fs = std::filesystem;

namespace {

// Splits a row into fields and keeps the empty ones. std::getline yields nothing after a final
// separator, so that last empty field is added by hand: a row of a, tab, b, tab gives three
// fields, not two. An empty row gives no fields.
std::vector<std::string> campi(const std::string& riga, char separatore = '\t')
{
    std::vector<std::string> c;
    std::string campo;
    std::istringstream in(riga);
    while (std::getline(in, campo, separatore))
        c.push_back(campo);
    if (!riga.empty() && riga.back() == separatore)
        c.emplace_back();
    return c;
}

// Splits at line feeds and drops the carriage return before them, so CR LF and LF texts give the
// same rows. A line break at the end adds no empty row.
std::vector<std::string> righe(const std::string& testo)
{
    std::vector<std::string> r;
    std::istringstream in(testo);
    for (std::string riga; std::getline(in, riga);) {
        if (!riga.empty() && riga.back() == '\r')
            riga.pop_back();
        r.push_back(riga);
    }
    return r;
}

// Reads a number written with a decimal comma: 0,5 becomes 0.5. std::stod throws when the text
// does not start with a number, which fails the test.
double numero(std::string testo)
{
    for (char& c : testo)
        if (c == ',')
            c = '.';
    return std::stod(testo);
}

struct Zona {
    const char* nome;
    double x, y, larghezza, altezza; // m
};

/// The eight aggregates of a zone over the saved tables, found by the coordinates the tables print
/// (a cell belongs to the zone when its top-left corner lies in it): sums, the mean of the non-zero
/// cells, the largest.
std::vector<double> aggregatiIndipendenti(const fs::path& tabelle, const Zona& z)
{
    // This order is relied on below: entries 1 and 4 are means, entry 2 is a maximum, the others
    // are sums, and the test pairs them with the export columns by position.
    const char* nomi[8] = {
        "Aree energia totale",        "Aree energia media", "Aree energia max", "Aree VettoreVelocita totale",
        "Aree VettoreVelocita media", "Aree Morti",         "Aree Feriti",      "Aree collisioni"};
    std::vector<double> risultato;
    for (int t = 0; t < 8; ++t) {
        const std::vector<std::string> r =
            righe(leggi(tabelle / (std::string(nomi[t]) + " Totale 3  L.0.txt")));
        // The first row holds the x of the columns from field 1 on; the later rows start with
        // their y.
        const std::vector<std::string> intestazione = campi(r.at(0));
        std::vector<double> valori;
        for (std::size_t i = 1; i < r.size(); ++i) {
            const std::vector<std::string> c = campi(r[i]);
            const double y = numero(c[0]);
            // The lower edge belongs to the zone and the upper one does not, so adjoining zones
            // never share a cell. With 5 m cells, a zone at 200 that is 25 wide takes 200, 205,
            // 210, 215 and 220, while 225 falls to its neighbour.
            if (!(y >= z.y && y < z.y + z.altezza))
                continue;
            for (std::size_t k = 1; k < c.size(); ++k) {
                const double x = numero(intestazione[k]);
                if (x >= z.x && x < z.x + z.larghezza)
                    valori.push_back(numero(c[k]));
            }
        }
        double somma = 0, massimo = 0;
        int nonNulli = 0;
        for (const double v : valori) {
            somma += v;
            massimo = std::max(massimo, v);
            nonNulli += v != 0;
        }
        // Cells at zero stay out of the divisor: 0, 2 and 4 give 3, not 2. A zone with nothing but
        // zeros gives 0 instead of a division by zero.
        if (t == 1 || t == 4) {
            double s = 0;
            for (const double v : valori)
                s += v != 0 ? v : 0;
            risultato.push_back(nonNulli ? s / nonNulli : 0);
        } else {
            risultato.push_back(t == 2 ? massimo : somma);
        }
    }
    return risultato;
}

/// Per zone the vehicles counted over `files` (once per file, from the first observation with a
/// corner in the zone as the file's corner columns give it) and their observations from then on.
std::map<std::string, std::pair<int, int>> flussiIndipendenti(const std::vector<fs::path>& files,
                                                              const std::vector<Zona>& zone)
{
    std::map<std::string, std::pair<int, int>> conta;
    for (const fs::path& f : files) {
        const std::vector<std::string> r = righe(leggi(f));
        // The second line names the columns and the data start at the fourth. Looking columns up
        // by name keeps this independent of their order.
        const std::vector<std::string> nomi = campi(r.at(1));
        std::map<std::string, std::size_t> colonna;
        for (std::size_t i = 0; i < nomi.size(); ++i)
            colonna[nomi[i]] = i;
        const char* angoli[4][2] = {{"Vehicle_Corner_TopLeft_X", "Vehicle_Corner_TopLeft_Y"},
                                    {"Vehicle_Corner_TopRight_X", "Vehicle_Corner_TopRight_Y"},
                                    {"Vehicle_Corner_BottomRight_X", "Vehicle_Corner_BottomRight_Y"},
                                    {"Vehicle_Corner_BottomLeft_X", "Vehicle_Corner_BottomLeft_Y"}};
        // Renewed for each file, so the same identifier in two files counts as two vehicles.
        std::map<std::string, std::set<std::string>> visti;
        for (std::size_t i = 3; i < r.size(); ++i) {
            const std::vector<std::string> c = campi(r[i]);
            const std::string id = c.at(colonna.at("identificativo"));
            for (const Zona& z : zone) {
                // Indexing creates the entry at 0, 0, so a zone that no vehicle enters is still
                // found in the result.
                auto& [veicoli, osservazioni] = conta[z.nome];
                // Once a vehicle has been seen in the zone its later rows count wherever it is.
                // With five rows and the first corner inside at the third, it adds 1 vehicle and 3
                // observations.
                if (visti[z.nome].count(id)) {
                    ++osservazioni;
                    continue;
                }
                for (const auto& a : angoli) {
                    const double x = numero(c.at(colonna.at(a[0]))), y = numero(c.at(colonna.at(a[1])));
                    if (x >= z.x && x < z.x + z.larghezza && y >= z.y && y < z.y + z.altezza) {
                        visti[z.nome].insert(id);
                        ++veicoli;
                        ++osservazioni;
                        // One corner is enough; going on would count the vehicle again for a
                        // second corner inside.
                        break;
                    }
                }
            }
        }
    }
    return conta;
}

class Zone : public ProvaBatch {};

const std::string kIntestazione = "\xEF\xBB\xBF"
                                  "Dimensione celle della griglia in metri\r\n5\r\nScala della rete\r\n2\r\n"
                                  "Delta istante temporale\r\n0,5\r\nnome\tx\ty\tlarghezza\taltezza\r\n";

TEST_F(Zone, ThreeZonesOverTheSampleJunctionAgreeWithTheSavedTablesAndTheFiles)
{
    Cartella dir;
    const fs::path cartella = dir.percorso / "cartella";
    // Works on a copy because the analysis writes its Tabelle folder next to the input, and the
    // samples must stay as they are.
    fs::copy(std::string(SONNAMBULO_SAMPLES) + "/cartella", cartella);
    std::string out, err;
    ASSERT_EQ(
        esegui({"--areas", "--network", (cartella / "incrocio.ost").string(), cartella.string()}, out, err),
        0)
        << err;

    // The junction and two of its approaches.
    const std::vector<Zona> zone = {
        {"Incrocio", 200, 200, 25, 25}, {"Ramo Ovest", 150, 200, 50, 25}, {"Ramo Nord", 200, 125, 25, 75}};
    std::string zon = kIntestazione;
    // The casts drop decimals, so the zones above need whole metres; otherwise the file and the
    // expected values would describe different rectangles.
    for (const Zona& z : zone)
        zon += std::string(z.nome) + "\t" + std::to_string(static_cast<int>(z.x)) + "\t" +
               std::to_string(static_cast<int>(z.y)) + "\t" + std::to_string(static_cast<int>(z.larghezza)) +
               "\t" + std::to_string(static_cast<int>(z.altezza)) + "\r\n";
    scrivi(dir.percorso / "tre.zon", zon);
    const std::vector<fs::path> files = {cartella / "incrocio_seed101.txt", cartella / "incrocio_seed202.txt",
                                         cartella / "incrocio_seed303.txt"};
    std::vector<std::string> args = {"zones",
                                     "--zones",
                                     (dir.percorso / "tre.zon").string(),
                                     "--grids",
                                     (cartella / "Tabelle").string(),
                                     "--save-table",
                                     (dir.percorso / "tabella.txt").string(),
                                     "--export",
                                     (dir.percorso / "quadrivio.txt").string()};
    for (const auto& f : files)
        args.push_back(f.string());
    ASSERT_EQ(esegui(args, out, err), 0) << err;
    EXPECT_EQ(err, "");

    // What is printed is what "Save table" writes, in Latin-1 with CR LF.
    const std::string tabella = leggi(dir.percorso / "tabella.txt");
    std::string stampata = out;
    // Stepping by 2 passes the inserted pair. A step of 1 would land on the same line feed again
    // and never end.
    for (std::size_t p = 0; (p = stampata.find('\n', p)) != std::string::npos; p += 2)
        stampata.replace(p, 1, "\r\n");
    EXPECT_EQ(tabella, stampata);

    const std::vector<std::string> esportate = righe(leggi(dir.percorso / "quadrivio.txt"));
    ASSERT_EQ(esportate.size(), 4u);
    EXPECT_EQ(esportate[0].rfind("Zone_Name\tZone_X\t", 0), 0u);
    const auto flussi = flussiIndipendenti(files, zone);
    for (std::size_t i = 0; i < zone.size(); ++i) {
        SCOPED_TRACE(zone[i].nome);
        const std::vector<std::string> c = campi(esportate[i + 1]);
        ASSERT_EQ(c.size(), 16u);
        EXPECT_EQ(c[0], zone[i].nome);
        EXPECT_EQ(numero(c[1]), zone[i].x);
        EXPECT_EQ(numero(c[4]), zone[i].altezza);
        const std::vector<double> attesi = aggregatiIndipendenti(cartella / "Tabelle", zone[i]);
        // Column 12 is left out because it is no table of its own but the sum of columns 10 and
        // 11, checked below.
        const int colonne[8] = {5, 6, 7, 8, 9, 10, 11, 13};
        // The tolerance is relative, for rounding in the sums; where 0 is expected the value must
        // be exactly 0.
        for (int k = 0; k < 8; ++k)
            EXPECT_NEAR(numero(c[colonne[k]]), attesi[k], std::abs(attesi[k]) * 1e-13)
                << "column " << colonne[k];
        EXPECT_GT(attesi[0], 0.0); // a zone where nothing happened would prove nothing
        EXPECT_NEAR(numero(c[12]), numero(c[10]) + numero(c[11]), 1e-9);

        const auto [veicoli, osservazioni] = flussi.at(zone[i].nome);
        // Stops here when no vehicle was counted, since the number divides below.
        ASSERT_GT(veicoli, 0);
        // Vehicles per file, rounded: 10 over three files give 3, and 11 give 4. A third never
        // lands on a half, so the rule for ties plays no part.
        EXPECT_EQ(c[14], std::to_string(static_cast<int>(std::nearbyint(veicoli / 3.0))));
        // Mean time per vehicle, with 0.5 s for each observation: 40 observations of 10 vehicles
        // give 2 s.
        EXPECT_NEAR(numero(c[15]), osservazioni * 0.5 / veicoli, 1e-12);
    }

    // --time-step replaces the file's: the times double, the counts stay.
    args.insert(args.begin() + 1, {"--time-step", "1"});
    ASSERT_EQ(esegui(args, out, err), 0) << err;
    const std::vector<std::string> doppie = righe(leggi(dir.percorso / "quadrivio.txt"));
    EXPECT_EQ(campi(doppie[1])[14], campi(esportate[1])[14]);
    EXPECT_NEAR(numero(campi(doppie[1])[15]), 2 * numero(campi(esportate[1])[15]), 1e-9);
}

TEST_F(Zone, UsageFaultsAndClearErrors)
{
    Cartella dir;
    std::string out, err;
    ASSERT_EQ(esegui({"zones", "--help"}, out, err), 0);
    EXPECT_NE(out.find("--save-table"), std::string::npos);
    ASSERT_EQ(esegui({"--help"}, out, err), 0);
    EXPECT_NE(out.find("zones --zones"), std::string::npos);
    // These calls name files that do not exist and still give 2, so the arguments are judged
    // before a file is opened.
    EXPECT_EQ(esegui({"zones", "--grids", "x"}, out, err), 2);
    EXPECT_NE(err.find("--zones"), std::string::npos);
    EXPECT_EQ(esegui({"zones", "--zones", "x.zon"}, out, err), 2);
    EXPECT_EQ(esegui({"zones", "--zones", "x.zon", "--grids", "x", "--colour"}, out, err), 2);

    // A faulty zone file, a missing table, a zone past the tables: one line each, exit 1.
    const fs::path tabelle = dir.percorso / "Tabelle";
    fs::create_directories(tabelle);
    // The table folder is still empty, so this also shows that the zone file is judged before the
    // tables.
    scrivi(dir.percorso / "rotto.zon", kIntestazione + "Z\t1\t2\t-3\t4\r\n");
    EXPECT_EQ(esegui({"zones", "--zones", (dir.percorso / "rotto.zon").string(), "--grids", tabelle.string()},
                     out, err),
              1);
    EXPECT_NE(err.find("line 8: field width: '-3' is negative"), std::string::npos) << err;

    scrivi(dir.percorso / "una.zon", kIntestazione + "Z\t0\t0\t10\t10\r\n");
    const std::vector<std::string> una = {"zones", "--zones", (dir.percorso / "una.zon").string(), "--grids",
                                          tabelle.string()};
    EXPECT_EQ(esegui(una, out, err), 1);
    EXPECT_NE(err.find("Aree energia totale Totale 3  L.0.txt: the grid table is missing"), std::string::npos)
        << err;
    const char* nomi[8] = {
        "Aree energia totale",        "Aree energia media", "Aree energia max", "Aree VettoreVelocita totale",
        "Aree VettoreVelocita media", "Aree Morti",         "Aree Feriti",      "Aree collisioni"};
    // Two by two cells of 5 m, all holding 1, which the 10 by 10 zone covers exactly.
    for (const char* n : nomi)
        scrivi(tabelle / (std::string(n) + " Totale 3  L.0.txt"),
               "Total\t0\t5\r\n0\t1,0\t1,0\r\n5\t1,0\t1,0\r\n");
    ASSERT_EQ(esegui(una, out, err), 0) << err;
    // After the rectangle come the energy total 4, mean 1 and maximum 1, the velocity total 4 and
    // mean 1, then 4 and 4 with their sum 8, and 4 collisions. The last two are 0 because no
    // trajectory file was given.
    EXPECT_NE(out.find("\nZ\t0\t0\t10\t10\t4\t1\t1\t4\t1\t4\t4\t8\t4\t0\t0\n"), std::string::npos) << out;
    // The texts of other settings name other tables.
    std::vector<std::string> altre = una;
    // The distraction time is part of the table names, so 2,5 looks for files that were not
    // written; those above carry 3.
    altre.insert(altre.end(), {"--distraction-time", "2,5"});
    EXPECT_EQ(esegui(altre, out, err), 1);
    EXPECT_NE(err.find("Aree energia totale Totale 2,5  L.0.txt"), std::string::npos) << err;

    // The columns start at 0 and 5 and end at 10 m, so a width of 15 goes past them. The tables
    // exist by now, which leaves the zone as the one fault.
    scrivi(dir.percorso / "larga.zon", kIntestazione + "Larga\t0\t0\t15\t10\r\n");
    EXPECT_EQ(esegui({"zones", "--zones", (dir.percorso / "larga.zon").string(), "--grids", tabelle.string()},
                     out, err),
              1);
    EXPECT_NE(err.find("zone 'Larga' reaches past the last grid column"), std::string::npos) << err;
    // Zone file and tables are good here, so the error can come only from the trajectory file.
    EXPECT_EQ(esegui({"zones", "--zones", (dir.percorso / "una.zon").string(), "--grids", tabelle.string(),
                      (dir.percorso / "nessuno.txt").string()},
                     out, err),
              1);
    EXPECT_NE(err.find("no such file"), std::string::npos) << err;
}

} // namespace
