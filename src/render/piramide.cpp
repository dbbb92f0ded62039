/*
 * Paints the frequency pyramid on a white picture: the band geometry is computed from the size as
 * given, the picture itself has whole-pixel sides, and each band is then filled as one polygon
 * from the base up.
 */
#include "render/piramide.h"

#include "render/colors.h"

#include "core/analysis/frequenze.h"
#include "core/text/numberformat.h"

#include <QPainter>
#include <QPolygonF>

#include <array>

namespace render {

namespace {

constexpr std::uint32_t ColoreSfondo = 0xFFFFFFFFu;
constexpr std::array<std::uint32_t, 5> ColoriBande{0xFF008000u, 0xFF808000u, 0xFF9ACD32u, 0xFFFFFF00u,
                                                   0xFFFFA500u};
constexpr std::uint32_t ColoreBandeSuccessive = 0xFF808080u;
constexpr std::uint32_t ColoreVertice = 0xFFFF0000u;
constexpr double OpacitaBande = 0.8;

} // namespace

QImage immaginePiramide(QSizeF dimensione, const std::vector<double>& percentuali)
{
    const double W = dimensione.width(), H = dimensione.height();
    const double w = core::roundHalfEven(W), h = core::roundHalfEven(H);
    // The rounded sides are tested, so 0.6 passes as 1 while 0.5 becomes 0 and is refused. The
    // negated test also catches NaN, before the casts to int.
    if (!(w >= 1.0 && h >= 1.0) || w > 32767.0 || h > 32767.0)
        return {};
    QImage img(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return img;
    img.fill(argb(ColoreSfondo));

    const std::vector<core::BandaPiramide> bande = core::bandePiramide(W, H, percentuali);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    // Over the white ground pure red comes out as (255, 51, 51), since 0.2 × 255 = 51 shows
    // through.
    p.setOpacity(OpacitaBande);
    for (std::size_t r = 0; r < bande.size(); ++r) {
        const core::BandaPiramide& b = bande[r];
        // The last band wins over the palette: with seven classes the sixth is grey and the
        // seventh red, and a single class is red.
        const bool vertice = r + 1 == bande.size();
        const std::uint32_t colore =
            vertice ? ColoreVertice : (r < ColoriBande.size() ? ColoriBande[r] : ColoreBandeSuccessive);
        // Corners go to the canvas in single precision, as every point of the pictures.
        auto punto = [](double x, double y) { return QPointF(static_cast<float>(x), static_cast<float>(y)); };
        QPolygonF poligono;
        poligono << punto(b.sinistraBasso, b.yBasso) << punto(b.sinistraAlto, b.yAlto);
        if (!vertice)
            poligono << punto(b.destraAlto, b.yAlto);
        poligono << punto(b.destraBasso, b.yBasso);
        p.setBrush(argb(colore));
        p.drawPolygon(poligono);
    }
    return img;
}

} // namespace render
