#include "core/analysis/animazione.h"

#include "core/analysis/analisi.h"
#include "core/geometry/proiezione.h"
#include "core/support/error.h"
#include "scenari.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using core::DX;
using core::FR;
using core::SX;
using core::TPointF;

constexpr double kDt = 0.5;

/// A vehicle heading 0 (+X) with corner [0] at (x, y): its body spans x .. x + L, y - W .. y.
struct Oss {
    std::string chiave;
    int id;
    double x, y;
    double velocita; // km/h
    double L = 4.0, W = 2.0;
};

/// A table of `n` instants k x `dt`; `istante(k)` gives the observations of instant k.
template <class F> core::Traiettorie tabella(int n, F istante, double dt = kDt)
{
    core::Traiettorie t;
    for (int k = 0; k < n; ++k) {
        t.nuovoIstante(dt);
        for (const Oss& o : istante(k))
            prova::aggiungiVeicolo(t, o.chiave, o.id, k * dt, TPointF{float(o.x), float(o.y)}, 0.0,
                                   o.velocita, o.L, o.W);
    }
    t.completaSegnaposto(dt);
    return t;
}

/// Car "1" drives along y 8..10 at 36 km/h (5 m per instant): corner [0] at x = 5k. Projected
/// from instant T - 1, its straight-on footprint at step i spans x 5i .. 5i + 4.
Oss auto1(int k)
{
    return {"1", 1, 5.0 * k, 10.0, 36.0};
}
Oss fermo(double x)
{
    return {"2", 2, x, 10.0, 0.0};
}

std::vector<int> istantiRivisti(const core::QuadroAnimazione& q)
{
    std::vector<int> r;
    for (const auto& c : q.colpi)
        r.push_back(c.istante);
    return r;
}

core::ImpostazioniAnimazione impostazioni(double durata, double angolo = 15.0)
{
    core::ImpostazioniAnimazione imp;
    imp.durata = durata;
    imp.angolo = angolo;
    imp.scala = 2.0;
    return imp;
}

// ---- locating the instant ----

TEST(Animation, LocatesTheInstantByItsTime)
{
    const auto t = tabella(3, [](int k) { return std::vector<Oss>{auto1(k)}; }); // times 0, 0.5, 1
    struct Case {
        double v;
        core::Approdo avanti, indietro;
    } cases[] = {
        {0.5, {2, true}, {0, true}},     {0.505, {2, true}, {0, true}}, // 5 ms off still names 0.5
        {0.52, {0, false}, {0, false}},  // 20 ms off names nothing: both paint instant 0
        {1.0, {0, false}, {1, true}},    // forward from the last instant finds nothing
        {0.0, {1, true}, {0, false}},    // back from the first instant finds nothing
        {-0.005, {1, true}, {0, false}}, // within 0.01 below instant 0
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.v);
        const core::Approdo a = core::approdoAvanti(t, cs.v);
        const core::Approdo b = core::approdoIndietro(t, cs.v);
        EXPECT_EQ(a.istante, cs.avanti.istante);
        EXPECT_EQ(a.trovato, cs.avanti.trovato);
        EXPECT_EQ(b.istante, cs.indietro.istante);
        EXPECT_EQ(b.trovato, cs.indietro.trovato);
    }
}

TEST(Animation, TablesThatCannotBeSteppedThroughSaySo)
{
    core::Traiettorie sameTime = tabella(4, [](int k) { return std::vector<Oss>{auto1(k)}; });
    sameTime.istante(2)[0].istante = sameTime[1][0].istante; // t(L/2) = t(L/2 - 1)
    struct Case {
        const char* nome;
        core::Traiettorie t;
        bool animabile;
    } cases[] = {
        {"no table", core::Traiettorie{}, false},
        {"one instant", tabella(1, [](int k) { return std::vector<Oss>{auto1(k)}; }), false},
        {"time step 0", std::move(sameTime), false},
        {"two instants", tabella(2, [](int k) { return std::vector<Oss>{auto1(k)}; }), true},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.nome);
        EXPECT_EQ(core::motivoSenzaAnimazione(cs.t).empty(), cs.animabile)
            << core::motivoSenzaAnimazione(cs.t);
        // A frame asked for all the same replays nothing and reads nothing outside the table.
        if (cs.animabile)
            continue;
        for (const int c : {0, 1, 5}) {
            EXPECT_TRUE(core::quadroAvanti(cs.t, {}, c, impostazioni(0.5)).colpi.empty());
        }
    }
}

TEST(Animation, BoxThatDoesNotConvertIsNamed)
{
    core::NumberFormat f;
    f.setDecimalSeparator(',');
    EXPECT_EQ(core::numeroDellaCasella(f, "2,5", "Angle"), 2.5);
    try {
        core::numeroDellaCasella(f, "2.5x", "Angle");
        FAIL() << "no error";
    } catch (const core::Error& e) {
        EXPECT_NE(e.message().find("\"Angle\""), std::string::npos) << e.message();
        EXPECT_NE(e.message().find("2.5x"), std::string::npos) << e.message();
    }
}

// ---- what a step forward replays ----

TEST(Animation, ReplaysTheLastNInstantsFromInstantNPlusOne)
{
    // dt 0.5 s and 3 s of distraction: N = 6. A car parked at x 38..42 is reached at instant 7
    // by every projection started at instants 2..7.
    const auto t = tabella(12, [](int k) { return std::vector<Oss>{auto1(k), fermo(38)}; });
    const core::QuadroAnimazione q = core::quadroAvanti(t, {}, 7, impostazioni(3.0));
    EXPECT_EQ(q.passi, 6);
    EXPECT_TRUE(q.rete);
    EXPECT_EQ(istantiRivisti(q), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    for (const auto& c : q.colpi) {
        ASSERT_EQ(c.proiezioni.size(), 1u);
        EXPECT_EQ(c.proiezioni[0].direzione, FR);
        EXPECT_FALSE(c.controOstacoli);
    }
    // Instant 8: only the projection started at 8 reaches the car then; earlier ones hit it at 7.
    EXPECT_EQ(istantiRivisti(core::quadroAvanti(t, {}, 8, impostazioni(3.0))), (std::vector<int>{8}));
}

TEST(Animation, NothingIsReplayedUpToInstantN)
{
    // The car parked at x 33..37 is reached at instant 6 from instants 2..6, but instant 6 is not
    // past N = 6.
    const auto t = tabella(12, [](int k) { return std::vector<Oss>{auto1(k), fermo(33)}; });
    core::TCollisione c;
    ASSERT_TRUE(core::DistrazioneConCollisione(t, 2, 0, 15.0, 3.0, c));
    ASSERT_EQ(c.ID_Istante_Coll[FR], 6);
    const core::QuadroAnimazione q = core::quadroAvanti(t, {}, 6, impostazioni(3.0));
    EXPECT_EQ(q.passi, 0);
    EXPECT_TRUE(q.colpi.empty());
}

TEST(Animation, VehicleAbsentTwoInstantsBeforeIsNotReplayed)
{
    // Car 1 is missing at instant 4: instant 6 does not admit it, though its projection from 5
    // reaches the parked car at 7; instant 5 has no starting observation.
    const auto t = tabella(12, [](int k) {
        std::vector<Oss> v{fermo(38)};
        if (k != 4)
            v.push_back(auto1(k));
        return v;
    });
    core::TCollisione c;
    ASSERT_TRUE(core::DistrazioneConCollisione(t, 6, 1, 15.0, 3.0, c));
    ASSERT_EQ(c.ID_Istante_Coll[FR], 7);
    EXPECT_EQ(istantiRivisti(core::quadroAvanti(t, {}, 7, impostazioni(3.0))), (std::vector<int>{2, 3, 7}));
}

TEST(Animation, TwoDirectionsHittingAtOnce)
{
    // A block at x 16..40, y -30..9 stands across the lane and its left side: from instant 2, the
    // straight-on and the left footprints reach it at instant 3, the right one passes below it.
    // Car 1 appears at instant 1, so instant 3 is the only one admitted (D 1 s: N = 2).
    const auto t = tabella(6, [](int k) {
        std::vector<Oss> v{{"3", 3, 16.0, 9.0, 0.0, 24.0, 39.0}};
        if (k >= 1)
            v.push_back(auto1(k));
        return v;
    });
    const core::QuadroAnimazione q = core::quadroAvanti(t, {}, 3, impostazioni(1.0));
    ASSERT_EQ(q.colpi.size(), 1u);
    const core::ColpoAnimato& colpo = q.colpi[0];
    EXPECT_EQ(colpo.istante, 3);
    ASSERT_EQ(colpo.proiezioni.size(), 2u);
    EXPECT_EQ(colpo.proiezioni[0].direzione, FR);
    EXPECT_EQ(colpo.proiezioni[1].direzione, SX);

    // The start is car 1 at instant 2 (corner [0] at 10, 10; 4 x 2 m) in pixels at s = 2.
    EXPECT_EQ(colpo.partenza[0], (TPointF{20, 20}));
    EXPECT_NEAR(colpo.partenza[2].X, 28, 1e-4);
    EXPECT_NEAR(colpo.partenza[2].Y, 16, 1e-4);
    // Straight on, one step later: 5 m further.
    EXPECT_EQ(colpo.proiezioni[0].sagoma[0], (TPointF{30, 20}));
    // Each cross is centred on its collision point with arms of the car's length (4 m = 8 px).
    core::TCollisione rec;
    ASSERT_TRUE(core::DistrazioneConCollisione(t, 3, 1, 15.0, 1.0, rec));
    for (std::size_t n = 0; n < 2; ++n) {
        const auto& croce = colpo.proiezioni[n].croce;
        const TPointF centro = rec.CentroColl[colpo.proiezioni[n].direzione];
        EXPECT_DOUBLE_EQ(croce[0].x2 - croce[0].x1, 8.0);
        EXPECT_DOUBLE_EQ(croce[1].y2 - croce[1].y1, 8.0);
        EXPECT_DOUBLE_EQ((croce[0].x1 + croce[0].x2) / 2, centro.X * 2.0);
        EXPECT_DOUBLE_EQ(croce[1].x1, centro.X * 2.0);
        EXPECT_DOUBLE_EQ(croce[0].y1, centro.Y * 2.0);
    }
}

TEST(Animation, ObstacleHitsAreReplayedAfterTheVehicleHits)
{
    // A pole straddling the lane's top edge at x 38..38.5, and a car parked at x 38..42: with
    // N = 2, the projections started at instants 6 and 7 reach both at instant 7. Each entry's
    // vehicle record is replayed before its obstacle record.
    core::Ostacolo palo;
    palo.Tipo = "rigido";
    palo.OstacoloDisegno_Vettore_Spigoli = {TPointF{38, 10.5}, {38.5, 10.5}, {38.5, 9.5}, {38, 9.5}};
    const auto t = tabella(12, [](int k) { return std::vector<Oss>{auto1(k), fermo(38)}; });
    const core::QuadroAnimazione q = core::quadroAvanti(t, {palo}, 7, impostazioni(1.0));
    ASSERT_EQ(q.colpi.size(), 4u);
    for (std::size_t n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(q.colpi[n].istante, n < 2 ? 6 : 7);
        EXPECT_EQ(q.colpi[n].controOstacoli, n % 2 == 1);
    }
    EXPECT_EQ(q.colpi[0].partenza, q.colpi[1].partenza);
}

TEST(Animation, NeverReadsPastTheLastInstant)
{
    // 6 instants; N = 2 at the last instant replays instants 4 and 5, whose projections would
    // step to instant 6: the one meeting the parked car at the last instant is shown, the one
    // that would meet it only after the table ends is not (nor is anything read there).
    struct Case {
        double x;
        std::vector<int> rivisti;
    } cases[] = {{26.0, {4, 5}}, {30.5, {}}};
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.x);
        const auto t = tabella(6, [&](int k) { return std::vector<Oss>{auto1(k), fermo(cs.x)}; });
        for (const bool sfoltisci : {true, false}) {
            auto imp = impostazioni(1.0);
            imp.sfoltisci = sfoltisci;
            EXPECT_EQ(istantiRivisti(core::quadroAvanti(t, {}, 5, imp)), cs.rivisti);
        }
    }
}

// The entries skipped up front are exactly those that have nothing to show: in random traffic
// (off-time observations, repeated keys, obstacles) every frame is the same with and without.
TEST(Animation, SkippingEntriesUpFrontChangesNoFrame)
{
    const prova::Scenario scene[] = {
        {"dense", 11, 40, 24, 60.0, 0.0, false, 0.9, true, 12, true},
        {"lattice", 12, 30, 20, 30.0, 0.0, true, 0.85, false, 8, true},
        {"far origin", 13, 25, 20, 50.0, 5000.0, false, 0.9, true, 6, false, 0.1},
    };
    std::size_t colpi = 0, ostacoli = 0;
    for (const auto& sc : scene) {
        SCOPED_TRACE(sc.nome);
        core::Modello m;
        prova::costruisci(sc, m);
        const auto& t = m.dataset.traiettorie;
        for (const double durata : {1.0, 2.0}) {
            auto imp = impostazioni(durata, 20.0);
            auto piano = imp;
            piano.sfoltisci = false;
            for (int c = 0; c < static_cast<int>(t.size()); ++c) {
                const auto a = core::quadroAvanti(t, m.rete.Ostacoli, c, imp);
                const auto b = core::quadroAvanti(t, m.rete.Ostacoli, c, piano);
                ASSERT_EQ(a.colpi, b.colpi) << "instant " << c;
                colpi += a.colpi.size();
                for (const auto& k : a.colpi)
                    ostacoli += k.controOstacoli ? 1 : 0;
            }
        }
    }
    // Frames without replays prove nothing.
    EXPECT_GT(colpi, 50u);
    EXPECT_GT(ostacoli, 5u);
}

// ---- a row of the results table ----

TEST(Animation, EveryTableRowReplaysItsOwnCollision)
{
    core::Modello m;
    // Observations on their instants' times: every collision time is an instant's.
    prova::costruisci({"rows", 21, 30, 20, 40.0, 0.0, false, 0.9, false, 0, false}, m);
    m.formato.setDecimalSeparator(',');
    m.impostazioni.NonMostrareLaTabella = false;
    m.impostazioni.TempoDistrazione = "2";
    m.parametri.LimiteAngolo = 15.0;
    core::OspiteAnalisi ospite;
    core::EseguiAnalisi(m, 0, ospite, core::silentFeedback());
    const auto& t = m.dataset.traiettorie;
    ASSERT_GT(m.risultati.tabella.size(), 20u);

    for (std::size_t r = 0; r < m.risultati.tabella.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r + 1));
        const core::RigaTabella& riga = m.risultati.tabella[r];
        core::ReplayDellaRiga replay;
        ASSERT_NO_THROW(replay = core::replayDellaRiga(t, m.formato, riga)) << riga;
        const auto& e = replay.esaminata;
        EXPECT_EQ(m.formato.general(core::tempoIstante(t, static_cast<std::size_t>(e.istante - 1))), riga[0]);
        EXPECT_EQ(t.chiave(static_cast<std::size_t>(e.istante), static_cast<std::size_t>(e.voce)), riga[1]);
        // The instant shown is that of the row's earliest collision ...
        double prima = 1e300;
        for (const std::size_t col : {4u, 10u, 16u})
            if (!riga[col].empty())
                prima = std::min(prima, m.formato.toDouble(riga[col]));
        EXPECT_NEAR(core::tempoIstante(t, static_cast<std::size_t>(replay.istante)), prima, 0.01);
        // ... and its frame replays the row's own distraction there.
        const auto q = core::quadroAvanti(t, {}, replay.istante, impostazioni(2.0), &e);
        const auto propria = std::find_if(q.colpi.begin(), q.colpi.end(), [&](const core::ColpoAnimato& c) {
            return c.istante == e.istante && c.voce == e.voce && !c.controOstacoli;
        });
        ASSERT_NE(propria, q.colpi.end());
        EXPECT_EQ(std::count_if(q.colpi.begin(), q.colpi.end(),
                                [&](const core::ColpoAnimato& c) {
                                    return c.istante == e.istante && c.voce == e.voce;
                                }),
                  1);
    }
}

TEST(Animation, RowOfAnotherDatasetIsRefused)
{
    const auto t = tabella(12, [](int k) { return std::vector<Oss>{auto1(k), fermo(38)}; });
    core::NumberFormat f;
    f.setDecimalSeparator(',');
    struct Case {
        const char* nome;
        std::vector<std::string> celle; // Istante, V.Esa., then Tem.FR
    } cases[] = {
        {"unknown vehicle", {"2", "99", "3,5"}},
        {"vehicle not at that time", {"40", "1", "41"}},
        {"no collision time", {"2", "1", ""}},
        {"collision time of no instant", {"2", "1", "3,7"}},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.nome);
        core::RigaTabella::Costruttore celle;
        celle.imposta(0, cs.celle[0]);
        celle.imposta(1, cs.celle[1]);
        celle.imposta(4, cs.celle[2]);
        EXPECT_THROW(core::replayDellaRiga(t, f, celle.componi()), core::Error);
    }
}

} // namespace
