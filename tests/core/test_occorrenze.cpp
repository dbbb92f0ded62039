/*
 * Tests the tables that list each distinct rounded value with its number of occurrences. The first
 * tests call the rounding and counting functions directly and compare the count with a slow
 * reference. The later ones fill a model, run the analysis on it or the whole single dataset run,
 * and read back the text files written under a test folder. Rounding comes before counting, so
 * values that fall on the same multiple share a line.
 */
#include "core/analysis/occorrenze.h"

#include "core/analysis/esecuzioni.h"
#include "core/geometry/geometria.h"
#include "core/support/error.h"
#include "scenari.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "supporto/cartella.h"

namespace fs = std::filesystem;

namespace {

/// The count as the table's definition states it: in list order, each value not seen yet is
/// appended with the number of list elements equal to it; the distinct values are then sorted
/// ascending. Quadratic, and obviously right.
core::TabellaOccorrenze contaDiretto(const std::vector<float>& valori)
{
    core::TabellaOccorrenze t;
    for (const float x : valori) {
        bool presente = false;
        // The table stores doubles, and widening a float is exact, so this comparison finds the
        // same ties as comparing the floats.
        for (const double v : t.ValoriOccorrenze)
            presente = presente || v == static_cast<double>(x);
        if (presente)
            continue;
        std::int64_t n = 0;
        // Counts over the whole list, not just the rest of it; later copies of x are then skipped
        // by the check above.
        for (const float y : valori)
            n += y == x ? 1 : 0;
        t.ValoriOccorrenze.push_back(static_cast<double>(x));
        t.ConteggiOccorrenze.push_back(n);
    }
    // Selection of the smallest each time: slow and plain, the counts follow their values.
    for (std::size_t i = 0; i < t.ValoriOccorrenze.size(); ++i)
        for (std::size_t j = i + 1; j < t.ValoriOccorrenze.size(); ++j)
            if (t.ValoriOccorrenze[j] < t.ValoriOccorrenze[i]) {
                std::swap(t.ValoriOccorrenze[i], t.ValoriOccorrenze[j]);
                // The two lists are paired by index, so every swap of values needs the same swap
                // of counts.
                std::swap(t.ConteggiOccorrenze[i], t.ConteggiOccorrenze[j]);
            }
    return t;
}

TEST(Occorrenze, RoundingHalvesToEvenInSinglePrecision)
{
    // Each value is divided by the unit, rounded with halves to even, and multiplied back: 1500 is
    // 1.5 units and gives 2000, while 2500 is 2.5 units and gives 2000 too. The sign does not
    // matter: -1500 gives -2000.
    struct Caso {
        const char* nome;
        double unita;
        std::vector<float> valori, attesi;
    } casi[] = {
        {"thousands", 1000, {1499, 1500, 2500, 2501, 3500, -1500}, {1000, 2000, 2000, 3000, 4000, -2000}},
        {"units", 1, {0.5f, 1.5f, 2.5f, 2.4999f, 3.7f}, {0, 2, 2, 2, 4}},
        {"tens", 10, {15, 25, 24.9f, 35}, {20, 20, 20, 40}},
        // Stored back in single precision: the nearest float to 123456789 is 123456792.
        {"single precision", 1, {123456789.0f}, {123456792.0f}},
        {"ten thousands", 10000, {15000, 25000, 4999}, {20000, 20000, 0}},
    };
    for (auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        core::arrotondaOccorrenze(caso.valori, caso.unita);
        EXPECT_EQ(caso.valori, caso.attesi);
    }
}

TEST(Occorrenze, FastCountEqualsTheDirectCountOnListsWithManyTies)
{
    // The fixed seed gives the same generator sequence on each run, so a failing round can be
    // repeated.
    std::mt19937 rng(20191020);
    for (int giro = 0; giro < 40; ++giro) {
        SCOPED_TRACE(giro);
        // Short lists and long ones (which are sorted another way), few distinct values or many.
        const bool lunga = giro % 4 >= 2;
        // A short list may have no elements at all, which covers the empty table as well.
        const int n = std::uniform_int_distribution<int>(lunga ? 4096 : 0, lunga ? 9000 : 1500)(rng);
        // Rounds 7, 15, 23 and so on draw as many pool values as list elements. They are also long
        // and, being odd, not rounded, so they have the fewest ties.
        const int distinti = giro % 8 == 7 ? n : std::uniform_int_distribution<int>(1, 40)(rng);
        std::vector<float> pool;
        for (int k = 0; k < distinti; ++k)
            pool.push_back(std::uniform_real_distribution<float>(-5e5f, 5e6f)(rng));
        pool.push_back(0.0f);
        pool.push_back(-0.0f); // equal to +0: one value
        std::vector<float> valori;
        for (int i = 0; i < n; ++i)
            valori.push_back(pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(rng)]);
        if (giro % 2 == 0)
            core::arrotondaOccorrenze(valori, 1000.0);
        const core::TabellaOccorrenze veloce = core::contaOccorrenze(valori);
        const core::TabellaOccorrenze diretto = contaDiretto(valori);
        // Both zeros compare equal, so the check holds whichever of them a count keeps as its
        // value.
        ASSERT_EQ(veloce.ValoriOccorrenze, diretto.ValoriOccorrenze);
        ASSERT_EQ(veloce.ConteggiOccorrenze, diretto.ConteggiOccorrenze);
        // Every element must be counted exactly once, so the counts add up to the list length.
        std::int64_t totale = 0;
        for (const auto c : veloce.ConteggiOccorrenze)
            totale += c;
        ASSERT_EQ(totale, n);
    }
}

TEST(Occorrenze, OneRepeatedValueGivesOneLine)
{
    // 70000 is more than a 16-bit count can hold; it would wrap to 4464.
    const core::TabellaOccorrenze t = core::contaOccorrenze(std::vector<float>(70000, 2000.0f));
    ASSERT_EQ(t.ValoriOccorrenze.size(), 1u);
    EXPECT_EQ(t.ValoriOccorrenze[0], 2000.0);
    EXPECT_EQ(t.ConteggiOccorrenze[0], 70000);
}

// A model ready for the analysis: decimal comma, occurrences switched on, and a folder for the
// output. TempoDistrazione is kept as text and appears in the names of the table files, which is
// why the tests look for "2,5" in them.
struct ModelloOccorrenze : core::Modello {
    explicit ModelloOccorrenze(const fs::path& cartella)
    {
        formato.setDecimalSeparator(',');
        dataset.CartellaDelFile = cartella.string();
        impostazioni.ValutaOccorrenze = true;
        impostazioni.TempoDistrazione = "2,5";
        impostazioni.LimiteEnergiaMinima = "0";
    }
};

TEST(Occorrenze, FourTablesWithNamesLayoutAndConsoleLines)
{
    Cartella c;
    ModelloOccorrenze m(c.percorso);
    auto& a = m.risultati.acc;
    // Each table joins the three directions.
    a.EnergFR = {1499, 2501};
    // With the unit of 1000 in force here, 1499 goes down to 1000, 1500 and 2500 both reach 2000,
    // and 2501 goes up to 3000. The 2000 line therefore counts values from two different lists.
    a.EnergSX = {1500};
    a.EnergDX = {2500};
    // 0.5 gives 0, 1.2 gives 1, and both 1.5 and 2.5 give 2.
    a.DistrFR = {0.5f}; // whole seconds whatever the unit
    a.DistrDX = {1.5f, 2.5f, 1.2f};
    a.GravSX = {999.5f, 600, 1400.25f, 49999};
    // Rounded to whole numbers as well: 8.5 is a tie and goes to the even 8.
    a.DiffVettVelocTot = {9.31f, 54.0f, 8.5f};
    // One line is already there, so the run must append: this line, a blank one and four table
    // lines make the six checked below.
    m.risultati.console = {"report"};
    const fs::path tabelle = c.percorso / "Tabelle"; // not there yet: created
    core::AnalizzaOccorrenze(m.risultati, m.formato, m.impostazioni, tabelle, core::silentFeedback());

    EXPECT_EQ(leggi(tabelle / "Occorrenze - Energia 2,5 L.0.txt"),
              "Energia\tOccorrenze\r\n1000\t1\r\n2000\t2\r\n3000\t1\r\n");
    EXPECT_EQ(leggi(tabelle / "Occorrenze - Distrazione 2,5 L.0.txt"),
              "Distrazione\tOccorrenze\r\n0\t1\r\n1\t1\r\n2\t2\r\n");
    EXPECT_EQ(leggi(tabelle / "Occorrenze - Gravita 2,5 L.0.txt"),
              "Gravita\tOccorrenze\r\n1000\t3\r\n50000\t1\r\n");
    EXPECT_EQ(leggi(tabelle / "Occorrenze - DifferenzaVettoriVelocita 2,5 L.0.txt"),
              "DifferenzaVettoriVelocita\tOccorrenze\r\n8\t1\r\n9\t1\r\n54\t1\r\n");
    // The direction lists keep their values; the speed-vector differences are rounded in place.
    EXPECT_EQ(a.EnergFR, (std::vector<float>{1499, 2501}));
    EXPECT_EQ(a.GravSX, (std::vector<float>{999.5f, 600, 1400.25f, 49999}));
    EXPECT_EQ(a.DiffVettVelocTot, (std::vector<float>{9, 54, 8}));

    const auto& console = m.risultati.console;
    ASSERT_EQ(console.size(), 6u);
    EXPECT_EQ(console[1], "");
    const char* nomi[] = {"Energia", "Distrazione", "Gravita", "DifferenzaVettoriVelocita"};
    for (int i = 0; i < 4; ++i) {
        const std::string prefisso = std::string("Occorrenze ") + nomi[i] + ":\t";
        EXPECT_EQ(console[2 + i].substr(0, prefisso.size()), prefisso);
        // The elapsed time varies from run to run, so only the width of its eight characters is
        // checked.
        EXPECT_EQ(console[2 + i].size(), prefisso.size() + 8) << console[2 + i]; // hh:mm:ss
    }
}

TEST(Occorrenze, NoCollisionsGiveHeaderOnlyTables)
{
    Cartella c;
    ModelloOccorrenze m(c.percorso);
    core::AnalizzaOccorrenze(m.risultati, m.formato, m.impostazioni, c.percorso, core::silentFeedback());
    for (const char* nome : {"Energia", "Distrazione", "Gravita", "DifferenzaVettoriVelocita"})
        EXPECT_EQ(leggi(c.percorso / (std::string("Occorrenze - ") + nome + " 2,5 L.0.txt")),
                  std::string(nome) + "\tOccorrenze\r\n");
}

// ----- through the single dataset run, with obstacle collisions only -----

constexpr double kDt = 0.5;

using prova::ostacolo;

// Adds one vehicle to the instant opened last, so nuovoIstante has to be called first. The key
// must be a number, since std::stoi throws otherwise. The point (x, y) is the first corner, not
// the centre, and the other three are worked out from it for a 4 x 2 m body at angle 0. The
// extremes are updated last, once the corners are in place.
void aggiungi(core::Traiettorie& tr, const char* chiave, int k, double x, double y, double velocita)
{
    core::Veicolo& v = tr.aggiungi(chiave);
    v.identificativo = std::stoi(chiave);
    v.istante = k * kDt;
    v.Velocita = velocita;
    v.Peso = 1000.0;
    v.VeicoloDisegno_Lunghezza = 4.0;
    v.VeicoloDisegno_Larghezza = 2.0;
    const core::TPointF c0{static_cast<float>(x), static_cast<float>(y)};
    const auto s = core::ValutaSpigoliDelVeicolo(c0, 0.0, 4.0, 2.0);
    v.VeicoloDisegno_Vettore_Spigoli = {c0, s.AltoDestro, s.BassoDestro, s.BassoSinistro};
    core::aggiornaEstremi(v);
}

TEST(Occorrenze, SingleRunRoundsObstacleSpeedDifferencesIntoItsNewTabelleFolder)
{
    Cartella c;
    ModelloOccorrenze m(c.percorso);
    m.impostazioni.TempoDistrazione = "3";
    m.dataset.NomeDelFile = "strada";
    m.dataset.Lista_File = {"strada.txt"};
    // A car at 36 km/h along a guard-rail 1 m to its left: every veer to the left grazes it at
    // 10 m/s × sin 15°, a speed difference of 9,3 km/h, never a whole number.
    for (int k = 0; k < 12; ++k) {
        m.dataset.traiettorie.nuovoIstante(kDt);
        // 36 km/h is 10 m/s, which over 0.5 s is 5 m per instant; positions and speed have to
        // agree.
        aggiungi(m.dataset.traiettorie, "2", k, 5.0 * k, 30.0, 36.0);
    }
    m.rete.Ostacoli.push_back(ostacolo("elastico", 0.0, 26.9, 200.0, 27.1));
    m.dataset.AreaLavoroX = 70.0; // as a load leaves it: the corners' extremes and the margins
    m.dataset.AreaLavoroY = 52.0;

    core::OspiteEsecuzione ospite;
    core::AnalisiSingola(m, ospite, core::silentFeedback());

    const fs::path tabelle = c.percorso / "Tabelle";
    ASSERT_EQ(m.risultati.acc.CollElastici, 4);
    // 10 m/s × sin 15° is about 2.59 m/s, or 9.3 km/h, so all four grazes round to 9 and share one
    // line.
    EXPECT_EQ(leggi(tabelle / "Occorrenze - DifferenzaVettoriVelocita 3 L.0.txt"),
              "DifferenzaVettoriVelocita\tOccorrenze\r\n9\t4\r\n");
    // No vehicle collision: the other tables hold their header only.
    EXPECT_EQ(leggi(tabelle / "Occorrenze - Energia 3 L.0.txt"), "Energia\tOccorrenze\r\n");
}

TEST(Occorrenze, UnsafeNameTextsAndBadUnitStopBeforeWriting)
{
    Cartella c;
    ModelloOccorrenze m(c.percorso);
    // This text goes into the file names, where a path separator would lead out of the folder, so
    // it is refused.
    m.impostazioni.TempoDistrazione = "../3";
    EXPECT_THROW(core::AnalizzaOccorrenze(m.risultati, m.formato, m.impostazioni, c.percorso / "T",
                                          core::silentFeedback()),
                 core::Error);
    // A valid text again, so that the second throw can only come from the unit.
    m.impostazioni.TempoDistrazione = "3";
    m.impostazioni.ArrotondaOccorrenze = "mille";
    EXPECT_THROW(core::AnalizzaOccorrenze(m.risultati, m.formato, m.impostazioni, c.percorso / "T",
                                          core::silentFeedback()),
                 core::Error);
    // Checked after both calls: neither may create the folder before its texts have been accepted.
    EXPECT_FALSE(fs::exists(c.percorso / "T"));
}

} // namespace
