/*
 * Tests the collision maps, the network painted under them and their legends, mostly by probing
 * single pixels of the resulting images. A dot goes to a direction map and an energy map, each
 * with its own switch in the model's settings. MappeCollisioni paints at once and needs its size
 * first, while MappeDifferite keeps the dots and paints when a map is asked for or saved. One long
 * test feeds both the same dots and demands equal images and equal files.
 */
#include "render/legendemappe.h"
#include "render/mappecollisioni.h"
#include "render/mappedifferite.h"
#include "render/pittorirete.h"

#include "core/analysis/scalalegenda.h"
#include "core/model/modello.h"
#include "core/support/error.h"

#include <QImageReader>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

#include "supporto/applicazione.h"
#include "supporto/cartella.h"

namespace {

namespace fs = std::filesystem;

/// A 50 m × 30 m area at 2 pixels per metre with the standard legend scale.
struct MappeCollisioniTest : ::testing::Test {
    core::Modello m;
    render::MappeCollisioni mappe;

    void SetUp() override
    {
        applicazioneGrafica("render_tests");
        m.legenda = core::scalaPredefinita();
        m.parametri.scala = 2.0;
        m.dataset.AreaLavoroX = 50.0;
        m.dataset.AreaLavoroY = 30.0;
        m.formato.setDecimalSeparator(',');
        // The size comes from the working area and the scale, so both must be set before this: 50
        // x 30 m at 2 gives 100 x 60 pixels.
        mappe.prepara(render::dimensioneMappe(m.dataset, m.parametri.scala));
    }
};

core::Ostacolo rettangolo(float x1, float y1, float x2, float y2)
{
    // The corners go round the border in order; swapping two of them would make a polygon that
    // crosses itself.
    core::Ostacolo o;
    o.OstacoloDisegno_Vettore_Spigoli = {{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}};
    return o;
}

QRgb pixel(const QImage& img, int x, int y)
{
    return img.pixel(x, y);
}

TEST(Mappe, PixelOfAPointInMetres)
{
    // These values have exact binary forms, so the comparison needs no tolerance.
    EXPECT_EQ(render::pixelDaMetri({12.5f, 7.25f}, 2.0), QPointF(25.0, 14.5));
    // The double product 0.30000000447... is stored in single precision: 0.30000001192...
    const QPointF p = render::pixelDaMetri({0.1f, 0.1f}, 3.0);
    // 0.3f widened to double is the stored value exactly; the literal 0.3 would not compare equal.
    EXPECT_EQ(p.x(), static_cast<double>(0.3f));
    EXPECT_EQ(p.y(), static_cast<double>(0.3f));
}

TEST(Mappe, MapSizeRoundsHalfToEven)
{
    applicazioneGrafica("render_tests");
    struct Case {
        double x, y, scala;
        // In the last row only the width is zero, yet both sides come out 0: the result is 0 x 0,
        // not 0 x 60.
        QSize attesa;
    } cases[] = {
        {50.0, 30.0, 2.0, {100, 60}},
        {50.25, 30.75, 2.0, {100, 62}}, // 100.5 -> 100, 61.5 -> 62
        {10.0, 10.0, 0.5, {5, 5}},
        {0.0, 30.0, 2.0, {0, 0}}, // no trajectory loaded yet
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        core::Modello m;
        m.dataset.AreaLavoroX = c.x;
        m.dataset.AreaLavoroY = c.y;
        m.parametri.scala = c.scala;
        EXPECT_EQ(render::dimensioneMappe(m.dataset, m.parametri.scala), c.attesa);
        render::MappeCollisioni mappe;
        mappe.prepara(render::dimensioneMappe(m.dataset, m.parametri.scala));
        EXPECT_EQ(mappe.immagineEnergia().size(), c.attesa);
        EXPECT_EQ(mappe.immagineDirezioni().size(), c.attesa);
    }
}

TEST_F(MappeCollisioniTest, PreparedMapsAreTransparent)
{
    const QImage e = mappe.immagineEnergia();
    EXPECT_EQ(pixel(e, 0, 0), 0u);
    // The last pixel of a 100 x 60 image, as indices run to 99 and 59.
    EXPECT_EQ(pixel(e, 99, 59), 0u);
}

TEST_F(MappeCollisioniTest, DotsByDirectionAndEnergy)
{
    struct Case {
        core::TPointF centro;
        // A band includes its lower limit: 2099 still gets 0x006400, while 2100 gets the next
        // colour, 0x008000. 600000 lies above the last threshold and takes the colour of the open
        // band.
        double energia;
        core::Direzione d;
        // The pixel is the one that contains the scaled point, with no rounding to the nearest:
        // (40.2, 20.9) m becomes (80.4, 41.8) and lands on (80, 41).
        int px, py;
        QRgb direzione, energiaAttesa;
    } cases[] = {
        {{12.5f, 7.25f}, 5000.0, core::FR, 25, 14, 0xFFFFA500, 0xFF90EE90},
        {{3.0f, 4.0f}, 2099.0, core::SX, 6, 8, 0xFF0000FF, 0xFF006400},
        {{40.2f, 20.9f}, 2100.0, core::DX, 80, 41, 0xFF006400, 0xFF008000},
        {{0.0f, 0.0f}, 600000.0, core::SX, 0, 0, 0xFF0000FF, 0xFF8B0000},
    };
    for (const auto& c : cases)
        mappe.punto(render::stileMappe(m), c.centro, c.energia, c.d);
    const QImage dir = mappe.immagineDirezioni();
    const QImage en = mappe.immagineEnergia();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.energia);
        EXPECT_EQ(pixel(dir, c.px, c.py), c.direzione);
        EXPECT_EQ(pixel(en, c.px, c.py), c.energiaAttesa);
    }
    // One pixel only: the neighbours of (25, 14.5) stay clear.
    for (auto [x, y] : {std::pair{24, 14}, {26, 14}, {25, 13}, {25, 15}}) {
        // One number carries both coordinates, 2414 for (24, 14); this stays readable because y is
        // below 100.
        SCOPED_TRACE(x * 100 + y);
        EXPECT_EQ(pixel(dir, x, y), 0u);
        EXPECT_EQ(pixel(en, x, y), 0u);
    }
}

TEST_F(MappeCollisioniTest, DotsFollowTheMapSwitchesAndStayInside)
{
    // The style is taken from the model again for each dot, so a switch changed between two dots
    // acts on the second.
    m.impostazioni.DisegnaCollisioniEnergia = false;
    mappe.punto(render::stileMappe(m), {12.5f, 7.25f}, 5000.0, core::FR);
    EXPECT_EQ(pixel(mappe.immagineDirezioni(), 25, 14), 0xFFFFA500u);
    EXPECT_EQ(pixel(mappe.immagineEnergia(), 25, 14), 0u);

    m.impostazioni.DisegnaCollisioniEnergia = true;
    m.impostazioni.DisegnaCollisioniSbandamento = false;
    // A different point from the first dot, so that both maps are still clear at pixel (2, 2).
    mappe.punto(render::stileMappe(m), {1.0f, 1.0f}, 5000.0, core::SX);
    EXPECT_EQ(pixel(mappe.immagineDirezioni(), 2, 2), 0u);
    EXPECT_EQ(pixel(mappe.immagineEnergia(), 2, 2), 0xFF90EE90u);

    // Outside the map (negative, beyond the edge): nothing, and no crash.
    const QImage prima = mappe.immagineEnergia();
    // -0.1 m is -0.2 pixels: cutting the fraction off before the bounds check would turn it into
    // column 0 and paint the edge.
    mappe.punto(render::stileMappe(m), {-0.1f, 5.0f}, 5000.0, core::FR);
    // 50 m is column 100, one past the last.
    mappe.punto(render::stileMappe(m), {50.0f, 5.0f}, 5000.0, core::FR);
    // The direction map is still switched off, so the energy map is the one a stray dot would
    // change.
    EXPECT_EQ(mappe.immagineEnergia(), prima);
}

TEST_F(MappeCollisioniTest, EnergyInNoBandKeepsTheGrey)
{
    // Every ordered comparison with NaN is false, so neither the closed bands nor the open last
    // one takes this energy.
    mappe.punto(render::stileMappe(m), {5.0f, 5.0f}, std::numeric_limits<double>::quiet_NaN(), core::FR);
    EXPECT_EQ(pixel(mappe.immagineEnergia(), 10, 10), 0xFF808080u);
}

TEST_F(MappeCollisioniTest, NetworkPolygonsFillTheirPixelQuadrilateral)
{
    m.rete.Ostacoli.push_back(rettangolo(10, 10, 14, 12)); // pixels (20, 20) - (28, 24)
    core::Arco arco;
    arco.ArcoDisegno_Vettore_Spigoli = {{{30, 2}, {32, 2}, {32, 4}, {30, 4}}};
    m.rete.Archi.push_back(arco);
    mappe.disegnaRete(m.rete, m.parametri.scala);

    for (const QImage& img : {mappe.immagineEnergia(), mappe.immagineDirezioni()}) {
        // The probes are the extreme pixels of the rectangle: from (20, 20) to (28, 24) it covers
        // columns 20 to 27 and rows 20 to 23. The right and bottom edges are left out, and the
        // next loop finds the pixels just beyond the border fully clear.
        for (auto [x, y] : {std::pair{20, 20}, {27, 20}, {27, 23}, {20, 23}, {24, 22}}) {
            SCOPED_TRACE(x * 100 + y);
            const QColor c = img.pixelColor(x, y);
            EXPECT_NEAR(c.alpha(), 204, 1); // 0.8 of 255
            EXPECT_NEAR(c.red(), 0xA9, 1);
            EXPECT_NEAR(c.blue(), 0xA9, 1);
        }
        for (auto [x, y] : {std::pair{19, 20}, {28, 20}, {20, 24}, {20, 19}}) {
            SCOPED_TRACE(x * 100 + y);
            EXPECT_EQ(pixel(img, x, y), 0u);
        }
        // The link spans (30, 2) - (32, 4) m, that is pixels (60, 4) - (64, 8), so (61, 5) is
        // inside and (64, 5) is the first column outside.
        const QColor link = img.pixelColor(61, 5);
        EXPECT_NEAR(link.alpha(), 77, 1); // 0.3 of 255
        EXPECT_NEAR(link.red(), 0x80, 2);
        EXPECT_EQ(pixel(img, 64, 5), 0u);
    }

    // Painting twice darkens what is not opaque.
    mappe.disegnaRete(m.rete, m.parametri.scala);
    // Each pass lets 0.2 of what lies beneath show through, so two passes give an opacity of 0.96,
    // and 0.96 of 255 is 244.8.
    EXPECT_NEAR(mappe.immagineEnergia().pixelColor(24, 22).alpha(), 245, 1); // 1 - 0.2²
}

TEST_F(MappeCollisioniTest, EmptyNetworkLeavesTheMapsAlone)
{
    // Taken after SetUp, which has already prepared the maps; a network without polygons must not
    // count as a change.
    const auto versione = mappe.versione();
    mappe.disegnaRete(m.rete, m.parametri.scala);
    EXPECT_EQ(mappe.versione(), versione);
    EXPECT_EQ(pixel(mappe.immagineEnergia(), 20, 20), 0u);

    QImage nulla;
    // The network now has an obstacle, so it is the null image, and not an empty list, that the
    // call has to cope with.
    m.rete.Ostacoli.push_back(rettangolo(1, 1, 2, 2));
    render::disegnaOstacoli(nulla, m.rete, 2.0); // no trajectory loaded yet: nothing to paint on
    EXPECT_TRUE(nulla.isNull());
}

TEST(Legende, EnergyLabels)
{
    core::NumberFormat virgola;
    virgola.setDecimalSeparator(',');
    const std::vector<double> standard(core::ScalaEnergieStandard.begin(), core::ScalaEnergieStandard.end());
    const QStringList attese{
        QStringLiteral("0 <= E < 2.100"),         QStringLiteral("2.100 <= E < 4.000"),
        QStringLiteral("4.000 <= E < 10.000"),    QStringLiteral("10.000 <= E < 20.000"),
        QStringLiteral("20.000 <= E < 40.000"),   QStringLiteral("40.000 <= E < 70.000"),
        QStringLiteral("70.000 <= E < 100.000"),  QStringLiteral("100.000 <= E < 250.000"),
        QStringLiteral("250.000 <= E < 500.000"), QStringLiteral("E >= 500.000"),
    };
    // Nine thresholds give ten labels: the first starts at a fixed 0 and the last has no upper
    // end. Thousands are grouped with the point because the comma is taken by the decimals.
    EXPECT_EQ(render::etichetteLegendaEnergie(standard, virgola), attese);

    // Stored out of order and with fractions: printed as stored, rounded half away from zero.
    const std::vector<double> modificata{1500.5, 1000, 2.5, 3, 4, 5, 6, 7, 1234567.4};
    const QStringList etichette = render::etichetteLegendaEnergie(modificata, virgola);
    // 1500.5 becomes 1501, where rounding half to even would give 1500; in the same way 2.5 is
    // printed as 3 two labels below.
    EXPECT_EQ(etichette[0], QStringLiteral("0 <= E < 1.501"));
    // A range that no energy can satisfy is printed all the same, as the labels neither sort nor
    // check the thresholds.
    EXPECT_EQ(etichette[1], QStringLiteral("1.501 <= E < 1.000"));
    EXPECT_EQ(etichette[2], QStringLiteral("1.000 <= E < 3"));
    EXPECT_EQ(etichette[9], QStringLiteral("E >= 1.234.567"));

    // With the point as decimal separator the grouping uses the comma.
    core::NumberFormat punto;
    punto.setDecimalSeparator('.');
    EXPECT_EQ(render::etichetteLegendaEnergie(standard, punto)[9], QStringLiteral("E >= 500,000"));
}

TEST(Legende, DirectionLabelsUseTheAngleAsTyped)
{
    EXPECT_EQ(
        render::etichetteLegendaDirezioni("15"),
        (QStringList{QStringLiteral("Collision at   0° (Front)"), QStringLiteral("Collision at -15° (Left)"),
                     QStringLiteral("Collision at +15° (Right)")}));
    // The angle is inserted as text and never parsed, so the trailing zero and even a word after
    // the number survive.
    const QStringList testo = render::etichetteLegendaDirezioni("12,50 gradi");
    EXPECT_EQ(testo[1], QStringLiteral("Collision at -12,50 gradi° (Left)"));
    EXPECT_EQ(testo[2], QStringLiteral("Collision at +12,50 gradi° (Right)"));
}

TEST(Legende, ImageSizesSwatchesAndText)
{
    applicazioneGrafica("render_tests");
    core::NumberFormat formato;
    const std::vector<double> standard(core::ScalaEnergieStandard.begin(), core::ScalaEnergieStandard.end());
    struct Case {
        double scala;
        // At scale 1 the pictures measure 120 x 115 and 100 x 42.5 pixels and grow in proportion,
        // so only the height of the direction legend can meet a half in these rows.
        QSize energie, direzioni;
    } cases[] = {
        {2.0, {240, 230}, {200, 85}},
        {3.0, {360, 345}, {300, 128}}, // 127.5 rounds to even
        {1.0, {120, 115}, {100, 42}},  // 42.5 rounds to even
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scala);
        EXPECT_EQ(render::legendaEnergie(c.scala, standard, formato).size(), c.energie);
        EXPECT_EQ(render::legendaDirezioni(c.scala, "15").size(), c.direzioni);
    }

    // At scale 2 one unit is one pixel: swatch n spans (20, 20 + 20n) - (40, 40 + 20n), filled at
    // opacity 0.6 over white.
    const auto sopraBianco = [](QRgb c) {
        // For the orange 0xFFA500 this gives 255, 201 and 102: a channel at 0 rises to 102 and one
        // at 255 stays there.
        const auto mescola = [](int v) { return qRound(v * 0.6 + 255 * 0.4); };
        return qRgb(mescola(qRed(c)), mescola(qGreen(c)), mescola(qBlue(c)));
    };
    const auto vicino = [](QRgb a, QRgb b) {
        // One step of tolerance absorbs the rounding of the blend; the alpha must be exact, as
        // paint over opaque white stays opaque.
        return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1 &&
               std::abs(qBlue(a) - qBlue(b)) <= 1 && qAlpha(a) == 255;
    };
    const QImage en = render::legendaEnergie(2.0, standard, formato);
    for (int n = 0; n < 10; ++n) {
        SCOPED_TRACE(n);
        // The centre of swatch n, ten pixels inside its borders, so that the edges cannot affect
        // the colour.
        EXPECT_TRUE(vicino(en.pixel(30, 30 + 20 * n), sopraBianco(core::ScalaColoriStandard[n])));
    }
    EXPECT_EQ(en.pixel(10, 100), 0xFFFFFFFFu); // left margin: opaque white
    EXPECT_EQ(en.pixel(45, 100), 0xFFFFFFFFu); // between swatch and label

    const QImage dir = render::legendaDirezioni(2.0, "15");
    const QRgb attesi[] = {0xFFFFA500, 0xFF0000FF, 0xFF008000};
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(vicino(dir.pixel(30, 30 + 20 * n), sopraBianco(attesi[n])));
    }

    // Some grey text in the title band and in the first label's rectangle.
    const auto haTesto = [](const QImage& img, QRect r) {
        // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
        // <= in both loops.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (img.pixel(x, y) != 0xFFFFFFFFu)
                    return true;
        return false;
    };
    // Glyph shapes depend on the installed fonts, so the test asks only for some pixel that is not
    // white. The label rectangles start at x 50, clear of the swatches that end at 40.
    EXPECT_TRUE(haTesto(en, QRect(20, 2, 200, 18)));
    EXPECT_TRUE(haTesto(en, QRect(50, 20, 180, 20)));
    EXPECT_TRUE(haTesto(dir, QRect(50, 60, 140, 20)));
}

TEST_F(MappeCollisioniTest, LegendsFollowTheMapSwitches)
{
    m.impostazioni.DisegnaCollisioniEnergia = false;
    mappe.disegnaLegende(render::stileMappe(m));
    EXPECT_EQ(mappe.immagineLegendaDirezioni().size(), QSize(200, 85));
    EXPECT_TRUE(mappe.immagineLegendaEnergie().isNull());
}

TEST_F(MappeCollisioniTest, SaveWritesTheFourPictures)
{
    const Cartella temporanea;
    const fs::path& cartella = temporanea.percorso;
    mappe.punto(render::stileMappe(m), {12.5f, 7.25f}, 5000.0, core::FR);
    mappe.disegnaLegende(render::stileMappe(m));
    // The text ends each file name; the first flag selects the direction pictures and the second
    // the energy ones, each with its legend.
    mappe.salva(cartella, "3 L.0", true, true);

    const struct {
        const char* nome;
        QSize dimensione;
    } attesi[] = {
        {"Tipi sbandamenti 3 L.0.png", {100, 60}},
        {"Tipi sbandamenti - Legenda 3 L.0.png", {200, 85}},
        {"Collisioni 3 L.0.png", {100, 60}},
        {"Collisioni - Legenda 3 L.0.png", {240, 230}},
    };
    for (const auto& a : attesi) {
        SCOPED_TRACE(a.nome);
        // The path passes through UTF-16, which keeps characters outside ASCII intact whatever the
        // platform's narrow encoding.
        const QImage letta(QString::fromStdU16String((cartella / a.nome).u16string()));
        EXPECT_EQ(letta.size(), a.dimensione);
    }
    // PNG is lossless, so the dot must come back with its exact colour.
    EXPECT_EQ(
        QImage(QString::fromStdU16String((cartella / "Collisioni 3 L.0.png").u16string())).pixel(25, 14),
        0xFF90EE90u);

    // Only the direction pictures; then a folder that does not exist.
    fs::remove_all(cartella);
    fs::create_directories(cartella);
    mappe.salva(cartella, "2,5 L.10", true, false);
    EXPECT_TRUE(fs::exists(cartella / "Tipi sbandamenti 2,5 L.10.png"));
    EXPECT_FALSE(fs::exists(cartella / "Collisioni 2,5 L.10.png"));
    // Saving does not create the folder: a missing one is reported as an error.
    EXPECT_THROW(mappe.salva(cartella / "manca", "3 L.0", true, true), core::Error);
}

TEST_F(MappeCollisioniTest, MapsPaintedAtSaveTimeMatchTheLiveOnes)
{
    // Dots over a network, some of them outside the map, some translucent (blended over what is
    // there) or all opaque (the energy map is then the direction map painted again), the map
    // size given only after the dots, and a new picture that drops the old dots.
    m.rete.Ostacoli = {rettangolo(5.0f, 5.0f, 12.0f, 9.0f)};
    const Cartella temporanea;
    // Declared outside the loop because the checks after it go on with the state left by the
    // second round.
    render::MappeDifferite differite;
    for (const std::uint32_t colore : {0x80FF0000u, 0xFFFF0000u}) {
        SCOPED_TRACE(colore);
        // The second colour of the scale belongs to energies from 2100 to 4000. With energies
        // spread evenly up to 300000, about 19 of the 3000 dots (1900 / 300000) fall there.
        m.legenda.ScalaColori[1] = colore;
        std::mt19937 rng(7);
        // The ranges pass the 50 x 30 m area by 3 m on every side, which yields the dots outside
        // the map.
        std::uniform_real_distribution<float> x(-3.0f, 53.0f), y(-3.0f, 33.0f);
        std::uniform_real_distribution<double> e(0.0, 300000.0);
        const fs::path cartella = temporanea.percorso / std::to_string(colore);
        fs::create_directories(cartella / "vive");
        fs::create_directories(cartella / "differite");

        differite = render::MappeDifferite{};
        render::MappeCollisioni vive;
        vive.prepara(render::dimensioneMappe(m.dataset, m.parametri.scala));
        differite.disegnaRete(m.rete, m.parametri.scala);
        // The live maps never receive this dot; the second disegnaRete call on differite starts
        // the picture again and has to forget it.
        differite.punto(render::stileMappe(m), {1.0f, 1.0f}, 1.0, core::FR); // dropped by the next picture
        vive.disegnaRete(m.rete, m.parametri.scala);
        differite.disegnaRete(m.rete, m.parametri.scala);
        for (int k = 0; k < 3000; ++k) {
            // Point and energy are drawn once and handed to both: drawing them separately for each
            // would advance the generator and give two different sets.
            const core::TPointF c{x(rng), y(rng)};
            const double energia = e(rng);
            const auto d = static_cast<core::Direzione>(k % 3);
            vive.punto(render::stileMappe(m), c, energia, d);
            differite.punto(render::stileMappe(m), c, energia, d);
        }
        // The deferred maps learn their size only here, after all the dots, so they cannot have
        // discarded the outside ones on arrival.
        differite.prepara(render::dimensioneMappe(m.dataset, m.parametri.scala));
        vive.disegnaLegende(render::stileMappe(m));
        differite.disegnaLegende(render::stileMappe(m));

        EXPECT_EQ(differite.mappaDirezioni(), vive.immagineDirezioni());
        EXPECT_EQ(differite.mappaEnergia(), vive.immagineEnergia());
        vive.salva(render::stileMappe(m), cartella / "vive", "3 L.0");
        differite.salva(render::stileMappe(m), cartella / "differite", "3 L.0");
        for (const char* nome : {"Tipi sbandamenti 3 L.0.png", "Tipi sbandamenti - Legenda 3 L.0.png",
                                 "Collisioni 3 L.0.png", "Collisioni - Legenda 3 L.0.png"}) {
            SCOPED_TRACE(nome);
            // Binary mode, so that the bytes are compared with no newline translation.
            std::ifstream a(cartella / "vive" / nome, std::ios::binary),
                b(cartella / "differite" / nome, std::ios::binary);
            const std::string ba((std::istreambuf_iterator<char>(a)), {}),
                bb((std::istreambuf_iterator<char>(b)), {});
            // Two files that failed to open would both read as empty and compare equal.
            EXPECT_FALSE(ba.empty());
            // A plain EXPECT_TRUE keeps a failure from printing the binary contents of both files.
            EXPECT_TRUE(ba == bb);
        }
    }

    // Once written the dots are given back: painting again is refused until a new picture starts.
    differite.rilascia();
    // A std::logic_error and not a core::Error: asking for a map after rilascia() is a mistake of
    // the caller, not a failure of the data or the disk.
    EXPECT_THROW(differite.mappaEnergia(), std::logic_error);
    differite.disegnaRete(m.rete, m.parametri.scala);
    // A fresh object with the same network is the reference. It needs prepara, while differite
    // still has the size it was given before rilascia().
    render::MappeDifferite nuove;
    nuove.disegnaRete(m.rete, m.parametri.scala);
    nuove.prepara(render::dimensioneMappe(m.dataset, m.parametri.scala));
    // Needed beside the comparison below, as two null images would be equal.
    EXPECT_FALSE(differite.mappaEnergia().isNull());
    EXPECT_EQ(differite.mappaEnergia(), nuove.mappaEnergia());

    render::MappeDifferite senzaArea; // no dataset: nothing to write, as for the live maps
    EXPECT_THROW(senzaArea.salva(render::stileMappe(m), fs::temp_directory_path(), "x"), core::Error);
}

TEST_F(MappeCollisioniTest, EmptyPictureIsAnError)
{
    // An existing folder, so that the error can come only from the missing picture.
    const fs::path cartella = fs::temp_directory_path();
    render::MappeCollisioni vuote; // never prepared: nothing to write
    EXPECT_THROW(vuote.salva(cartella, "x", false, true), core::Error);
}

TEST_F(MappeCollisioniTest, WorkerDrawsWhileTheViewerCopies)
{
    std::thread lavoratore([&] {
        // The integer division moves down one metre every 100 dots, so the 3000 dots cover rows 0
        // to 29 and each of the 50 columns twice per row.
        for (int i = 0; i < 3000; ++i)
            mappe.punto(render::stileMappe(m), {static_cast<float>(i % 50), static_cast<float>(i / 100)},
                        5000.0, core::SX);
    });
    for (int i = 0; i < 200; ++i) {
        // The copy is taken while the worker may be painting and the test holds no lock, so mappe
        // itself has to keep punto and the copying apart.
        const QImage copia = mappe.immagineDirezioni();
        ASSERT_EQ(copia.size(), QSize(100, 60));
    }
    // Joined before the last copy, so that all the dots are in it.
    lavoratore.join();
    const QImage fine = mappe.immagineDirezioni();
    EXPECT_EQ(fine.pixel(98, 58), 0xFF0000FFu); // the last dot: (49, 29) m
}

} // namespace
