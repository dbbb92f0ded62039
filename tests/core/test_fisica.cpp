/*
 * Checks the collision formulas against values worked out by hand. Speeds go in as km/h, masses as
 * kg and angles as degrees; the impact functions return the energy in joules, the speed difference
 * in km/h, and the distraction, which is the collision time minus a threshold. Two vehicles also
 * yield a severity, energy divided by distraction. The last two tests cover the injury curves,
 * which turn a speed difference in km/h into probabilities.
 */
#include "core/analysis/fisica.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

// Energies of tens of kJ computed through cosines of whole degrees: exact to well under 1 mJ.
constexpr double kTolEnergia = 1e-6;
constexpr double kTolVelocita = 1e-9;
// The probabilities below are quoted to 3-4 significant digits.
constexpr double kTolProbabilita = 5e-4;

// Sets just the three fields these tests vary; the rest keep the defaults of core::Veicolo.
core::Veicolo veicolo(double velocita, double peso, double angolo)
{
    core::Veicolo v;
    v.Velocita = velocita;
    v.Peso = peso;
    v.VeicoloDisegno_Angolo = angolo;
    return v;
}

TEST(VehicleImpact, Cases)
{
    // Head-on: 36 km/h is 10 m/s, so the closing speed is 20 m/s, the reduced mass of two 1000 kg
    // cars is 500 kg, and 0.5 x 500 x 20^2 = 100000 J, shared equally. With the same heading the
    // difference is 5 m/s, giving 6250 J.
    struct Case {
        const char* name;
        double vE, thetaE, vC, thetaC;
        double angolo, energia, diffV, energiaEsame, energiaColliso;
    } cases[] = {
        {"head-on", 36, 0, 36, 180, 180, 100000, 72, 50000, 50000},
        {"same heading", 36, 0, 18, 0, 0, 6250, 18, 3125, 3125},
        // 340 degrees has the cosine of 20
        {"350 against 10", 36, 350, 36, 10, 340, 0, 0, 0, 0},
        // a left veer below 0 is corrected once before use: -10 is 350
        {"veer below zero", 36, -10, 36, 10, 340, 0, 0, 0, 0},
        // one correction only: 725 becomes 365, so the angle to 5 is 360, not 0
        {"one correction", 36, 725, 36, 5, 360, 0, 0, 0, 0},
    };
    // Reference for the 340-degree cases: the same cars at 0 and 20 degrees.
    const auto ref20 = core::ImpattoTraVeicoli(veicolo(36, 1000, 0), 0, veicolo(36, 1000, 20), 1, 0);
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        // The zeros in the table's 340-degree rows are placeholders, replaced here by the
        // reference values; this is why the loop copies each case instead of taking a reference.
        if (c.angolo == 340) {
            c.energia = ref20.energia;
            c.diffV = ref20.diffVettVelocita;
            c.energiaEsame = ref20.energiaEsame;
            c.energiaColliso = ref20.energiaColliso;
        }
        // The first vehicle's own angle is set to 999 to prove that its heading comes from the
        // argument, whereas the second vehicle's heading is read from its field.
        const auto r = core::ImpattoTraVeicoli(veicolo(c.vE, 1000, 999), c.thetaE,
                                               veicolo(c.vC, 1000, c.thetaC), 3.5, 2.0);
        EXPECT_NEAR(r.angolo, c.angolo, 1e-12);
        EXPECT_NEAR(r.energia, c.energia, kTolEnergia);
        EXPECT_NEAR(r.diffVettVelocita, c.diffV, kTolVelocita);
        EXPECT_NEAR(r.energiaEsame, c.energiaEsame, 1e-3); // through single-precision velocities
        EXPECT_NEAR(r.energiaColliso, c.energiaColliso, 1e-3);
        EXPECT_DOUBLE_EQ(r.distrazione, 1.5);
        EXPECT_DOUBLE_EQ(r.gravita, r.energia / 1.5);
        EXPECT_GE(r.diffVettVelocita, 0.0);
        // Negative zero compares equal to 0.0 and would pass the check above, so the sign bit is
        // tested separately.
        EXPECT_FALSE(std::signbit(r.diffVettVelocita));
    }
    // the reference itself: vr^2 = 2 x 10^2 x (1 - cos 20), mu = 500 kg
    EXPECT_NEAR(ref20.energia, 250.0 * (200.0 * (1.0 - std::cos(20.0 * std::numbers::pi / 180.0))),
                kTolEnergia);
}

TEST(VehicleImpact, SeverityNeedsAPositiveDistraction)
{
    const auto S = veicolo(36, 1000, 0);
    const auto H = veicolo(36, 1000, 180);
    // Against the threshold of 2.0 these times give a distraction of 0 and of -1. Dividing by them
    // would yield an infinite or a negative severity, so it must be 0 while the energy is still
    // reported.
    for (double tC : {2.0, 1.0}) {
        SCOPED_TRACE(tC);
        const auto r = core::ImpattoTraVeicoli(S, 0, H, tC, 2.0);
        EXPECT_EQ(r.energia, 100000.0);
        EXPECT_EQ(r.gravita, 0.0);
    }
    // A distraction of 0.5 doubles the figure: 100000 / 0.5.
    EXPECT_DOUBLE_EQ(core::ImpattoTraVeicoli(S, 0, H, 2.5, 2.0).gravita, 200000.0);
}

TEST(ObstacleImpact, Cases)
{
    // A rigid obstacle takes the full speed: 54 km/h is 15 m/s, and 0.5 x 1500 x 15^2 = 168750 J.
    // An elastic one takes the component across it, speed times the sine of the angle between
    // them: at 30 degrees 7.5 m/s, hence 27 km/h and a quarter of the energy. At 330 degrees the
    // sine is -0.5, yet the difference stays positive.
    struct Case {
        const char* name;
        std::string tipo;
        double thetaE, thetaO;
        bool elastico;
        double energia, diffV;
    } cases[] = {
        {"rigid", "rigido", 0, 90, false, 168750, 54},
        {"rigid whatever the angle", "rigido", 30, 0, false, 168750, 54},
        {"elastic at 30 degrees", "elastico", 30, 0, true, 42187.5, 27},
        {"elastic at 0 degrees", "elastico", 45, 45, true, 0, 0},
        {"elastic, sine below zero", "elastico", 330, 0, true, 42187.5, 27},
        {"letter case counts: rigid", "Elastico", 30, 0, false, 168750, 54},
        {"unknown kind: rigid", "", 30, 0, false, 168750, 54},
    };
    const auto S = veicolo(54, 1500, 999);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::Ostacolo o;
        o.Tipo = c.tipo;
        o.OstacoloDisegno_Angolo = c.thetaO;
        const auto r = core::ImpattoConOstacolo(S, c.thetaE, o, 4.0, 3.5);
        EXPECT_EQ(r.elastico, c.elastico);
        EXPECT_NEAR(r.energia, c.energia, kTolEnergia);
        EXPECT_NEAR(r.diffVettVelocita, c.diffV, kTolVelocita);
        EXPECT_DOUBLE_EQ(r.distrazione, 0.5);
    }
    core::Ostacolo parallelo;
    parallelo.Tipo = "elastico";
    EXPECT_EQ(core::ImpattoConOstacolo(S, 0, parallelo, 4.0, 3.5).energia, 0.0); // not above a threshold of 0
}

TEST(Injury, Probabilities)
{
    struct Case {
        double dv;
        double mortiSenza, mortiCon, feritiSenza, feritiCon;
    } cases[] = {
        {0, 0, 0, 0, 0},
        {50, 0.0547, 0.0258, 0.187, 0.131},
        {108, 0.835, 0.870, 1, 0.988}, // injured without belt: 1.035 before the clamp
        {120, 1, 1, 1, 1},
    };
    // At 50 km/h, about 31.07 mph, death without a belt is (31.07 / 70.61)^3.54 = 0.0547.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dv);
        const auto p = core::ValutaProbabilita(c.dv);
        EXPECT_NEAR(p.MortiSenzaCinture, c.mortiSenza, kTolProbabilita);
        EXPECT_NEAR(p.MortiConCinture, c.mortiCon, kTolProbabilita);
        EXPECT_NEAR(p.FeritiSenzaCinture, c.feritiSenza, kTolProbabilita);
        EXPECT_NEAR(p.FeritiConCinture, c.feritiCon, kTolProbabilita);
        EXPECT_LE(p.FeritiSenzaCinture, 1.0);
    }
    // The tolerance above would let a value slightly over 1 pass; the clamp has to give exactly 1.
    EXPECT_EQ(core::ValutaProbabilita(120).MortiConCinture, 1.0);
}

TEST(Injury, CurveConventions)
{
    EXPECT_NEAR(core::curvaLesioni(108, 66.09, 2.22), 1.0345, kTolProbabilita); // unclamped
    EXPECT_EQ(core::curvaLesioni(0, 70.61, 3.54), 0.0);
    // A zero exponent gives 1 even at zero speed, as std::pow(0, 0) does, so a zero speed must not
    // be short-circuited to 0.
    EXPECT_EQ(core::curvaLesioni(0, 70.61, 0.0), 1.0);
    EXPECT_EQ(core::curvaLesioni(50, 70.61, 0.0), 1.0);
    // d is where the curve reaches 1: 70.61 mph is 113.6... km/h
    EXPECT_NEAR(core::curvaLesioni(70.61 / 0.621371, 70.61, 3.54), 1.0, 1e-12);
}

} // namespace
