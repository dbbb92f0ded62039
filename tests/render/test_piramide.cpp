/*
 * Paints the pyramid and the frequency chart into images and checks their sizes and sampled
 * pixels. For the pyramid, the sample rows come from the bands core::bandePiramide computes for
 * the same size and shares, and suBianco gives the blended colour that pixelVicino compares. The
 * chart is judged by counting pixels of one exact colour, with data and without.
 */
#include "render/graficofrequenze.h"
#include "render/piramide.h"

#include "core/analysis/frequenze.h"
#include "core/text/numberformat.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "supporto/applicazione.h"

namespace {

/// A colour filled at opacity 0.8 over white.
QColor suBianco(QRgb colore)
{
    // The cast truncates, so the added 0.5 rounds to nearest: 128 gives 102.4 + 51 + 0.5 = 153.9,
    // hence 153.
    auto mescola = [](int c) { return static_cast<int>(c * 0.8 + 255 * 0.2 + 0.5); };
    return QColor(mescola(qRed(colore)), mescola(qGreen(colore)), mescola(qBlue(colore)));
}

void pixelVicino(const QImage& img, int x, int y, QColor atteso)
{
    const QColor c = img.pixelColor(x, y);
    // A difference of up to 2 per channel is accepted, since blending in 8 bits may round
    // differently.
    EXPECT_LE(std::abs(c.red() - atteso.red()), 2) << x << "," << y;
    EXPECT_LE(std::abs(c.green() - atteso.green()), 2) << x << "," << y;
    EXPECT_LE(std::abs(c.blue() - atteso.blue()), 2) << x << "," << y;
}

TEST(Piramide, BandsFromTheBaseUpInTheirColoursWithTheRedApexInside)
{
    // Seven classes of one occurrence each: 14,286 % each. Read back from three-decimal texts
    // they would add up to 100,002 %; the computed ones leave the apex its own share.
    const std::vector<double> p(7, 100.0 / 7.0);
    const QImage img = render::immaginePiramide(QSizeF(494, 529), p);
    ASSERT_EQ(img.size(), QSize(494, 529));
    const QRgb colori[] = {0xFF008000, 0xFF808000, 0xFF9ACD32, 0xFFFFFF00,
                           0xFFFFA500, 0xFF808080, 0xFFFF0000};
    const auto bande = core::bandePiramide(494, 529, p);
    // Must stop here on a mismatch, because the loop indexes the seven colours by band.
    ASSERT_EQ(bande.size(), 7u);
    for (std::size_t r = 0; r < bande.size(); ++r) {
        SCOPED_TRACE(r);
        // Halfway up the band, away from the edges it shares with its neighbours; column 247 is
        // the middle of 494.
        const int y = static_cast<int>((bande[r].yBasso + bande[r].yAlto) / 2);
        pixelVicino(img, 247, y, suBianco(colori[r]));
    }
    pixelVicino(img, 247, 28, suBianco(0xFFFF0000)); // just under the apex
    pixelVicino(img, 247, 10, Qt::white);            // above it
    pixelVicino(img, 25, 100, Qt::white);            // beside the triangle
    pixelVicino(img, 247, 520, Qt::white);           // below the base
}

TEST(Piramide, SizeRoundedHalfToEvenAndNothingWithoutClasses)
{
    // Rounding halves upwards would give 101 for the width; 101.5 becomes 102 either way.
    EXPECT_EQ(render::immaginePiramide(QSizeF(100.5, 101.5), {50, 50}).size(), QSize(100, 102));
    const QImage vuota = render::immaginePiramide(QSizeF(200, 200), {});
    ASSERT_FALSE(vuota.isNull());
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 200; x += 7)
            ASSERT_EQ(vuota.pixel(x, y), 0xFFFFFFFFu);
    // A width of 0.2 rounds to 0, and a QImage without columns is null.
    EXPECT_TRUE(render::immaginePiramide(QSizeF(0.2, 100), {100}).isNull());
}

TEST(GraficoFrequenze, DrawsTheSeriesOnlyWhenThereArePoints)
{
    applicazioneGrafica("render_tests");
    core::NumberFormat formato;
    formato.setDecimalSeparator(',');
    auto puntiSerie = [](const QImage& img) {
        int n = 0;
        // Exact equality leaves out blended edge pixels, so the test below asks for a loose
        // minimum.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == 0xFF209FDFu ? 1 : 0;
        return n;
    };
    core::DatiFrequenze d;
    d.VettoreEnergia = {0, 1000, 2000, 500000};
    d.VettoreFrequenza = {280, 223, 144, 3};
    const QImage img = render::immagineGraficoFrequenze(QSize(400, 318), d, formato);
    ASSERT_EQ(img.size(), QSize(400, 318));
    EXPECT_GT(puntiSerie(img), 100);
    EXPECT_EQ(puntiSerie(render::immagineGraficoFrequenze(QSize(400, 318), core::DatiFrequenze{}, formato)),
              0);
}

} // namespace
