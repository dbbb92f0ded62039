// The dangerous-area maps: bands, legends, a pane probed at its pixels, the fast PNG writer, and the
// pictures written one at a time against those a window draws.

#include "render/mappearee.h"
#include "render/pngwriter.h"

#include "core/analysis/aree.h"
#include "core/model/modello.h"
#include "core/support/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "supporto/applicazione.h"
#include "supporto/cartella.h"

namespace {

namespace fs = std::filesystem;
using core::MembroAree;
using core::PannelloAree;

TEST(BandeAree, BoundariesAreSharedAndARangeOfZeroIsBandNine)
{
    const render::IntervalloAree dieci = render::intervalloAree({0.0, 37.0, 100.0});
    EXPECT_EQ(dieci.min, 0.0);
    EXPECT_EQ(dieci.max, 100.0);
    EXPECT_EQ(dieci.passo, 10.0);
    // A step that is not exact in binary: each bound is the same number for both bands.
    const render::IntervalloAree inesatto = render::intervalloAree({0.1, 0.7});
    const struct {
        const char* nome;
        render::IntervalloAree r;
        double v;
        int banda;
    } casi[] = {
        {"minimum", dieci, 0.0, 0},
        {"just below the first bound", dieci, std::nextafter(10.0, 0.0), 0},
        {"first bound", dieci, 10.0, 1},
        {"ninth bound", dieci, 90.0, 9},
        {"maximum", dieci, 100.0, 9},
        {"bound 3 of an inexact step", inesatto, inesatto.limite(3), 3},
        {"below bound 3", inesatto, std::nextafter(inesatto.limite(3), 0.0), 2},
        {"range 0", render::intervalloAree({5.0, 5.0}), 5.0, 9},
        {"range 0 at zero", render::intervalloAree({0.0, 0.0, 0.0}), 0.0, 9},
        {"no value", dieci, NAN, -1},
    };
    for (const auto& c : casi)
        EXPECT_EQ(render::bandaAree(c.v, c.r), c.banda) << c.nome;
}

TEST(BandeAree, LegendLabelsWithGroupingAndOneDecimal)
{
    applicazioneGrafica("render_tests");
    core::NumberFormat f;
    f.setDecimalSeparator(',');
    const QStringList etichette = render::etichetteLegendaAree(render::intervalloAree({0.0, 25000.0}), f);
    ASSERT_EQ(etichette.size(), 10);
    EXPECT_EQ(etichette[0].toStdString(), "0,0 <= E < 2.500,0");
    EXPECT_EQ(etichette[9].toStdString(), "22.500,0 <= E < 25.000,0");
    for (const QString& e : render::etichetteLegendaAree(render::intervalloAree({0.0, 0.0}), f))
        EXPECT_EQ(e.toStdString(), "0,0 <= E < 0,0");

    const QImage legenda = render::legendaAree(2.0, render::intervalloAree({0.0, 1.0}), f);
    EXPECT_EQ(legenda.size(), QSize(260, 230));
    EXPECT_EQ(render::legendaAree(1.0, render::intervalloAree({0.0, 1.0}), f).size(), QSize(130, 115));
    // Swatch 0 light grey, swatch 9 dark red, both at 0.6 over white.
    const auto sopraBianco = [](std::uint32_t c, int canale) {
        return static_cast<int>(std::lround(0.6 * ((c >> canale) & 0xFF) + 0.4 * 255));
    };
    const QColor zero = legenda.pixelColor(30, 30);
    const QColor nove = legenda.pixelColor(30, 210);
    EXPECT_NEAR(zero.red(), sopraBianco(0xFFD3D3D3u, 16), 1);
    EXPECT_NEAR(nove.red(), sopraBianco(0xFF8B0000u, 16), 1);
    EXPECT_NEAR(nove.green(), sopraBianco(0xFF8B0000u, 8), 1);
}

/// A 40 m × 50 m area at 2 pixels per metre, cells of 5 m (10 pixels): a collision of 1000 J in
/// cell (6, 3) on layer 0, one of 500 J with an obstacle in cell (8, 1), a link over row 9. The
/// header covers the top 50 pixels.
struct PannelloTest : ::testing::Test {
    core::Modello m;
    void SetUp() override
    {
        applicazioneGrafica("render_tests");
        m.formato.setDecimalSeparator(',');
        m.parametri.scala = 2.0;
        m.dataset.AreaLavoroX = 40.0;
        m.dataset.AreaLavoroY = 50.0;
        m.dataset.CartellaDelFile = "/non/usata";
        core::DimensionaGriglie(m.risultati.aree, 40.0, 50.0, 5.0);
        std::vector<std::string> console;
        core::PosizionaCollisioneSullaGriglia(m.risultati.aree, {17.0f, 32.0f}, 1000.0, 40.0, 0, console);
        core::PosizionaCollisioneSullaGriglia(m.risultati.aree, {7.0f, 42.0f}, 500.0, 20.0,
                                              core::StratoOstacoli, console);
        core::Arco arco;
        arco.ArcoDisegno_Vettore_Spigoli = {core::TPointF{0.0f, 46.0f}, core::TPointF{40.0f, 46.0f},
                                            core::TPointF{40.0f, 49.0f}, core::TPointF{0.0f, 49.0f}};
        m.rete.Archi.push_back(arco);
    }
    QImage pannello(MembroAree membro, PannelloAree p)
    {
        const auto valori = core::valoriPannello(m.risultati.aree, membro, p);
        return render::mappaAree(m, membro, p, valori, render::intervalloAree(valori))
            .convertToFormat(QImage::Format_ARGB32);
    }
};

constexpr int kTolleranzaCanale = 1; // the painter blends in 8 bits, premultiplied

void expectColore(const QImage& img, int x, int y, std::uint32_t argb, int alfa)
{
    const QRgb p = img.pixel(x, y);
    EXPECT_NEAR(qAlpha(p), alfa, kTolleranzaCanale) << x << "," << y;
    if (alfa == 0)
        return;
    EXPECT_NEAR(qRed(p), qRed(argb), kTolleranzaCanale) << x << "," << y;
    EXPECT_NEAR(qGreen(p), qGreen(argb), kTolleranzaCanale) << x << "," << y;
    EXPECT_NEAR(qBlue(p), qBlue(argb), kTolleranzaCanale) << x << "," << y;
}

TEST_F(PannelloTest, APaneProbedAtItsPixels)
{
    const QImage vv = pannello(MembroAree::EnergiaTotale, PannelloAree::VeicoloVeicolo);
    ASSERT_EQ(vv.size(), QSize(80, 100));
    expectColore(vv, 35, 65, 0xFF8B0000u, 153); // the maximum: band 9 at 0.6
    expectColore(vv, 15, 75, 0, 0);             // an empty cell: band 0, nothing
    expectColore(vv, 35, 95, 0xFF808080u, 77);  // the link at 0.3, in an empty cell
    expectColore(vv, 30, 75, 0xFFD3D3D3u, 255); // a vertical grid line (3 cells of 10 pixels)
    expectColore(vv, 15, 80, 0xFFD3D3D3u, 255); // a horizontal one
    // The obstacle's cell is empty in this pane, full in the vehicle-obstacle one.
    expectColore(vv, 15, 85, 0, 0);
    const QImage vo = pannello(MembroAree::EnergiaTotale, PannelloAree::VeicoloOstacolo);
    expectColore(vo, 15, 85, 0xFF8B0000u, 153);
    expectColore(vo, 35, 65, 0, 0);
    // The header text, dark green, near the top left corner.
    bool intestazione = false;
    for (int y = 10; y < 50 && !intestazione; ++y)
        for (int x = 10; x < 80 && !intestazione; ++x)
            intestazione = vv.pixel(x, y) == 0xFF006400u;
    EXPECT_TRUE(intestazione);
}

TEST_F(PannelloTest, APaneWithOneValueIsBandNineEverywhere)
{
    // Every cell of the pane holds 0: the step is 0 and no band below 9 holds.
    m.risultati.aree.AreeMorti.assign(m.risultati.aree.AreeMorti.size(), 0.0);
    const QImage vo = pannello(MembroAree::Morti, PannelloAree::VeicoloOstacolo);
    expectColore(vo, 15, 85, 0xFF8B0000u, 153);
    expectColore(vo, 75, 65, 0xFF8B0000u, 153);
}

TEST_F(PannelloTest, HalfAPixelOfWidthRoundsToEven)
{
    m.dataset.AreaLavoroX = 25.25; // 50.5 pixels
    const QImage vv = pannello(MembroAree::EnergiaTotale, PannelloAree::VeicoloVeicolo);
    EXPECT_EQ(vv.width(), 50);
}

TEST_F(PannelloTest, PicturesPaintedOneAtATimeAreThoseTheWindowsDraw)
{
    const Cartella temporanea;
    const fs::path& dir = temporanea.percorso;
    render::dipingiESalvaAree(m, dir / "uno");
    const auto tutte = render::disegnaAree(m);
    int file = 0;
    for (const core::DefinizioneMembroAree& d : core::MembriAree()) {
        render::salvaImmaginiAree(tutte[static_cast<std::size_t>(d.membro)], d.membro, dir / "finestre", "3",
                                  "0");
        for (const PannelloAree p : core::PannelliAree)
            for (const core::FileAree tipo : {core::FileAree::Mappa, core::FileAree::Legenda}) {
                const std::string nome = core::nomeFileAree(d.membro, p, tipo, "3", "0");
                const std::string a = leggi(dir / "uno" / nome);
                ASSERT_FALSE(a.empty()) << nome;
                EXPECT_EQ(a, leggi(dir / "finestre" / nome)) << nome;
                ++file;
            }
    }
    EXPECT_EQ(file, 48);
}

TEST(PngVeloce, ReadsBackAsThePicture)
{
    applicazioneGrafica("render_tests");
    const Cartella temporanea;
    const fs::path& dir = temporanea.percorso;
    std::mt19937 rng(5);
    // Small, and large enough to be compressed in two halves; translucent pixels among them.
    for (const QSize dimensione : {QSize(7, 5), QSize(1500, 900)}) {
        QImage img(dimensione, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        for (int k = 0; k < 4000; ++k) {
            const int x = static_cast<int>(rng() % dimensione.width()),
                      y = static_cast<int>(rng() % dimensione.height());
            img.setPixel(
                x, y,
                qPremultiply(qRgba(int(rng() % 256), int(rng() % 256), int(rng() % 256), int(rng() % 256))));
        }
        const fs::path file = dir / "prova.png";
        render::writePngFast(img, file);
        const QImage letta(QString::fromStdString(file.string()));
        ASSERT_FALSE(letta.isNull());
        EXPECT_TRUE(letta.convertToFormat(QImage::Format_ARGB32) ==
                    img.convertToFormat(QImage::Format_ARGB32));
    }
    try {
        render::writePngFast(QImage(4, 4, QImage::Format_ARGB32_Premultiplied), dir / "manca" / "x.png");
        ADD_FAILURE() << "a picture in a missing folder was written";
    } catch (const core::Error& e) {
        EXPECT_NE(std::string(e.what()).find("x.png"), std::string::npos) << e.what();
    }
    EXPECT_THROW(render::writePngFast(QImage(), dir / "vuota.png"), core::Error);
}

} // namespace
