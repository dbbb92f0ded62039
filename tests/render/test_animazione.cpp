#include "render/animazione.h"

#include "../core/scenari.h"

#include <QColor>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using core::TPointF;

constexpr double kDt = 0.5;
constexpr double kScala = 2.0;

/// A crossing: car "1" drives east along y 8..10 at 36 km/h (5 m per instant) up to instant 4,
/// where its driver looks away, and stands at x 22 from instant 5 on. Car "2" comes down the
/// cross street x 30..32 at 36 km/h (its nose at y 5k - 18). Distracted from instant 4, car 1
/// would have gone straight on to x 30..34 at instant 6, into car 2: instant 6 is the collision's.
core::Traiettorie incrocio()
{
    core::Traiettorie t;
    for (int k = 0; k < 10; ++k) {
        t.nuovoIstante(kDt);
        const double tempo = k * kDt;
        const bool distratto = k <= 4;
        prova::aggiungiVeicolo(t, "1", 1, tempo, TPointF{distratto ? 5.0f * k : 22.0f, 10.0f}, 0.0,
                               distratto ? 36.0 : 0.0, 4.0, 2.0);
        prova::aggiungiVeicolo(t, "2", 2, tempo, TPointF{30.0f, 5.0f * k - 22.0f}, 90.0, 36.0, 4.0, 2.0);
    }
    t.completaSegnaposto(kDt);
    return t;
}

core::Ostacolo palo(float x, float y)
{
    core::Ostacolo o;
    o.Tipo = "rigido";
    o.OstacoloDisegno_Vettore_Spigoli = {TPointF{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
    return o;
}

/// The pixel at (x, y) metres: the middle of the pixel square there.
QColor pixel(const QImage& img, double x, double y)
{
    return img.pixelColor(static_cast<int>(x * kScala), static_cast<int>(y * kScala));
}

void expectColore(const QColor& reale, int r, int g, int b, double alfa)
{
    EXPECT_NEAR(reale.red(), r, 2);
    EXPECT_NEAR(reale.green(), g, 2);
    EXPECT_NEAR(reale.blue(), b, 2);
    EXPECT_NEAR(reale.alphaF(), alfa, 0.01);
}

TEST(AnimationPicture, CrossingAtTheCollisionInstant)
{
    const core::Traiettorie t = incrocio();
    core::Rete rete;
    rete.Ostacoli = {palo(2, 2)};
    core::ImpostazioniAnimazione imp;
    imp.durata = 1.0; // N = 2
    imp.scala = kScala;
    const core::QuadroAnimazione q = core::quadroAvanti(t, rete.Ostacoli, 6, imp);
    ASSERT_EQ(q.colpi.size(), 1u); // car 1 from instant 5, straight on and veering right
    ASSERT_EQ(q.colpi[0].proiezioni.size(), 2u);

    const QImage img = render::disegnaQuadroAnimazione(t, rete, q, QSize(100, 60), kScala);
    ASSERT_EQ(img.size(), QSize(100, 60));
    SCOPED_TRACE("probes");
    expectColore(pixel(img, 45.0, 25.0), 0, 0, 0, 0.0);        // nothing painted
    expectColore(pixel(img, 2.5, 2.5), 0xA9, 0xA9, 0xA9, 0.8); // the pole
    expectColore(pixel(img, 25.5, 9.0), 0, 0x80, 0, 0.8);      // car 1 standing at instant 6
    expectColore(pixel(img, 21.0, 9.0), 0, 0, 0xFF, 0.5);      // car 1 where it looked away
    expectColore(pixel(img, 33.5, 9.0), 0xFF, 0, 0, 0.5);      // car 1 straight on at instant 6

    // The crosses are drawn last, opaque: each arm of 4 m (8 px) has a red pixel at its middle.
    for (const auto& p : q.colpi[0].proiezioni) {
        const auto& h = p.croce[0];
        const auto& v = p.croce[1];
        EXPECT_DOUBLE_EQ(h.x2 - h.x1, 8.0);
        EXPECT_DOUBLE_EQ(v.y2 - v.y1, 8.0);
        const int cx = static_cast<int>(v.x1), cy = static_cast<int>(h.y1);
        for (const auto& [x, y] :
             {std::pair{cx - 3, cy}, std::pair{cx + 3, cy}, std::pair{cx, cy - 3}, std::pair{cx, cy + 3}}) {
            bool rosso = false;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    rosso = rosso || img.pixel(x + dx, y + dy) == 0xFFFF0000u;
            EXPECT_TRUE(rosso) << x << ", " << y;
        }
    }
}

TEST(AnimationPicture, StepBackPaintsTheVehiclesOnly)
{
    const core::Traiettorie t = incrocio();
    core::Rete rete;
    rete.Ostacoli = {palo(2, 2)};
    const QImage img =
        render::disegnaQuadroAnimazione(t, rete, core::quadroIndietro(6), QSize(100, 60), kScala);
    expectColore(pixel(img, 2.5, 2.5), 0, 0, 0, 0.0);
    expectColore(pixel(img, 25.5, 9.0), 0, 0x80, 0, 0.8);
    // No working area: no picture.
    EXPECT_TRUE(
        render::disegnaQuadroAnimazione(t, rete, core::quadroIndietro(6), QSize(0, 0), kScala).isNull());
}

} // namespace
