// The dangerous-area maps: bands, legends, a pane probed at its pixels, the fast PNG writer, and the
// pictures written one at a time against those a window draws.

#include "render/mappearee.h"
#include "render/pngwriter.h"

#include "core/analysis/aree.h"
#include "core/model/modello.h"
#include "core/support/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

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

TEST_F(PannelloTest, PicturesPaintedTwoAtATimeAreThoseTheWindowsDraw)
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

TEST_F(PannelloTest, AMapThatCannotBeWrittenIsNamedOnceTheOthersAre)
{
    const Cartella temporanea;
    const fs::path dir = temporanea.percorso / "aree";
    // A folder in the place of a map of the third member: that file cannot be written.
    const core::MembroAree terzo = core::MembriAree()[2].membro;
    const std::string bloccata =
        core::nomeFileAree(terzo, PannelloAree::VeicoloOstacolo, core::FileAree::Mappa, "3", "0");
    fs::create_directories(dir / bloccata);
    try {
        render::dipingiESalvaAree(m, dir);
        ADD_FAILURE() << "no error";
    } catch (const core::Error& e) {
        EXPECT_NE(std::string(e.what()).find(bloccata), std::string::npos) << e.what();
    }
    for (const core::DefinizioneMembroAree& d : core::MembriAree())
        for (const PannelloAree p : core::PannelliAree) {
            const std::string mappa = core::nomeFileAree(d.membro, p, core::FileAree::Mappa, "3", "0");
            if (mappa != bloccata) {
                EXPECT_TRUE(fs::is_regular_file(dir / mappa)) << mappa;
            }
            EXPECT_FALSE(
                fs::exists(dir / core::nomeFileAree(d.membro, p, core::FileAree::Legenda, "3", "0")));
        }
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

/// A PNG file as the writer makes it (8-bit RGBA), decoded here rather than by the picture reader:
/// chunk checksums checked, the image data inflated with its zlib wrapper (so a wrong Adler-32 of
/// the rows fails) and the row filters undone.
struct PngDecodificata {
    int larghezza = 0, altezza = 0;
    std::vector<std::uint8_t> rgba; ///< straight, row after row
};

PngDecodificata decodificaPng(const std::string& file)
{
    const auto numero = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[at])) << 24 |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[at + 1])) << 16 |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[at + 2])) << 8 |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[at + 3]));
    };
    const auto byte = [&](std::size_t at) { return reinterpret_cast<const Bytef*>(file.data() + at); };
    PngDecodificata out;
    if (file.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0) {
        ADD_FAILURE() << "no PNG signature";
        return {};
    }
    std::string dati;
    bool fine = false;
    for (std::size_t at = 8; !fine;) {
        if (at + 12 > file.size() || at + 12 + numero(at) > file.size()) {
            ADD_FAILURE() << "a chunk cut short at byte " << at;
            return {};
        }
        const std::uint32_t n = numero(at);
        const std::string tipo = file.substr(at + 4, 4);
        EXPECT_EQ(crc32(0L, byte(at + 4), n + 4), numero(at + 8 + n)) << tipo;
        if (tipo == "IHDR") {
            out.larghezza = static_cast<int>(numero(at + 8));
            out.altezza = static_cast<int>(numero(at + 12));
            EXPECT_EQ(file.substr(at + 16, 5), std::string("\x08\x06\0\0\0", 5)) << "8-bit RGBA";
        } else if (tipo == "IDAT") {
            dati += file.substr(at + 8, n);
        }
        fine = tipo == "IEND";
        at += 12 + n;
        if (fine) {
            EXPECT_EQ(at, file.size()) << "bytes after the end";
        }
    }
    const std::size_t riga = static_cast<std::size_t>(out.larghezza) * 4 + 1;
    std::vector<std::uint8_t> filtrate(riga * static_cast<std::size_t>(out.altezza) + 1);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef*>(dati.data());
    z.avail_in = static_cast<uInt>(dati.size());
    z.next_out = filtrate.data();
    z.avail_out = static_cast<uInt>(filtrate.size());
    const int esito = inflate(&z, Z_FINISH);
    const std::string messaggio = z.msg ? z.msg : "";
    const std::size_t letti = z.total_out, avanzati = z.avail_in;
    inflateEnd(&z);
    if (esito != Z_STREAM_END) {
        ADD_FAILURE() << "the image data do not inflate: " << esito << " " << messaggio;
        return {};
    }
    EXPECT_EQ(letti, filtrate.size() - 1) << "filtered rows";
    EXPECT_EQ(avanzati, 0u) << "data after the zlib stream";
    out.rgba.reserve(static_cast<std::size_t>(out.altezza) * (riga - 1));
    std::vector<std::uint8_t> sopra(riga - 1, 0);
    for (std::size_t y = 0; y < static_cast<std::size_t>(out.altezza); ++y) {
        const std::uint8_t* f = filtrate.data() + y * riga;
        // The writer uses "Up" only; "None" is read as well.
        if (f[0] != 0 && f[0] != 2) {
            ADD_FAILURE() << "filter " << int(f[0]) << " on row " << y;
            return {};
        }
        for (std::size_t i = 0; i + 1 < riga; ++i)
            sopra[i] = static_cast<std::uint8_t>(f[i + 1] + (f[0] == 2 ? sopra[i] : 0));
        out.rgba.insert(out.rgba.end(), sopra.begin(), sopra.end());
    }
    return out;
}

/// A premultiplied pixel with its components as they are, in range or not.
QRgb grezzo(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

TEST(PngVeloce, EveryPixelDividedBackAsThePictureConversionDoesIt)
{
    applicazioneGrafica("render_tests");
    const Cartella temporanea;
    std::mt19937 rng(11);
    const auto casuale = [&] {
        const std::uint32_t a = rng() % 256;
        return grezzo(a, rng() % (a + 1), rng() % (a + 1), rng() % (a + 1));
    };

    // Every (alpha, component) pair on every channel, components above alpha included (no valid
    // premultiplied picture has them, the conversion still gives each a value); an odd width so
    // that the pairs fall at every place of a row.
    QImage coppie(251, 262, QImage::Format_ARGB32_Premultiplied);
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(coppie.width() * coppie.height()); ++i) {
        const std::uint32_t a = (i >> 8) & 0xFF, v = i & 0xFF;
        reinterpret_cast<QRgb*>(coppie.scanLine(static_cast<int>(i) / coppie.width()))[i % 251] =
            grezzo(a, v, 255 - v, (v * 7 + 3) & 0xFF);
    }

    // Large enough for two halves (the bottom one starts at row 500, filtered against row 499):
    // mostly transparent, a band of repeated rows, single pixels at the ends of rows, a row of
    // zero alpha that is not zero, translucent and opaque pixels.
    QImage grande(1100, 1000, QImage::Format_ARGB32_Premultiplied);
    grande.fill(Qt::transparent);
    const auto metti = [&](int x, int y, QRgb p) { reinterpret_cast<QRgb*>(grande.scanLine(y))[x] = p; };
    metti(0, 0, casuale());
    for (int x = 100; x < 900; ++x) {
        const QRgb p = x % 3 ? casuale() : grezzo(255, rng() % 256, rng() % 256, rng() % 256);
        for (int y = 300; y < 311; ++y)
            metti(x, y, p);
    }
    for (int x = 0; x < grande.width(); ++x)
        metti(x, 499, casuale());
    metti(1099, 500, casuale());
    metti(0, 750, casuale());
    metti(1099, 750, casuale());
    metti(640, 800, grezzo(0, 0x12, 0x34, 0x56));
    for (int x = 1000; x < grande.width(); ++x)
        metti(x, 999, casuale());

    // Straight colours are made premultiplied first, as before writing.
    QImage diritta(33, 7, QImage::Format_ARGB32);
    for (int y = 0; y < diritta.height(); ++y)
        for (int x = 0; x < diritta.width(); ++x)
            diritta.setPixel(x, y,
                             qRgba(int(rng() % 256), int(rng() % 256), int(rng() % 256), int(rng() % 256)));

    const struct {
        const char* nome;
        const QImage& img;
    } casi[] = {{"every pair", coppie}, {"two halves", grande}, {"straight colours", diritta}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const fs::path file = temporanea.percorso / "prova.png";
        render::writePngFast(c.img, file);
        const PngDecodificata letta = decodificaPng(leggi(file));
        const QImage premoltiplicata = c.img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage attesa = premoltiplicata.convertToFormat(QImage::Format_RGBA8888);
        ASSERT_EQ(letta.larghezza, attesa.width());
        ASSERT_EQ(letta.altezza, attesa.height());
        const std::size_t riga = static_cast<std::size_t>(attesa.width()) * 4;
        int diversi = 0;
        for (int y = 0; y < attesa.height(); ++y) {
            const std::uint8_t* a = attesa.constScanLine(y);
            const std::uint8_t* l = letta.rgba.data() + static_cast<std::size_t>(y) * riga;
            for (std::size_t i = 0; i < riga; i += 4)
                if (std::memcmp(a + i, l + i, 4) != 0 && ++diversi <= 5)
                    ADD_FAILURE() << "pixel " << i / 4 << "," << y << " " << std::hex
                                  << premoltiplicata.pixel(static_cast<int>(i / 4), y) << ": read "
                                  << std::dec << int(l[i]) << " " << int(l[i + 1]) << " " << int(l[i + 2])
                                  << " " << int(l[i + 3]) << ", converted " << int(a[i]) << " "
                                  << int(a[i + 1]) << " " << int(a[i + 2]) << " " << int(a[i + 3]);
        }
        EXPECT_EQ(diversi, 0);
    }
}

} // namespace
