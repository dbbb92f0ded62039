/*
 * Checks the plane geometry under the collision search, from the bottom up: the corners of a
 * rotated rectangle, the meeting point of two segments or lines, then the vehicle and obstacle
 * tests that look for crossing edges. Cases are small enough to work out by hand. Out-parameters
 * start from a marker value, so a case can also require that nothing was written. Vehicle boxes
 * are derived from the corners, except where one case sets a contradicting box on purpose.
 */
#include "core/geometry/geometria.h"

#include "core/geometry/proiezione.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using core::Impronta;
using core::TPointF;

// Exact in metres up to the float rounding of a cosine of 90 degrees (~6e-17).
constexpr float kTolPunto = 1e-5f;

// A value no routine computes: shows an out-parameter left alone.
constexpr TPointF kIntatto{-99.0f, -99.0f};

std::string testo(TPointF p)
{
    return "(" + std::to_string(p.X) + ", " + std::to_string(p.Y) + ")";
}

// Failures here are not fatal and are reported at these lines, so callers looping over cases set a
// trace that names the case.
void expectPunto(TPointF atteso, TPointF reale)
{
    EXPECT_NEAR(reale.X, atteso.X, kTolPunto) << testo(reale);
    EXPECT_NEAR(reale.Y, atteso.Y, kTolPunto) << testo(reale);
}

TEST(Footprint, CornersAtRightAngles)
{
    struct Case {
        double rotazione;
        TPointF c1, c2, c3;
    } cases[] = {
        {0.0, {14, 20}, {14, 18}, {10, 18}},
        {90.0, {10, 24}, {12, 24}, {12, 20}},
        {180.0, {6, 20}, {6, 22}, {10, 22}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotazione);
        // The given point is the top-left corner. The length runs along the rotation and the width
        // 90 degrees clockwise from it, with Y upwards: at 90 degrees (10, 20) gives (10, 24)
        // after the 4 m length, then (12, 24) after the 2 m width.
        const auto s = core::ValutaSpigoliDelVeicolo({10, 20}, c.rotazione, 4.0, 2.0);
        expectPunto(c.c1, s.AltoDestro);
        expectPunto(c.c2, s.BassoDestro);
        expectPunto(c.c3, s.BassoSinistro);
    }
}

TEST(Footprint, BottomRightCornerBuiltFromStoredTopRight)
{
    // Built in double precision from the unrounded top-right corner, [2].Y would be 2.472315549850464f.
    const auto s = core::ValutaSpigoliDelVeicolo({3.3f, 4.29f}, 1.0, 4.7, 1.9);
    // Compared for exact equality because the two ways of rounding differ by only about 2.4e-7 in
    // Y, which the tolerance of expectPunto would let through.
    EXPECT_EQ(s.AltoDestro, (TPointF{7.999284267425537f, 4.372026443481445f}));
    EXPECT_EQ(s.BassoDestro, (TPointF{8.03244400024414f, 2.472315788269043f}));
    EXPECT_EQ(s.BassoSinistro, (TPointF{3.3331594467163086f, 2.390289306640625f}));
}

TEST(Intersection, Cases)
{
    struct Case {
        const char* name;
        TPointF a1, b1, a2, b2;
        // When true the segments count as endless lines: those meeting at (5, 0), beyond both
        // segments, then give a hit.
        bool estendi;
        bool atteso;
        // The point is no proof of a hit: when the lines cross outside the segments it is written
        // although the result is false. The reverse happens too, as extended collinear lines
        // return true and leave it alone. For overlapping collinear segments it is an end of
        // segment 1 lying in segment 2, or else the start of segment 2.
        TPointF punto; // kIntatto: not written
    } cases[] = {
        {"crossing diagonals", {0, 0}, {10, 10}, {0, 10}, {10, 0}, false, true, {5, 5}},
        {"lines cross outside segment 2", {0, 0}, {10, 0}, {5, 1}, {5, 5}, false, false, {5, 0}},
        {"endpoint touch", {0, 0}, {10, 0}, {10, 0}, {10, 5}, false, true, {10, 0}},
        {"vertical against horizontal", {3, -5}, {3, 5}, {-10, 0}, {10, 0}, false, true, {3, 0}},
        {"horizontal against vertical", {-10, 0}, {10, 0}, {3, -5}, {3, 5}, false, true, {3, 0}},
        {"parallel distinct", {0, 0}, {10, 0}, {0, 1}, {10, 1}, false, false, kIntatto},
        {"parallel distinct, extended", {0, 0}, {10, 0}, {0, 1}, {10, 1}, true, false, kIntatto},
        {"collinear, segment-1 end inside", {0, 0}, {10, 0}, {5, 0}, {15, 0}, false, true, {10, 0}},
        {"collinear, segment-1 start inside", {6, 0}, {20, 0}, {5, 0}, {15, 0}, false, true, {6, 0}},
        {"collinear, segment 2 inside segment 1", {0, 0}, {10, 0}, {2, 0}, {5, 0}, false, true, {2, 0}},
        {"collinear diagonal overlap", {0, 0}, {4, 4}, {2, 2}, {6, 6}, false, true, {4, 4}},
        {"collinear vertical overlap", {3, 0}, {3, 10}, {3, 5}, {3, 15}, false, true, {3, 10}},
        {"collinear disjoint", {0, 0}, {4, 0}, {5, 0}, {15, 0}, false, false, kIntatto},
        {"collinear disjoint, extended", {0, 0}, {4, 0}, {5, 0}, {15, 0}, true, true, kIntatto},
        {"extended lines", {0, 0}, {1, 0}, {5, 1}, {5, 2}, true, true, {5, 0}},
        {"same segments not extended", {0, 0}, {1, 0}, {5, 1}, {5, 2}, false, false, {5, 0}},
        // one float step past the end (9.5e-6 m): the product -9.5e-6 is inside the tolerance
        {"just past end", {0, 0}, {10, 0}, {10.000001f, -1}, {10.000001f, 1}, false, true, {10.000001f, 0}},
        // two float steps past the end: -1.9e-5 is outside
        {"past end", {0, 0}, {10, 0}, {10.000002f, -1}, {10.000002f, 1}, false, false, {10.000002f, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for every case, otherwise a point from the case before could hide a missing write.
        TPointF p = kIntatto;
        EXPECT_EQ(core::IntersezioneTraDueLinee(c.a1, c.b1, c.a2, c.b2, c.estendi, p), c.atteso);
        if (c.punto == kIntatto)
            EXPECT_EQ(p, kIntatto) << testo(p);
        else
            expectPunto(c.punto, p);
    }
}

// ---- vehicle against vehicle ----

core::Veicolo rettangolo(std::array<TPointF, 4> c)
{
    core::Veicolo v;
    v.VeicoloDisegno_Vettore_Spigoli = c;
    // Must follow the assignment of the corners, since the box is computed from them.
    core::aggiornaEstremi(v);
    return v;
}

Impronta impronta(std::array<TPointF, 4> c)
{
    // Goes through a vehicle so that footprint and vehicle boxes come from the same routine. In
    // the footprint the maximum comes before the minimum, at positions 4 and 5.
    const auto v = rettangolo(c);
    return {c[0], c[1], c[2], c[3], v.VeicoloDisegno_Spigolo_Max, v.VeicoloDisegno_Spigolo_Min};
}

// The other vehicle: a 4 m square from (10, 10) to (14, 14), edges 0 top, 1 right, 2 bottom, 3 left.
const core::Veicolo kAltro = rettangolo({TPointF{10, 10}, {14, 10}, {14, 14}, {10, 14}});

TEST(VehicleTest, Cases)
{
    // The expected points fix the order of the search: footprint edges in the outer loop, vehicle
    // edges 0 to 3 in the inner one, stopping at the first meeting. In "inner order" the top
    // footprint edge crosses x = 10 and x = 14, and (14, 11) wins because the right edge has the
    // lower number. Touching counts as a hit; lying wholly inside does not, as no edges meet.
    struct Case {
        const char* name;
        Impronta s;
        bool atteso;
        TPointF centro; // kIntatto: not written
    } cases[] = {
        {"entirely to the left", impronta({TPointF{0, 10}, {5, 10}, {5, 12}, {0, 12}}), false, kIntatto},
        // corners overlapping but a box that says otherwise: the box decides, no edge test
        {"box first", {TPointF{9, 11}, {12, 11}, {12, 13}, {9, 13}, {5, 13}, {0, 11}}, false, kIntatto},
        {"boxes and edges touching", impronta({TPointF{5, 10}, {10, 10}, {10, 12}, {5, 12}}), true, {10, 10}},
        {"overlap from the right", impronta({TPointF{12, 11}, {16, 11}, {16, 13}, {12, 13}}), true, {14, 11}},
        // edge [0]-[1] meets the right edge (1) before the left one (3)
        {"inner order", impronta({TPointF{8, 11}, {16, 11}, {16, 13}, {8, 13}}), true, {14, 11}},
        // edge [0]-[1] meets only the left edge; edge [1]-[2] would meet the top edge
        {"outer order", impronta({TPointF{8, 12}, {11, 12}, {11, 8}, {8, 8}}), true, {10, 12}},
        {"contained footprint", impronta({TPointF{11, 11}, {13, 11}, {13, 13}, {11, 13}}), false, kIntatto},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPointF centro = kIntatto;
        EXPECT_EQ(core::VeicoliInCollisione(kAltro, c.s, centro), c.atteso);
        if (c.centro == kIntatto)
            EXPECT_EQ(centro, kIntatto) << testo(centro);
        else
            expectPunto(c.centro, centro);
    }
}

TEST(ObstacleTest, EdgesOnlyNoContainment)
{
    core::Ostacolo o;
    o.OstacoloDisegno_Vettore_Spigoli = {TPointF{10, 10}, {14, 10}, {14, 14}, {10, 14}};
    TPointF centro = kIntatto;
    // Neither a footprint inside the obstacle nor, below, an obstacle inside the footprint is a
    // hit, and both leave the point unwritten.
    EXPECT_FALSE(
        core::VeicoloOstacoloInCollisione(o, {TPointF{11, 11}, {13, 11}, {13, 13}, {11, 13}}, centro));
    EXPECT_FALSE(core::VeicoloOstacoloInCollisione(o, {TPointF{0, 0}, {40, 0}, {40, 40}, {0, 40}}, centro));
    EXPECT_EQ(centro, kIntatto);
    // The same footprint as in the "outer order" vehicle case, and the same point: obstacle edges
    // are searched in the same way, but without any box.
    EXPECT_TRUE(core::VeicoloOstacoloInCollisione(o, {TPointF{8, 12}, {11, 12}, {11, 8}, {8, 8}}, centro));
    expectPunto({10, 12}, centro);
}

} // namespace
