// The fast analysis engine against the reference scan: same console, table rows, dots and
// accumulators on randomised and real scenes, and the pieces the equivalence rests on.

#include "core/analysis/analisi.h"
#include "core/analysis/motore.h"
#include "core/geometry/geometria.h"
#include "core/geometry/impronta.h"
#include "core/geometry/indice.h"
#include "core/geometry/proiezione.h"
#include "core/io/caricacorvina.h"
#include "core/io/caricaostacoli.h"
#include "core/model/modello.h"
#include "scenari.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using core::TPointF;
using prova::aggiungiVeicolo;
using prova::costruisci;
using prova::FermaAlProgresso;
using prova::Punto;
using prova::Scenario;

// ---------------------------------------------------------------------------------------------
// Running both engines (the scenes are in scenari.h)

class OspiteRegistro : public core::OspiteAnalisi {
public:
    void puntoCollisione(const core::Modello&, TPointF c, double e, core::Direzione d) override
    {
        punti.push_back({c, e, d});
    }
    std::vector<Punto> punti;
};

/// What a run shows: console without the elapsed-time line, table, dots and accumulators.
struct Risultato {
    std::vector<std::string> console;
    std::vector<core::RigaTabella> tabella;
    std::vector<Punto> punti;
    core::Accumulatori acc;
};

std::vector<std::string> senzaTempo(const std::vector<std::string>& console)
{
    std::vector<std::string> out;
    for (const auto& r : console)
        if (r.rfind("Tempo impiegato", 0) != 0)
            out.push_back(r);
    return out;
}

struct ModelloProva : core::Modello {
    explicit ModelloProva(core::Motore m)
    {
        formato.setDecimalSeparator(',');
        dataset.NomeDelFile = "prova";
        dataset.Lista_File = {"prova.txt"};
        impostazioni.NonMostrareLaTabella = false;
        parametri.motore = m;
    }
};

Risultato risultato(const core::Modello& m, const OspiteRegistro& ospite)
{
    return {senzaTempo(m.risultati.console), m.risultati.tabella, ospite.punti, m.risultati.acc};
}

void expectUguali(const Risultato& rif, const Risultato& veloce)
{
    EXPECT_EQ(rif.console, veloce.console);
    ASSERT_EQ(rif.tabella.size(), veloce.tabella.size());
    for (std::size_t r = 0; r < rif.tabella.size(); ++r)
        ASSERT_EQ(rif.tabella[r], veloce.tabella[r]) << "row " << r;
    EXPECT_TRUE(rif.punti == veloce.punti) << rif.punti.size() << " dots against " << veloce.punti.size();
    const auto& a = rif.acc;
    const auto& b = veloce.acc;
    EXPECT_EQ(a.Coppie, b.Coppie);
    EXPECT_EQ(a.CollElastici, b.CollElastici);
    EXPECT_EQ(a.CollRigidi, b.CollRigidi);
    EXPECT_EQ(a.EnergFR, b.EnergFR);
    EXPECT_EQ(a.EnergSX, b.EnergSX);
    EXPECT_EQ(a.EnergDX, b.EnergDX);
    EXPECT_EQ(a.DiffVettVelocTot, b.DiffVettVelocTot);
    EXPECT_EQ(a.EnergElastici, b.EnergElastici);
    EXPECT_EQ(a.DistrRigidi, b.DistrRigidi);
}

// ---------------------------------------------------------------------------------------------
// Equivalence on randomised scenes

const Scenario kScenari[] = {
    // name                    seed vehicles instants side origin lattice presence jumps obstacles copies
    {"dense random traffic", 11, 45, 24, 60.0, 0.0, false, 0.9, false, 0, false},
    {"dense traffic, obstacles", 12, 40, 24, 60.0, 0.0, false, 0.9, false, 12, false},
    {"touching boxes, collinear edges", 13, 45, 24, 40.0, 0.0, true, 0.95, false, 10, false},
    {"on top of each other", 14, 30, 20, 25.0, 0.0, true, 1.0, false, 6, true},
    {"appearing and disappearing", 15, 50, 30, 60.0, 0.0, false, 0.6, false, 8, false},
    {"time jumps", 16, 40, 30, 60.0, 0.0, false, 0.85, true, 8, true},
    {"short steps", 17, 35, 50, 50.0, 0.0, true, 0.9, false, 6, false, 0.1},
    {"below the working area", 18, 35, 24, 50.0, -80.0, false, 0.9, false, 8, false},
    {"beyond a million metres", 19, 30, 24, 50.0, 999980.0, true, 0.9, false, 6, false},
};

TEST(MotoreVeloce, SameResultsAsTheReferenceOnRandomScenes)
{
    for (const Scenario& sc : kScenari) {
        SCOPED_TRACE(sc.nome);
        Risultato r[2];
        for (const core::Motore motore : {core::Motore::Riferimento, core::Motore::Veloce}) {
            ModelloProva m(motore);
            costruisci(sc, m);
            OspiteRegistro ospite;
            core::EseguiAnalisi(m, 0, ospite, core::silentFeedback());
            r[motore == core::Motore::Veloce] = risultato(m, ospite);
        }
        ASSERT_FALSE(r[0].tabella.empty()) << "a scene without collisions proves nothing";
        expectUguali(r[0], r[1]);
    }
}

TEST(MotoreVeloce, SameResultsWithAThresholdAndAHiddenTable)
{
    const Scenario& sc = kScenari[1];
    Risultato r[2];
    for (const core::Motore motore : {core::Motore::Riferimento, core::Motore::Veloce}) {
        ModelloProva m(motore);
        m.impostazioni.NonMostrareLaTabella = true;
        m.parametri.LimiteEnergiaMinima = 20000.0;
        costruisci(sc, m);
        OspiteRegistro ospite;
        core::EseguiAnalisi(m, 0, ospite, core::silentFeedback());
        r[motore == core::Motore::Veloce] = risultato(m, ospite);
    }
    EXPECT_TRUE(r[1].tabella.empty());
    ASSERT_FALSE(r[0].punti.empty());
    expectUguali(r[0], r[1]);
}

TEST(MotoreVeloce, CombinedRunOfTwoDatasets)
{
    Risultato r[2];
    for (const core::Motore motore : {core::Motore::Riferimento, core::Motore::Veloce}) {
        ModelloProva m(motore);
        m.AnalisiMultipla = true;
        m.dataset.Lista_File = {"a.txt", "b.txt"};
        OspiteRegistro ospite;
        std::vector<core::RigaTabella> tabelle;
        for (int i = 0; i < 2; ++i) {
            costruisci(kScenari[i == 0 ? 2 : 4], m);
            core::EseguiAnalisi(m, i, ospite, core::silentFeedback());
            tabelle.insert(tabelle.end(), m.risultati.tabella.begin(), m.risultati.tabella.end());
        }
        r[motore == core::Motore::Veloce] = risultato(m, ospite);
        r[motore == core::Motore::Veloce].tabella = tabelle;
    }
    expectUguali(r[0], r[1]);
}

TEST(MotoreVeloce, StopsWhereTheReferenceStops)
{
    // Stopped at the progress of instant 12 (the check that follows it ends the scan), and
    // stopped before the scan starts (a negative step of the run ticks the stop box, and the
    // scan ends after its first examined entry).
    for (const bool indietro : {false, true}) {
        SCOPED_TRACE(indietro ? "negative time step" : "stopped at instant 12");
        Risultato r[2];
        for (const core::Motore motore : {core::Motore::Riferimento, core::Motore::Veloce}) {
            ModelloProva m(motore);
            Scenario sc = kScenari[0];
            sc.istanti = 60;
            costruisci(sc, m);
            if (indietro) { // the two middle instants run backwards by one step
                const std::size_t meta = m.dataset.traiettorie.size() / 2;
                for (auto& v : m.dataset.traiettorie.istante(meta))
                    v.istante = (static_cast<double>(meta) - 2.0) * sc.dt;
            }
            OspiteRegistro ospite;
            FermaAlProgresso feedback(indietro ? 1000 : 12);
            core::EseguiAnalisi(m, 0, ospite, feedback);
            r[motore == core::Motore::Veloce] = risultato(m, ospite);
        }
        EXPECT_NE(r[0].acc.Coppie, 0);
        expectUguali(r[0], r[1]);
    }
}

/// Ticks "Stop analysis" when the n-th dot is drawn: the scan must end right after that entry.
class OspiteCheFerma : public OspiteRegistro {
public:
    OspiteCheFerma(core::Modello& m, std::size_t n) : m_(m), n_(n) {}
    void puntoCollisione(const core::Modello& m, TPointF c, double e, core::Direzione d) override
    {
        OspiteRegistro::puntoCollisione(m, c, e, d);
        if (punti.size() == n_)
            m_.fermaAnalisi = true;
    }

private:
    core::Modello& m_;
    std::size_t n_;
};

TEST(MotoreVeloce, StopsAfterTheEntryDuringWhichTheStopCame)
{
    Risultato r[2];
    for (const core::Motore motore : {core::Motore::Riferimento, core::Motore::Veloce}) {
        ModelloProva m(motore);
        Scenario sc = kScenari[1];
        sc.istanti = 60;
        costruisci(sc, m);
        OspiteCheFerma ospite(m, 40);
        core::EseguiAnalisi(m, 0, ospite, core::silentFeedback());
        r[motore == core::Motore::Veloce] = risultato(m, ospite);
    }
    EXPECT_GE(r[0].punti.size(), 40u);
    EXPECT_LT(r[0].punti.size(), 50u);
    expectUguali(r[0], r[1]);
}

TEST(MotoreVeloce, FootprintBoxFromTheStartingValuesReachesANeighbourOneStepAway)
{
    // Below the working area the box of a footprint keeps its largest X (or Y) at -1, so a
    // vehicle one float step ahead of the footprint is not rejected by the boxes, and the
    // segment tolerance then takes the touch. Both engines must find it.
    for (const double angolo : {0.0, 90.0}) {
        SCOPED_TRACE(angolo);
        const bool lungoX = angolo == 0.0;
        const double L = 2.0, W = 1.8, dt = 0.5;
        core::Traiettorie base;
        for (int k = 0; k < 12; ++k) {
            base.nuovoIstante(dt);
            const float avanti = static_cast<float>(-70.0 + 5.0 * k);
            const TPointF c0 = lungoX ? TPointF{avanti, -48.0f} : TPointF{-48.0f, avanti};
            aggiungiVeicolo(base, "1", 1, k * dt, c0, angolo, 36.0, L, W);
        }
        // Where the straight-on footprint of vehicle 1, examined at T = 2, is at its first step.
        core::PianoProiezione piano;
        ASSERT_TRUE(core::pianificaProiezione(base[2][0], base[1][0], 2, 12, 15.0, 3.0, piano));
        core::Impronta f{};
        core::costruisciImpronta(base[1][0], core::FR, piano.distanza(piano.tempo(2)), piano.rotte[core::FR],
                                 f);
        const float fronte = lungoX ? f[1].X : f[1].Y;
        const float oltre = std::nextafter(fronte, std::numeric_limits<float>::infinity());
        Risultato r[2];
        for (const core::Motore motore : {core::Motore::Riferimento, core::Motore::Veloce}) {
            ModelloProva m(motore);
            for (int k = 0; k < 12; ++k) {
                m.dataset.traiettorie.nuovoIstante(dt);
                const core::Veicolo& v = base[static_cast<std::size_t>(k)][0];
                aggiungiVeicolo(m.dataset.traiettorie, "1", 1, v.istante, v.VeicoloDisegno_Vettore_Spigoli[0],
                                angolo, 36.0, L, W);
                // Vehicle 2 stands with its rear edge one float step past that footprint's front edge.
                const TPointF c0 = lungoX ? TPointF{oltre, -48.0f} : TPointF{-48.0f, oltre};
                aggiungiVeicolo(m.dataset.traiettorie, "2", 2, v.istante, c0, angolo, 0.0, 4.0, W);
            }
            OspiteRegistro ospite;
            core::EseguiAnalisi(m, 0, ospite, core::silentFeedback());
            r[motore == core::Motore::Veloce] = risultato(m, ospite);
        }
        ASSERT_FALSE(r[0].tabella.empty());
        EXPECT_EQ(r[0].tabella[0][5], "2");
        EXPECT_EQ(r[0].tabella[0][4], "1");
        expectUguali(r[0], r[1]);
    }
}

/// Both engines on vehicle 1 driving along the X axis at 36 km/h (16 instants of 0.5 s), with
/// whatever `altri(tr, k, t)` adds after it at instant k (time t); [0] the reference's results.
template <class Altri>
std::array<Risultato, 2> conIlVeicolo1(Altri&& altri)
{
    const double dt = 0.5;
    std::array<Risultato, 2> r;
    for (const core::Motore motore : {core::Motore::Riferimento, core::Motore::Veloce}) {
        ModelloProva m(motore);
        auto& tr = m.dataset.traiettorie;
        for (int k = 0; k < 16; ++k) {
            tr.nuovoIstante(dt);
            aggiungiVeicolo(tr, "1", 1, k * dt, TPointF{static_cast<float>(5.0 * k), 0.0f}, 0.0, 36.0, 4.0, 1.8);
            altri(tr, k, k * dt);
        }
        OspiteRegistro ospite;
        core::EseguiAnalisi(m, 0, ospite, core::silentFeedback());
        r[motore == core::Motore::Veloce] = risultato(m, ospite);
    }
    return r;
}

TEST(MotoreVeloce, OfTwoVehiclesMetAtOneStepTheFirstInTheInstantsListWins)
{
    // Two vehicles stand on one spot ahead of vehicle 1; the one listed first at an instant
    // joins the scene later than the other, so by order of appearance it comes second. The
    // hit must go to the first in the list of the instant of the step.
    const auto r = conIlVeicolo1([](core::Traiettorie& tr, int k, double t) {
        if (k >= 9)
            aggiungiVeicolo(tr, "2", 2, t, TPointF{55.0f, 0.0f}, 0.0, 0.0, 4.0, 1.8);
        aggiungiVeicolo(tr, "3", 3, t, TPointF{55.0f, 0.0f}, 0.0, 0.0, 4.0, 1.8);
    });
    ASSERT_FALSE(r[0].tabella.empty());
    bool primo = false;
    for (const auto& riga : r[0].tabella) {
        EXPECT_NE(riga[5], "3") << "vehicle 3 comes after vehicle 2 in the list once 2 is there";
        primo = primo || riga[5] == "2";
    }
    EXPECT_TRUE(primo);
    expectUguali(r[0], r[1]);
}

TEST(MotoreVeloce, AVehicleListedTwiceAtAnInstantIsMetWhereItsSecondLineIs)
{
    // Vehicle 2 has two lines at every instant, the first far off, the second ahead of
    // vehicle 1: the hit must come from the second line.
    const auto r = conIlVeicolo1([](core::Traiettorie& tr, int, double t) {
        aggiungiVeicolo(tr, "2", 2, t, TPointF{55.0f, 300.0f}, 0.0, 0.0, 4.0, 1.8);
        aggiungiVeicolo(tr, "2", 2, t, TPointF{55.0f, 0.0f}, 0.0, 0.0, 4.0, 1.8);
    });
    ASSERT_FALSE(r[0].tabella.empty());
    EXPECT_EQ(r[0].tabella.front()[5], "2");
    expectUguali(r[0], r[1]);
}

// ---------------------------------------------------------------------------------------------
// The bundled sample

TEST(MotoreVeloce, SameResultsOnTheBundledSample)
{
    namespace fs = std::filesystem;
    const fs::path cartella = fs::path(SONNAMBULO_SAMPLES) / "incrocio";
    Risultato r[2];
    for (const core::Motore motore : {core::Motore::Riferimento, core::Motore::Veloce}) {
        ModelloProva m(motore);
        core::CaricaTraiettorieCorvina(m.dataset, m.formato, cartella / "incrocio.txt");
        core::CaricaOstacoli(m.rete, m.formato, cartella / "incrocio.ost");
        OspiteRegistro ospite;
        core::EseguiAnalisi(m, 0, ospite, core::silentFeedback());
        r[motore == core::Motore::Veloce] = risultato(m, ospite);
    }
    ASSERT_GT(r[0].tabella.size(), 50u);
    EXPECT_GT(r[0].acc.CollRigidi + r[0].acc.CollElastici, 0);
    expectUguali(r[0], r[1]);
}

// ---------------------------------------------------------------------------------------------
// The pieces

TEST(ImprontaCondivisa, VeeredFootprintMatchesTheSingleObservationFootprint)
{
    // The projections hoist the trigonometry out of the steps; the corners must not move by a bit.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int k = 0; k < 20000; ++k) {
        const TPointF c0{static_cast<float>(500.0 + 500.0 * u(rng)),
                         static_cast<float>(500.0 + 500.0 * u(rng))};
        const double angolo = k % 7 == 0 ? 90.0 * (k % 5) - 15.0 : 400.0 * u(rng);
        const double L = 3.0 + 10.0 * std::fabs(u(rng)), W = 1.0 + 2.0 * std::fabs(u(rng));
        core::Veicolo s;
        s.VeicoloDisegno_Vettore_Spigoli[0] = {c0.X - 7.0f, c0.Y + 3.0f};
        s.VeicoloDisegno_Lunghezza = L;
        s.VeicoloDisegno_Larghezza = W;
        const auto rotta = core::rottaDi(angolo);
        const double d = 30.0 * std::fabs(u(rng));
        core::Impronta f{};
        core::costruisciImpronta(s, core::SX, d, rotta, f);
        const auto attese = core::ValutaSpigoliDelVeicolo(f[0], angolo, L, W);
        ASSERT_EQ(f[1], attese.AltoDestro) << k;
        ASSERT_EQ(f[2], attese.BassoDestro) << k;
        ASSERT_EQ(f[3], attese.BassoSinistro) << k;
    }
}

TEST(ImprontaCondivisa, CheapBoxHoldsTheFootprintAtEveryStep)
{
    // The vehicle search asks the grid with these boxes before building any footprint.
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    core::Traiettorie tr;
    for (int k = 0; k < 3; ++k) {
        tr.nuovoIstante(0.1);
        for (int j = 0; j < 400; ++j) {
            const double scala = j % 4 == 0 ? 1.0e6 : 2000.0;
            const TPointF c0{static_cast<float>(scala * (u(rng) - 0.2)),
                             static_cast<float>(scala * (u(rng) - 0.2))};
            aggiungiVeicolo(tr, std::to_string(j), j, k * 0.1 + (j % 3 == 0 ? 0.0 : 0.037 * k), c0,
                            j % 5 == 0 ? 90.0 * (j % 4) : 360.0 * u(rng), 1.0 + 100.0 * u(rng),
                            2.0 + 14.0 * u(rng), 1.0 + 2.0 * u(rng));
        }
    }
    for (std::size_t j = 0; j < tr.conta(2); ++j) {
        const core::Veicolo& e = tr[2][j];
        const core::Veicolo& s = tr[1][j];
        core::PianoProiezione piano;
        ASSERT_TRUE(core::pianificaProiezione(e, s, 2, 40, 15.0, 3.0, piano));
        std::array<core::LimitiImpronta, 3> limiti;
        ASSERT_TRUE(core::limitiDi(piano, piano.ultimo, limiti));
        for (std::int64_t i = piano.primo; i <= piano.ultimo; ++i) {
            const double d = piano.distanza(piano.tempo(i));
            for (const core::Direzione dir : {core::FR, core::SX, core::DX}) {
                core::Impronta f{};
                core::costruisciImpronta(s, dir, d, piano.rotte[dir], f);
                const core::Riquadro r = limiti[dir].riquadro(d, piano.rotte[dir]);
                ASSERT_TRUE(r.minX <= f[5].X && r.minY <= f[5].Y && r.maxX >= f[4].X && r.maxY >= f[4].Y)
                    << "vehicle " << j << " step " << i << " direction " << dir;
            }
        }
    }
}

core::Veicolo veicoloConRiquadro(float x0, float y0, float x1, float y1, int id)
{
    core::Veicolo v;
    v.identificativo = id;
    v.VeicoloDisegno_Spigolo_Min = {x0, y0};
    v.VeicoloDisegno_Spigolo_Max = {x1, y1};
    return v;
}

TEST(IndiceVeicoli, QueriesGiveExactlyTheBoxesTheVehicleTestKeeps)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    auto grezzo = [&](double scala) { return static_cast<float>(std::round(u(rng) * scala * 2.0) / 2.0); };
    std::vector<core::Veicolo> veicoli;
    for (int k = 0; k < 300; ++k) {
        const float x = grezzo(200.0), y = grezzo(200.0);
        veicoli.push_back(veicoloConRiquadro(x, y, x + grezzo(8.0), y + grezzo(8.0), k % 50));
    }
    // Boxes the cells cannot hold: NaN, reversed, unbounded.
    veicoli.push_back(veicoloConRiquadro(nan, 10, 20, 20, 1000));
    veicoli.push_back(veicoloConRiquadro(30, 30, 20, 40, 1001));
    veicoli.push_back(veicoloConRiquadro(-inf, 50, 5, 52, 1002));
    // Then once more with a box far away, which stretches the grid over a huge area.
    for (const bool lontano : {false, true}) {
        SCOPED_TRACE(lontano ? "with a far box" : "compact");
        if (lontano)
            veicoli.push_back(veicoloConRiquadro(1e9f, 1e9f, 1e9f + 100, 1e9f + 100, 1003));
        core::IndiceVeicoli indice;
        indice.costruisci(veicoli);
        std::vector<std::uint32_t> trovati;
        for (int q = 0; q < 3000; ++q) {
            TPointF mn{grezzo(210.0) - 5.0f, grezzo(210.0) - 5.0f};
            TPointF mx{mn.X + grezzo(10.0), mn.Y + grezzo(10.0)};
            if (q % 500 == 0)
                mx = {-1.0f, -1.0f}; // the reversed box of a footprint far outside
            if (q % 700 == 0)
                mx.X = inf;
            const std::int32_t escluso = q % 50;
            std::vector<std::uint32_t> attesi;
            for (std::uint32_t j = 0; j < veicoli.size(); ++j) {
                const auto& o = veicoli[j];
                const bool respinto =
                    o.VeicoloDisegno_Spigolo_Min.X > mx.X || mn.X > o.VeicoloDisegno_Spigolo_Max.X ||
                    o.VeicoloDisegno_Spigolo_Min.Y > mx.Y || mn.Y > o.VeicoloDisegno_Spigolo_Max.Y;
                if (!respinto && o.identificativo != escluso)
                    attesi.push_back(j);
            }
            indice.cerca(mn, mx, escluso, trovati);
            ASSERT_EQ(trovati, attesi) << "query " << q;
        }
    }
}

TEST(IndiceOstacoli, NoObstacleThatCanBeMetIsLeftOut)
{
    // Footprints placed around thin obstacles, many of them just touching or a hair apart.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<core::Ostacolo> ostacoli;
    for (int k = 0; k < 60; ++k) {
        core::Ostacolo o;
        const TPointF c0{static_cast<float>(100.0 * u(rng)), static_cast<float>(100.0 * u(rng))};
        const auto s = core::ValutaSpigoliDelVeicolo(c0, k % 3 == 0 ? 90.0 * (k % 4) : 360.0 * u(rng),
                                                     0.2 + 20.0 * u(rng), k % 2 ? 0.0 : 0.3);
        o.OstacoloDisegno_Vettore_Spigoli = {c0, s.AltoDestro, s.BassoDestro, s.BassoSinistro};
        ostacoli.push_back(o);
    }
    core::IndiceOstacoli indice;
    indice.costruisci(ostacoli);
    std::vector<std::uint32_t> trovati;
    int incontri = 0;
    for (int q = 0; q < 20000; ++q) {
        const auto& o =
            ostacoli[static_cast<std::size_t>(q) % ostacoli.size()].OstacoloDisegno_Vettore_Spigoli;
        // A corner of the footprint on (or 1 mm from) an obstacle corner or edge point.
        const double t = u(rng);
        const TPointF a = o[q % 4], b = o[(q + 1) % 4];
        const TPointF p{static_cast<float>(a.X + t * (b.X - a.X) + (q % 3 - 1) * 0.001),
                        static_cast<float>(a.Y + t * (b.Y - a.Y) + (q % 5 - 2) * 0.001)};
        const double angolo = q % 2 ? 90.0 * (q % 4) : 360.0 * u(rng);
        const auto s = core::ValutaSpigoliDelVeicolo(p, angolo, 4.0, 1.8);
        const std::array<TPointF, 4> f{p, s.AltoDestro, s.BassoDestro, s.BassoSinistro};
        indice.cerca(f.data(), trovati);
        for (std::uint32_t j = 0; j < ostacoli.size(); ++j) {
            TPointF centro{};
            if (core::VeicoloOstacoloInCollisione(ostacoli[j], f, centro)) {
                ++incontri;
                ASSERT_TRUE(std::binary_search(trovati.begin(), trovati.end(), j))
                    << "query " << q << " obstacle " << j;
            }
        }
    }
    EXPECT_GT(incontri, 10000);
}

} // namespace
