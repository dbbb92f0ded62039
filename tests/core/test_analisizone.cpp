#include "core/analysis/analisizone.h"

#include "core/model/traiettorie.h"
#include "core/support/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "supporto/cartella.h"
#include "supporto/formato.h"
#include "supporto/traiettorie.h"

namespace fs = std::filesystem;

namespace {

/// A grid table as the area windows write it (cells of 5 m), `valore(riga, colonna)` the text of a cell.
template <class F> std::string tabella(int righe, int colonne, F valore)
{
    std::string t = "Total";
    for (int c = 0; c < colonne; ++c)
        t += "\t" + std::to_string(c * 5);
    t += "\r\n";
    for (int r = 0; r < righe; ++r) {
        t += std::to_string(r * 5);
        for (int c = 0; c < colonne; ++c)
            t += "\t" + valore(r, c);
        t += "\r\n";
    }
    return t;
}

/// The eight tables of the default names, each from `valore(membro, riga, colonna)`.
template <class F> void scriviTabelle(const Cartella& dir, int righe, int colonne, F valore)
{
    for (const auto& c : core::ColonneTabelleZone())
        dir.scrivi(
            core::nomeFileAree(c.membro, core::PannelloAree::Totale, core::FileAree::Tabella, "3", "0"),
            tabella(righe, colonne, [&](int r, int k) { return valore(c.membro, r, k); }));
}

core::GrigliaZone griglia(double a, double s, double dT = 1.0)
{
    return {a, s, dT};
}

TEST(Zone, SnapsEdgesAndSizesToTheNearestCellHalvesToEven)
{
    struct Caso {
        float pixel, atteso;
    };
    // s = 2, a = 5: a cell is 10 px.
    const Caso casi[] = {{27, 30}, {25, 20}, {35, 40}, {8, 10}, {4, 0}, {-27, -30}, {0, 0}, {15, 20}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.pixel);
        std::vector<core::Zona> zone = {{"z", c.pixel, c.pixel, c.pixel, c.pixel}};
        core::RettificaPosizioneZone(zone, 5.0, 2.0);
        EXPECT_EQ(zone[0], (core::Zona{"z", c.atteso, c.atteso, c.atteso, c.atteso}));
    }
}

TEST(Zone, SettingsThatCannotDivideAreRefusedByName)
{
    const auto f = virgola();
    EXPECT_EQ(core::leggiGrigliaZone({"2,5", "1,1", "0"}, f).LatoArea, 2.5);
    const std::pair<core::TestiZone, const char*> casi[] = {
        {{"0", "2", "1"}, "Grid size"},
        {{"5", "0", "1"}, "Graphic drawing scale"},
        {{"cinque", "2", "1"}, "Grid size"},
        {{"5", "2.5", "1"}, "Graphic drawing scale"},
        {{"5", "2", "-1"}, "dT"},
        {{"-5", "2", "1"}, "Grid size"},
    };
    for (const auto& [testi, casella] : casi) {
        SCOPED_TRACE(casella);
        try {
            core::leggiGrigliaZone(testi, f);
            ADD_FAILURE() << "accepted";
        } catch (const core::Error& e) {
            EXPECT_NE(std::string(e.what()).find(casella), std::string::npos) << e.what();
        }
    }
}

TEST(Zone, SnappedZonesReadTheCellsTheirMetresSay)
{
    // 15 m at s = 1,1 is 16,5 px; 16,5 / 1,1 / 5 = 2,9999999999999996: truncating reads cell 2.
    std::vector<core::Zona> zone = {{"z", 16.6f, 16.6f, 5.6f, 5.6f}};
    core::RettificaPosizioneZone(zone, 5.0, 1.1);
    ASSERT_LT(static_cast<double>(zone[0].X) / 1.1 / 5.0, 3.0);
    const core::CelleZona c = core::celleZona(zone[0], griglia(5.0, 1.1));
    EXPECT_EQ(c.c0, 3);
    EXPECT_EQ(c.c1, 3);
    EXPECT_FALSE(c.ritagliata);

    // Single-precision pixels: s = 0,51 and 0,7 with a = 2 put some snapped zones just below their
    // cell, as far as 1e-4 and beyond for zones thousands of cells out.
    for (const double s : {0.51, 0.7}) {
        int sotto = 0, lontani = 0;
        for (int k = 0; k <= 6000; ++k) {
            std::vector<core::Zona> z = {{"z", static_cast<float>(k * 2 * s + 0.3 * s),
                                          static_cast<float>(k * 2 * s - 0.3 * s), static_cast<float>(2 * s),
                                          static_cast<float>(4 * s)}};
            core::RettificaPosizioneZone(z, 2.0, s);
            const double q = static_cast<double>(z[0].X) / s / 2.0;
            sotto += q < k;
            lontani += k - q > 1e-4;
            const core::CelleZona c = core::celleZona(z[0], griglia(2.0, s));
            ASSERT_EQ(c.c0, k) << "s " << s << " q " << q;
            ASSERT_EQ(c.r0, k) << "s " << s;
            ASSERT_EQ(c.c1 - c.c0, 0);
            ASSERT_EQ(c.r1 - c.r0, 1);
        }
        EXPECT_GT(sotto, 100) << s; // the check above proves something
        EXPECT_GT(lontani, 0) << s;
    }
    // Unsnapped quotients still count whole cells only.
    EXPECT_EQ(core::indiceCella(2.9998), 2);
    EXPECT_EQ(core::indiceCella(2.99995), 3);
    EXPECT_EQ(core::indiceCella(-0.5), 0);
}

TEST(Zone, ZonesReachingLeftOrAboveTheGridAreClipped)
{
    // s = 2, a = 5: X = -10 px is cell -1, three cells wide; Y = -30 px is row -3, two rows high.
    const core::CelleZona c = core::celleZona({"z", -10.0f, -30.0f, 30.0f, 20.0f}, griglia(5.0, 2.0));
    EXPECT_TRUE(c.ritagliata);
    EXPECT_EQ(c.c0, 0);
    EXPECT_EQ(c.c1, 1);
    EXPECT_TRUE(c.vuota()); // rows -3 and -2 lie above the grid

    // The header's coordinates and the row coordinates are never summed: only cells.
    Cartella dir;
    const core::TabellaGriglia t(
        dir.scrivi("t.txt", tabella(3, 4, [](int, int) { return std::string("1,0"); })));
    const core::CelleZona d = core::celleZona({"z", -10.0f, -10.0f, 30.0f, 30.0f}, griglia(5.0, 2.0));
    EXPECT_TRUE(d.ritagliata);
    EXPECT_EQ(t.aggrega(d, core::AggregatoZona::Somma, virgola(), "z"), 4.0);
}

TEST(Zone, AggregatesReadTheZonesCellsOfEachTable)
{
    Cartella dir;
    // Each cell holds 100 × its line + its field: the sum tells which were read.
    const core::TabellaGriglia t(dir.scrivi(
        "t.txt", tabella(8, 10, [](int r, int c) { return std::to_string((r + 1) * 100 + c + 1) + ",0"; })));
    // 2 × 3 cells at cell (4, 1): X = 40, Y = 10, W = 20, H = 30 px at s = 2, a = 5.
    const core::CelleZona c = core::celleZona({"z", 40, 10, 20, 30}, griglia(5.0, 2.0));
    EXPECT_EQ(c.c0, 4);
    EXPECT_EQ(c.c1, 5);
    EXPECT_EQ(c.r0, 1);
    EXPECT_EQ(c.r1, 3);
    const auto f = virgola();
    EXPECT_EQ(t.aggrega(c, core::AggregatoZona::Somma, f, "z"), 205 + 206 + 305 + 306 + 405 + 406);
    EXPECT_EQ(t.aggrega(c, core::AggregatoZona::Massimo, f, "z"), 406);
    EXPECT_EQ(t.aggrega(c, core::AggregatoZona::MediaNonNulli, f, "z"),
              (205 + 206 + 305 + 306 + 405 + 406) / 6.0);

    // The mean of the non-zero cells: 0, 100, 0, 300, 0, 0 give 200; all zeros 0; the largest starts at 0.
    const char* medie[3][2] = {{"0,0", "100,0"}, {"0,0", "300,0"}, {"0,0", "0,0"}};
    const core::TabellaGriglia m(dir.scrivi("m.txt", tabella(5, 8, [&](int r, int k) {
                                                return r >= 1 && r <= 3 && k >= 4 && k <= 5
                                                           ? std::string(medie[r - 1][k - 4])
                                                           : std::string("-7,0");
                                            })));
    EXPECT_EQ(m.aggrega(c, core::AggregatoZona::MediaNonNulli, f, "z"), 200.0);
    const core::TabellaGriglia zero(
        dir.scrivi("0.txt", tabella(5, 8, [](int, int) { return std::string("0,0"); })));
    EXPECT_EQ(zero.aggrega(c, core::AggregatoZona::MediaNonNulli, f, "z"), 0.0);
    const core::TabellaGriglia neg(
        dir.scrivi("n.txt", tabella(5, 8, [](int, int) { return std::string("-1,0"); })));
    EXPECT_EQ(neg.aggrega(c, core::AggregatoZona::Massimo, f, "z"), 0.0);
    // A zone narrower than a cell reads nothing.
    EXPECT_EQ(t.aggrega(core::celleZona({"z", 40, 10, 8, 30}, griglia(5.0, 2.0)), core::AggregatoZona::Somma,
                        f, "z"),
              0.0);
}

TEST(Zone, TableFaultsNameFileLineAndField)
{
    Cartella dir;
    const auto f = virgola();
    const core::TabellaGriglia t(dir.scrivi("t.txt", tabella(3, 4, [](int r, int c) {
                                                return r == 1 && c == 2 ? std::string("1.5")
                                                                        : std::string("1,0");
                                            })));
    struct Caso {
        core::Zona zona;
        long riga;
        const char* parola;
    };
    const Caso casi[] = {
        {{"punto", 0, 0, 40, 40}, 3, "'1.5' is not a number"},
        {{"larga", 0, 0, 50, 10}, 2, "zone 'larga' reaches past the last grid column"},
        {{"alta", 0, 0, 10, 40}, 0, "zone 'alta' reaches past the last grid row"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.parola);
        try {
            t.aggrega(core::celleZona(c.zona, griglia(5.0, 2.0)), core::AggregatoZona::Somma, f, c.zona.nome);
            ADD_FAILURE() << "accepted";
        } catch (const core::Error& e) {
            EXPECT_EQ(e.file(), (dir.percorso / "t.txt").string());
            EXPECT_EQ(e.line(), c.riga);
            EXPECT_NE(std::string(e.what()).find(c.parola), std::string::npos) << e.what();
        }
    }
    // A missing table is named, after the texts of the distraction time and the minimum energy.
    scriviTabelle(dir, 2, 2, [](core::MembroAree, int, int) { return std::string("0,0"); });
    EXPECT_NO_THROW(core::leggiTabelleZone(dir.percorso, "3", "0"));
    try {
        core::leggiTabelleZone(dir.percorso, "2,5", "0");
        ADD_FAILURE() << "accepted";
    } catch (const core::Error& e) {
        EXPECT_EQ(e.file(), (dir.percorso / "Aree energia totale Totale 2,5  L.0.txt").string());
    }
}

/// A table of one instant per entry of `osservazioni` (identifier and one corner; the others far away).
core::Traiettorie traiettorie(const std::vector<std::vector<std::pair<int, core::TPointF>>>& istanti)
{
    core::Traiettorie t;
    for (const auto& istante : istanti) {
        t.nuovoIstante(1.0);
        for (const auto& [id, punto] : istante) {
            core::Veicolo& v = t.aggiungi(std::to_string(id));
            v.identificativo = id;
            v.VeicoloDisegno_Vettore_Spigoli = {core::TPointF{-100, -100}, core::TPointF{-100, -100}, punto,
                                                core::TPointF{-100, -100}};
        }
        t.completaSegnaposto(1.0);
    }
    return t;
}

TEST(Zone, FlowsCountAVehicleOncePerZoneFromItsFirstCornerInside)
{
    // Zone from (10, 20) m to (20, 30) m at s = 2.
    const std::vector<core::Zona> zone = {{"z", 20, 40, 20, 20}};
    struct Caso {
        const char* nome;
        core::TPointF punto;
        bool dentro;
    };
    const Caso bordi[] = {
        {"left edge", {10, 25}, true},       {"top edge", {15, 20}, true},
        {"right edge", {20, 25}, false},     {"bottom edge", {15, 30}, false},
        {"top-left corner", {10, 20}, true}, {"inside", {19.99f, 29.99f}, true},
    };
    for (const Caso& c : bordi) {
        SCOPED_TRACE(c.nome);
        core::FlussiZone f{{0}, {0.0}, 0};
        ASSERT_TRUE(core::contaFlussi(traiettorie({{{7, c.punto}}}), zone, 2.0, 0.5, f));
        EXPECT_EQ(f.veicoli[0], c.dentro ? 1 : 0);
    }

    // Observed at 20 instants, first inside at the 5th: counted once, 16 × dT, wherever it goes next;
    // a placeholder (-1) is no vehicle.
    std::vector<std::vector<std::pair<int, core::TPointF>>> istanti;
    for (int k = 0; k < 20; ++k)
        istanti.push_back(
            {{3, k == 4 ? core::TPointF{12, 22} : core::TPointF{50, 50}}, {-1, core::TPointF{12, 22}}});
    core::FlussiZone f{{0, 0}, {0.0, 0.0}, 0};
    const std::vector<core::Zona> due = {zone[0], {"altrove", 0, 0, 2, 2}};
    ASSERT_TRUE(core::contaFlussi(traiettorie(istanti), due, 2.0, 0.5, f));
    EXPECT_EQ(f.veicoli, (std::vector<std::int64_t>{1, 0}));
    EXPECT_EQ(f.tempo, (std::vector<double>{16 * 0.5, 0.0}));
}

/// A trajectory text file of vehicles 2 m × 1 m heading along +X, at 1-s instants: per instant the
/// identifiers and the X of their top-left corner (Y 10 m).
std::string fileCorvina(const std::vector<std::vector<std::pair<int, double>>>& istanti)
{
    std::string t = kIntestazioneTraiettorie;
    for (std::size_t k = 0; k < istanti.size(); ++k)
        for (const auto& [id, x] : istanti[k]) {
            const std::string X = std::to_string(static_cast<int>(x)),
                              X2 = std::to_string(static_cast<int>(x) + 2);
            t += std::to_string(k) + "\t" + std::to_string(id) + "\t36\t" + X + "\t11\t2\t1\t0\t" + X2 +
                 "\t11\t" + X2 + "\t10\t" + X + "\t10\t1000\r\n";
        }
    return t;
}

TEST(Zone, FlowTotalIsTheMeanPerFileRoundedHalfToEven)
{
    Cartella dir;
    scriviTabelle(dir, 10, 10, [](core::MembroAree, int, int) { return std::string("0,0"); });
    // A zone over x 20..30 m, y 0..50 m (s = 2, a = 5); a vehicle on it at x = 20, one away at x = 40.
    const auto conVeicoli = [](int n) {
        std::vector<std::pair<int, double>> istante;
        for (int i = 0; i < n; ++i)
            istante.push_back({i + 1, 20});
        istante.push_back({99, 40});
        return std::vector<std::vector<std::pair<int, double>>>{istante, istante};
    };
    struct Caso {
        int primo, secondo;
        const char* flusso;
    };
    for (const Caso& c : {Caso{1, 2, "2"}, Caso{1, 4, "2"}, Caso{2, 5, "4"}, Caso{0, 1, "0"}}) {
        SCOPED_TRACE(std::to_string(c.primo) + " and " + std::to_string(c.secondo));
        core::ZoneDaAnalizzare dati;
        dati.zone = {{"z", 40, 0, 20, 100}};
        dati.griglia = griglia(5.0, 2.0, 0.5);
        dati.CartellaGriglie = dir.percorso;
        dati.AnalizzaFlussi = true;
        dati.file = {dir.scrivi("a.txt", fileCorvina(conVeicoli(c.primo))),
                     dir.scrivi("b.txt", fileCorvina(conVeicoli(c.secondo)))};
        std::vector<core::RigaZone> righe;
        std::vector<std::size_t> avanzamento;
        core::OsservatoreZone osservatore;
        osservatore.fileContato = [&](std::size_t n) { avanzamento.push_back(n); };
        core::AnalizzaZone(dati, righe, virgola(), core::silentFeedback(), osservatore);
        ASSERT_EQ(righe.size(), 4u);
        EXPECT_EQ(righe[3][14], c.flusso);
        // Every counted vehicle is seen at both instants: 2 × dT each.
        EXPECT_EQ(righe[3][15], c.primo + c.secondo ? "1" : "0");
        EXPECT_EQ(avanzamento, (std::vector<std::size_t>{1, 2}));
    }
}

TEST(Zone, FlowsLeaveOutEntriesThatAreNoTrajectoryFiles)
{
    Cartella dir;
    scriviTabelle(dir, 10, 10, [](core::MembroAree, int, int) { return std::string("0,0"); });
    const std::vector<std::vector<std::pair<int, double>>> istanti(2, {{1, 20}, {2, 20}, {3, 20}, {99, 40}});
    core::ZoneDaAnalizzare dati;
    dati.zone = {{"z", 40, 0, 20, 100}};
    dati.griglia = griglia(5.0, 2.0, 0.5);
    dati.CartellaGriglie = dir.percorso;
    dati.AnalizzaFlussi = true;
    // A run's report saved beside the trajectories of the folder, and a sub-folder named like one.
    std::filesystem::create_directories(dir.percorso / "x.txt");
    dati.file = {dir.scrivi("a.txt", fileCorvina(istanti)),
                 dir.scrivi("Valori medi 3 L.0.txt", "Energia impatto\tMin\r\n\r\nCollisioni:\t0\r\n"),
                 dir.percorso / "x.txt", dir.scrivi("b.txt", fileCorvina(istanti))};
    std::vector<core::RigaZone> righe;
    const auto note = core::AnalizzaZone(dati, righe, virgola(), core::silentFeedback(), {});
    ASSERT_EQ(righe.size(), 4u);
    EXPECT_EQ(righe[3][14], "3"); // the mean over the two trajectory files
    EXPECT_EQ(note, (std::vector<std::string>{
                        "File non analizzato, non e' un file di traiettorie:\tValori medi 3 L.0.txt",
                        "File non analizzato, non e' un file di traiettorie:\tx.txt"}));
}

/// A comma-separated trajectory file: 15 header lines, then at times 0 and 0,5 the vehicles given
/// by the X of their rear (5 m long, heading along +X at Y 50 m, Y upward).
std::string fileSsam(const std::vector<std::pair<int, double>>& veicoli)
{
    std::string t;
    for (int k = 1; k <= 15; ++k)
        t += "intestazione " + std::to_string(k) + "\r\n";
    for (const char* tempo : {"0", "0.5"}) {
        t += std::string(tempo) + "\r\n";
        for (const auto& [id, x] : veicoli)
            t += std::string(tempo) + "," + std::to_string(id) + ",0,1," + std::to_string(x + 5) + ",50," +
                 std::to_string(x) + ",50,5,2,36,0\r\n";
    }
    return t;
}

TEST(Zone, CommaSeparatedFilesAreCountedInTheFrameOfTheirCombinedRun)
{
    Cartella dir;
    scriviTabelle(dir, 40, 40, [](core::MembroAree, int, int) { return std::string("0,0"); });
    // Alone, each file would start at 10 m; together the second lies 100 m right of the first.
    core::ZoneDaAnalizzare dati;
    dati.zone = {{"destra", 210, 0, 60, 100}}; // 105..135 m at s = 2
    dati.griglia = griglia(5.0, 2.0, 0.5);
    dati.CartellaGriglie = dir.percorso;
    dati.AnalizzaFlussi = true;
    dati.TipoFileinput = core::FormatoTraiettorie::Ssam;
    dati.file = {dir.scrivi("a.csv", fileSsam({{1, 100}})),
                 dir.scrivi("b.csv", fileSsam({{7, 200}, {8, 202}}))};
    std::vector<core::RigaZone> righe;
    core::AnalizzaZone(dati, righe, virgola());
    EXPECT_EQ(righe[3][14], "1"); // the two vehicles of the second file over two files
    EXPECT_EQ(righe[3][15], "1");
}

TEST(Zone, AnalysisFillsTheGridAndTheTwoTexts)
{
    Cartella dir;
    // Each table's cells: 1,5 everywhere but the injured, 0,1 (0,1 + 0,1 + 0,1 is 0,30000000000000004).
    scriviTabelle(dir, 6, 6, [](core::MembroAree m, int, int) {
        return std::string(m == core::MembroAree::Feriti ? "0,1" : "1,5");
    });
    core::ZoneDaAnalizzare dati;
    // Snapped zones at s = 2, a = 5: three cells in a row; one reaching left of the grid; one empty.
    dati.zone = {{"Nord", 10, 20, 30, 10}, {"Ovest", -10, 0, 20, 10}, {"Vuota", 0, 0, 0, 10}};
    dati.griglia = griglia(5.0, 2.0);
    dati.CartellaGriglie = dir.percorso;
    std::vector<core::RigaZone> righe;
    const std::vector<std::string> note = core::AnalizzaZone(dati, righe, virgola());
    ASSERT_EQ(righe.size(), 6u);
    EXPECT_EQ(righe[0][8], "Vector speed difference");
    EXPECT_EQ(righe[2][14], "[v]");
    EXPECT_EQ(righe[3], (core::RigaZone{"Nord", "5", "10", "15", "5", "4,5", "1,5", "1,5", "4,5", "1,5",
                                        "4,5", "0,3", "4,8", "4,5", "0", "0"}));
    EXPECT_EQ(righe[4][1], "-5");
    EXPECT_EQ(righe[4][5], "1,5");
    EXPECT_EQ(righe[5][5], "0");
    ASSERT_EQ(note.size(), 1u);
    EXPECT_NE(note[0].find("'Ovest'"), std::string::npos);

    // "Save table" writes every row; "Export" the headers and the zone rows.
    const std::vector<std::string> salva = core::righeSalvaTabellaZone(righe);
    ASSERT_EQ(salva.size(), 6u);
    EXPECT_EQ(salva[3], "Nord\t5\t10\t15\t5\t4,5\t1,5\t1,5\t4,5\t1,5\t4,5\t0,3\t4,8\t4,5\t0\t0");
    const std::vector<std::string> esporta = core::righeEsportaZone(righe);
    ASSERT_EQ(esporta.size(), 4u);
    EXPECT_EQ(esporta[0],
              "Zone_Name\tZone_X\tZone_Y\tZone_Width\tZone_Height\tEnergy_Total\tEnergy_Average\t"
              "Energy_Max\tdV_Total\tdV_Average\tDead_Seatbelts\tInjured_Seatbelts\tDead_Injured\t"
              "Collision\tFlow_Total\tTravel_Time");
    EXPECT_EQ(esporta[1], salva[3]);

    // No zones: the label rows, and an export of the header only; a grid never analysed saves its one
    // empty row.
    dati.zone.clear();
    core::AnalizzaZone(dati, righe, virgola());
    EXPECT_EQ(righe.size(), 3u);
    EXPECT_EQ(core::righeEsportaZone(righe).size(), 1u);
    EXPECT_EQ(core::righeSalvaTabellaZone({core::RigaZone{}}),
              (std::vector<std::string>{std::string(15, '\t')}));

    // "Flow Sum" without files: the grid columns stay, then a clear error.
    dati.zone = {{"Nord", 10, 20, 30, 10}};
    dati.AnalizzaFlussi = true;
    EXPECT_THROW(core::AnalizzaZone(dati, righe, virgola()), core::Error);
    EXPECT_EQ(righe[3][5], "4,5");
    EXPECT_EQ(righe[3][14], "0");
}

} // namespace
