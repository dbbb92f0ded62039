#include "core/geometry/proiezione.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using core::DX;
using core::FR;
using core::SX;
using core::TCollisione;
using core::TPointF;

constexpr float kTolPunto = 1e-4f;
constexpr double kDt = 0.5;
constexpr double kAngolo = 15.0;

/// A vehicle heading 0 (+X) with corner [0] at (x, y): its body spans x .. x + L, y - W .. y.
struct Oss {
    std::string chiave;
    int id;
    double x, y;
    double velocita; // km/h
    float L = 4.0f, W = 2.0f;
};

/// A trajectory table with `n` instants k x kDt; `istante(k)` gives the observations of instant k.
template <class F> core::Traiettorie tabella(int n, F istante)
{
    core::Traiettorie t;
    for (int k = 0; k < n; ++k) {
        t.nuovoIstante(kDt);
        for (const Oss& o : istante(k)) {
            core::Veicolo& v = t.aggiungi(o.chiave);
            v.identificativo = o.id;
            v.istante = k * kDt;
            v.Velocita = o.velocita;
            v.Peso = 1000.0;
            v.VeicoloDisegno_Lunghezza = o.L;
            v.VeicoloDisegno_Larghezza = o.W;
            v.VeicoloDisegno_Angolo = 0.0;
            const auto x = static_cast<float>(o.x);
            const auto y = static_cast<float>(o.y);
            v.VeicoloDisegno_Vettore_Spigoli = {
                TPointF{x, y}, {x + o.L, y}, {x + o.L, y - o.W}, {x, y - o.W}};
            core::aggiornaEstremi(v);
        }
    }
    t.completaSegnaposto(kDt);
    return t;
}

// Car "1" drives along y 8..10 at 36 km/h (10 m/s, 5 m per instant): at instant k its corner [0]
// is at x = 5k. Projected from instant T - 1, its straight-on footprint at step i spans x 5i .. 5i + 4.
Oss auto1(int k)
{
    return {"1", 1, 5.0 * k, 10.0, 36.0};
}
Oss fermo(std::string chiave, int id, double x, double y = 10.0)
{
    return {std::move(chiave), id, x, y, 0.0};
}

/// A record as a previous projection left it; every field holds a value no projection here writes.
TCollisione recordPrecedente()
{
    TCollisione c;
    c.Collisione = {true, true, true};
    c.ID_VeicColl = {7, 7, 7};
    c.Istante_Coll = {9.0, 9.0, 9.0};
    c.CentroColl = {TPointF{1, 2}, {3, 4}, {5, 6}};
    c.ID_Istante_Coll = {8, 8, 8};
    c.ID_VeicoloEsame_IstantePrecedente = 6;
    c.VerticeBaseDopo = {TPointF{7, 8}, {9, 10}, {11, 12}};
    c.AngoloFraRetteOstacolo = {5.0, 5.0, 5.0};
    return c;
}

void expectUgualeTranneIndice(const TCollisione& a, const TCollisione& b)
{
    EXPECT_EQ(a.Collisione, b.Collisione);
    EXPECT_EQ(a.ID_VeicColl, b.ID_VeicColl);
    EXPECT_EQ(a.Istante_Coll, b.Istante_Coll);
    EXPECT_EQ(a.CentroColl, b.CentroColl);
    EXPECT_EQ(a.ID_Istante_Coll, b.ID_Istante_Coll);
    EXPECT_EQ(a.VerticeBaseDopo, b.VerticeBaseDopo);
    EXPECT_EQ(a.AngoloFraRetteOstacolo, b.AngoloFraRetteOstacolo);
}

void expectNessunaCollisione(const TCollisione& c, core::Direzione dir)
{
    SCOPED_TRACE(dir);
    EXPECT_FALSE(c.Collisione[dir]);
    EXPECT_EQ(c.ID_VeicColl[dir], -1);
    EXPECT_EQ(c.Istante_Coll[dir], -1.0);
    EXPECT_EQ(c.ID_Istante_Coll[dir], -1);
}

void expectPunto(TPointF atteso, TPointF reale)
{
    EXPECT_NEAR(reale.X, atteso.X, kTolPunto);
    EXPECT_NEAR(reale.Y, atteso.Y, kTolPunto);
}

// ---- vehicle projection ----

TEST(Distraction, FollowingCarHitStraightOn)
{
    // Car "2" stands at x 18..22 in the same lane; the car's own later observations (same
    // identifier) lie on its path and must be skipped.
    const auto t = tabella(10, [](int k) { return std::vector<Oss>{auto1(k), fermo("2", 2, 18)}; });
    TCollisione c = recordPrecedente();
    ASSERT_TRUE(core::DistrazioneConCollisione(t, 2, 0, kAngolo, 3.0, c));
    EXPECT_EQ(c.ID_VeicoloEsame_IstantePrecedente, 0);
    EXPECT_TRUE(c.CollisioneFrontale());
    EXPECT_EQ(c.ID_VeicColl[FR], 1);
    EXPECT_EQ(c.ID_Istante_Coll[FR], 3);
    EXPECT_EQ(c.Istante_Coll[FR], 1.5);
    expectPunto({15, 10}, c.VerticeBaseDopo[FR]);
    expectPunto({19, 10}, c.CentroColl[FR]); // overlapping top edges: the projected end inside
    expectNessunaCollisione(c, SX);
    expectNessunaCollisione(c, DX);
    EXPECT_EQ(c.AngoloFraRetteOstacolo, (std::array<double, 3>{5.0, 5.0, 5.0})); // not this routine's
}

TEST(Distraction, EarlyExitsTouchOnlyThePreviousIndex)
{
    const auto t = tabella(6, [](int k) {
        std::vector<Oss> v{auto1(k), fermo("2", 2, 18)};
        if (k == 2)
            v.push_back({"9", 9, 30.0, 10.0, 50.0}); // appears only at instant 2
        return v;
    });
    struct Case {
        const char* name;
        int V;
        int precedente;
    } cases[] = {{"absent at T - 1", 2, -1}, {"standing still at T - 1", 1, 1}};
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        const TCollisione prima = recordPrecedente();
        TCollisione c = prima;
        EXPECT_FALSE(core::DistrazioneConCollisione(t, 2, cs.V, kAngolo, 3.0, c));
        EXPECT_EQ(c.ID_VeicoloEsame_IstantePrecedente, cs.precedente);
        expectUgualeTranneIndice(c, prima);
    }
}

TEST(Distraction, NumberOfStepsRoundsHalvesToEven)
{
    struct Case {
        double durata;
        int passo; // offset from T of the step at which the parked car is first reached
        bool colpito;
    } cases[] = {
        {3.0, 5, true},  {3.0, 6, false},  // 6 steps
        {1.25, 1, true}, {1.25, 2, false}, // 2.5 -> 2 steps
        {1.75, 3, true}, {1.75, 4, false}, // 3.5 -> 4 steps
    };
    constexpr int T = 2;
    for (const auto& cs : cases) {
        SCOPED_TRACE(std::to_string(cs.durata) + " s, step T+" + std::to_string(cs.passo));
        const double x = 5.0 * (T + cs.passo) + 3.0; // first overlap at step T + passo
        const auto t = tabella(12, [x](int k) { return std::vector<Oss>{auto1(k), fermo("2", 2, x)}; });
        TCollisione c;
        EXPECT_EQ(core::DistrazioneConCollisione(t, T, 0, 0.0, cs.durata, c), cs.colpito);
        if (cs.colpito) {
            EXPECT_EQ(c.ID_Istante_Coll[FR], T + cs.passo);
            EXPECT_EQ(c.Istante_Coll[FR], (T + cs.passo) * kDt);
        }
    }
}

TEST(Distraction, EarlierInListWinsWithinAStep)
{
    // Both parked cars are reached at step 3; the one further on comes first in the list.
    const auto t = tabella(8, [](int k) {
        return std::vector<Oss>{auto1(k), fermo("3", 3, 18.5), fermo("2", 2, 18)};
    });
    TCollisione c;
    ASSERT_TRUE(core::DistrazioneConCollisione(t, 2, 0, kAngolo, 3.0, c));
    EXPECT_EQ(c.ID_Istante_Coll[FR], 3);
    EXPECT_EQ(c.ID_VeicColl[FR], 1);
}

TEST(Distraction, EachDirectionKeepsItsFirstHit)
{
    // A 40 m x 7 m block above the lane (y 0..7) is met by the left veer at the first step and
    // would be met again at every later one; the straight-on direction goes on to the car at x 18.
    const auto t = tabella(10, [](int k) {
        return std::vector<Oss>{auto1(k), fermo("2", 2, 18), {"4", 4, 0.0, 7.0, 0.0, 40.0f, 7.0f}};
    });
    TCollisione c;
    ASSERT_TRUE(core::DistrazioneConCollisione(t, 2, 0, kAngolo, 3.0, c));
    EXPECT_EQ(c.ID_VeicColl[SX], 2);
    EXPECT_EQ(c.ID_Istante_Coll[SX], 2);
    EXPECT_EQ(c.Istante_Coll[SX], 1.0);
    EXPECT_EQ(c.ID_VeicColl[FR], 1);
    EXPECT_EQ(c.ID_Istante_Coll[FR], 3);
    expectNessunaCollisione(c, DX);
}

TEST(Distraction, StopsAtTheLastInstant)
{
    // 6 instants (0..5), T = 4: the 6 steps of 3 s are cut to instants 4 and 5.
    struct Case {
        double x;
        bool colpito;
    } cases[] = {{28.0, true}, {33.0, false}}; // reached at step 5 (the last) or at step 6
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.x);
        const auto t = tabella(6, [&](int k) { return std::vector<Oss>{auto1(k), fermo("2", 2, cs.x)}; });
        TCollisione c;
        EXPECT_EQ(core::DistrazioneConCollisione(t, 4, 0, kAngolo, 3.0, c), cs.colpito);
        if (cs.colpito) {
            EXPECT_EQ(c.ID_Istante_Coll[FR], 5);
        }
    }
}

TEST(Distraction, ZeroTimeStepResetsAndStops)
{
    auto t = tabella(8, [](int k) { return std::vector<Oss>{auto1(k), fermo("2", 2, 12)}; });
    t.istante(2)[0].istante = t[1][0].istante;
    const TCollisione prima = recordPrecedente();
    TCollisione c = prima;
    EXPECT_FALSE(core::DistrazioneConCollisione(t, 2, 0, kAngolo, 3.0, c));
    EXPECT_EQ(c.ID_VeicoloEsame_IstantePrecedente, 0);
    for (auto dir : {FR, SX, DX})
        expectNessunaCollisione(c, dir);
    EXPECT_EQ(c.CentroColl, prima.CentroColl);
    EXPECT_EQ(c.VerticeBaseDopo, prima.VerticeBaseDopo);
}

// ---- obstacle projection ----

core::Ostacolo ostacolo(float x0, float y0, float x1, float y1, std::string tipo = "rigido")
{
    core::Ostacolo o;
    o.Tipo = std::move(tipo);
    o.OstacoloDisegno_Vettore_Spigoli = {TPointF{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    o.OstacoloDisegno_Spigolo_Min = {x0, y0};
    o.OstacoloDisegno_Spigolo_Max = {x1, y1};
    return o;
}

TEST(ObstacleProjection, PoleAheadAndGuardRailOnTheRight)
{
    const auto t = tabella(10, [](int k) { return std::vector<Oss>{auto1(k)}; });
    // A pole across the lane at x 18..18.4, then a rail just right of the lane (y 10.5..10.7).
    const std::vector<core::Ostacolo> ostacoli{ostacolo(18, 7, 18.4f, 11, "elastico"),
                                               ostacolo(0, 10.5f, 100, 10.7f)};
    TCollisione c = recordPrecedente();
    ASSERT_TRUE(core::CollisioneConOstacoli(t, ostacoli, 2, 0, kAngolo, 3.0, c));
    EXPECT_EQ(c.ID_VeicoloEsame_IstantePrecedente, 0);
    EXPECT_EQ(c.ID_VeicColl[FR], 0);
    EXPECT_EQ(c.ID_Istante_Coll[FR], 3);
    EXPECT_EQ(c.Istante_Coll[FR], 1.5);
    expectPunto({18.4f, 10}, c.CentroColl[FR]); // top edge against the pole's right side
    expectPunto({15, 10}, c.VerticeBaseDopo[FR]);
    EXPECT_EQ(c.ID_VeicColl[DX], 1);
    EXPECT_EQ(c.ID_Istante_Coll[DX], 2);
    EXPECT_NEAR(c.CentroColl[DX].Y, 10.5f, kTolPunto); // the veered footprint crosses the rail's near edge
    expectNessunaCollisione(c, SX);
    EXPECT_EQ(c.AngoloFraRetteOstacolo, (std::array<double, 3>{-1.0, -1.0, -1.0}));
}

TEST(ObstacleProjection, FootprintInsideObstacleIsNotReported)
{
    const auto t = tabella(10, [](int k) { return std::vector<Oss>{auto1(k)}; });
    const std::vector<core::Ostacolo> ostacoli{ostacolo(-100, -100, 1000, 1000)};
    TCollisione c = recordPrecedente();
    EXPECT_FALSE(core::CollisioneConOstacoli(t, ostacoli, 2, 0, kAngolo, 3.0, c));
    for (auto dir : {FR, SX, DX})
        expectNessunaCollisione(c, dir);
}

TEST(ObstacleProjection, StepsPastTheLastInstant)
{
    // 4 instants: 3 s / 0.5 s = 6 steps, cut to 3 (the number of instants - 1): steps 2, 3, 4.
    struct Case {
        float x;
        bool colpito;
    } cases[] = {{23, true}, {28, false}}; // reached at step 4 (past instant 3) or at step 5
    const auto t = tabella(4, [](int k) { return std::vector<Oss>{auto1(k)}; });
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.x);
        const std::vector<core::Ostacolo> ostacoli{ostacolo(cs.x, 7, cs.x + 0.4f, 11)};
        TCollisione c;
        EXPECT_EQ(core::CollisioneConOstacoli(t, ostacoli, 2, 0, 0.0, 3.0, c), cs.colpito);
        if (cs.colpito) {
            EXPECT_EQ(c.ID_Istante_Coll[FR], 4);
            EXPECT_EQ(c.Istante_Coll[FR], 2.0);
        }
    }
}

TEST(ObstacleProjection, EarlyExitsAndZeroTimeStep)
{
    auto t = tabella(6, [](int k) {
        std::vector<Oss> v{auto1(k), fermo("2", 2, 40)};
        if (k == 2)
            v.push_back({"9", 9, 30.0, 10.0, 50.0});
        return v;
    });
    const std::vector<core::Ostacolo> ostacoli{ostacolo(18, 7, 18.4f, 11)};
    const TCollisione prima = recordPrecedente();

    TCollisione assente = prima;
    EXPECT_FALSE(core::CollisioneConOstacoli(t, ostacoli, 2, 2, kAngolo, 3.0, assente));
    EXPECT_EQ(assente.ID_VeicoloEsame_IstantePrecedente, -1);
    expectUgualeTranneIndice(assente, prima);

    TCollisione fermoPrima = prima;
    EXPECT_FALSE(core::CollisioneConOstacoli(t, ostacoli, 2, 1, kAngolo, 3.0, fermoPrima));
    EXPECT_EQ(fermoPrima.ID_VeicoloEsame_IstantePrecedente, 1);
    expectUgualeTranneIndice(fermoPrima, prima);

    t.istante(2)[0].istante = t[1][0].istante;
    TCollisione zero = prima;
    EXPECT_FALSE(core::CollisioneConOstacoli(t, ostacoli, 2, 0, kAngolo, 3.0, zero));
    for (auto dir : {FR, SX, DX})
        expectNessunaCollisione(zero, dir);
    EXPECT_EQ(zero.AngoloFraRetteOstacolo, (std::array<double, 3>{-1.0, -1.0, -1.0}));
    EXPECT_EQ(zero.CentroColl, prima.CentroColl);
}

} // namespace
