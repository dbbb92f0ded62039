/*
 * Draws the occurrence table as a line chart with a square marker at the plotted points. Both axes
 * are fitted to the data first, because the widths of their tick labels decide where the plot area
 * lies, and the two closures from value to pixel depend on that area. Titles, grid and frame come
 * next and the series last, on top of them. An empty table still gives titles and grid, on the
 * default ranges of `ScalaAsse`.
 */
#include "render/graficofrequenze.h"

#include "render/colors.h"
#include "render/cornicegrafico.h"
#include "render/scalaasse.h"

#include "core/analysis/frequenze.h"
#include "core/text/numberformat.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace render {

namespace {

constexpr double LatoMarcatore = 5.0;

} // namespace

QImage immagineGraficoFrequenze(QSize dimensione, const core::DatiFrequenze& dati,
                                const core::NumberFormat& formato)
{
    QImage img = telaGrafico(dimensione);
    if (img.isNull())
        return img;

    const auto& x = dati.VettoreEnergia;
    const auto& y = dati.VettoreFrequenza;
    // Only pairs count: if one column is longer, its surplus values affect neither the ranges nor,
    // with n at zero, whether a series is drawn.
    const std::size_t n = std::min(x.size(), y.size());
    ScalaAsse sx, sy;
    if (n > 0) {
        const auto [xmin, xmax] = std::minmax_element(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
        const auto [ymin, ymax] = std::minmax_element(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n));
        sx = scalaAutomatica(*xmin, *xmax);
        sy = scalaAutomatica(static_cast<double>(*ymin), static_cast<double>(*ymax));
    }
    const std::vector<double> tx = taccheAsse(sx), ty = taccheAsse(sy);

    PittoreGrafico grafico(img);
    QPainter& p = grafico.pittore();
    const double larghezzaEtichette = grafico.larghezzaEtichette(ty, formato);
    // Room on the right for half the last label of the bottom axis, centred on its tick.
    const double margineDestro = std::max(16.0, grafico.larghezzaEtichette({tx.back()}, formato) / 2.0 + 4.0);
    const double riga = grafico.riga();
    // The left margin holds the rotated axis title, then the tick labels: with lines of 14 pixels
    // and labels 30 wide, the plot starts at 8 + 14 + 4 + 30 + 6 = 62. The bottom margin holds two
    // lines, tick labels above the axis title.
    const QRectF piano(
        QPointF(8.0 + riga + 4.0 + larghezzaEtichette + 6.0, 8.0 + grafico.altezzaTitolo() + 8.0),
        QPointF(dimensione.width() - margineDestro, dimensione.height() - (8.0 + riga + 4.0 + riga + 6.0)));
    if (piano.width() < 1.0 || piano.height() < 1.0)
        return img;

    auto px = [&](double v) {
        // On an axis from 0 to 50, the value 25 falls halfway across the plot.
        return piano.left() + (v - sx.minimo) / (sx.massimo - sx.minimo) * piano.width();
    };
    auto py = [&](double v) {
        return piano.bottom() - (v - sy.minimo) / (sy.massimo - sy.minimo) * piano.height();
    };

    // Title and axis titles.
    grafico.titolo(QStringLiteral("Frequency"), dimensione.width());
    // Font and pen are those `titolo` leaves on the painter, so this text must follow that call.
    p.drawText(QRectF(piano.left(), dimensione.height() - 8.0 - riga, piano.width(), riga), Qt::AlignCenter,
               QStringLiteral("Values"));
    // After the turn by -90 degrees, the local x axis runs up the picture and the local y axis to
    // the right. The rectangle therefore covers the columns from 8 to 8 + `riga`, centred on the
    // plot's height. Restoring undoes the turn, which would otherwise apply to the grid and the
    // series too.
    p.save();
    p.translate(8.0, piano.center().y());
    p.rotate(-90.0);
    p.drawText(QRectF(-piano.height() / 2.0, 0.0, piano.height(), riga), Qt::AlignCenter,
               QStringLiteral("Frequency"));
    p.restore();

    // Grid, ticks and their labels.
    grafico.grigliaVerticale(piano, tx, px, formato);
    grafico.grigliaOrizzontale(piano, ty, py, larghezzaEtichette, formato);
    grafico.cornice(piano);

    // The series in file order, then a square at every point; of a long table, the points that
    // change the picture.
    if (n > 0) {
        // The result holds indices into the two columns. The ranges and the plot's rounded pixel
        // size are passed along because which points matter depends on how they fall on the
        // pixels.
        const std::vector<std::size_t> scelti = core::puntiVisibili(
            x, y, sx.minimo, sx.massimo, sy.minimo, sy.massimo, static_cast<int>(std::lround(piano.width())),
            static_cast<int>(std::lround(piano.height())));
        QPolygonF linea;
        linea.reserve(static_cast<qsizetype>(scelti.size()));
        for (const std::size_t i : scelti)
            linea << QPointF(px(x[i]), py(static_cast<double>(y[i])));
        // The clip is 5 pixels wider than the plot on each side, so a marker on the edge, which
        // reaches 2.5 pixels beyond it, is drawn whole.
        p.setClipRect(piano.adjusted(-LatoMarcatore, -LatoMarcatore, LatoMarcatore, LatoMarcatore));
        p.setPen(QPen(argb(ColoreDatiGrafico), 2.0));
        p.drawPolyline(linea);
        // Without a pen the squares measure exactly `LatoMarcatore`; an outline would enlarge
        // them.
        p.setPen(Qt::NoPen);
        p.setBrush(argb(ColoreDatiGrafico));
        for (const QPointF& q : linea)
            p.drawRect(QRectF(q.x() - LatoMarcatore / 2.0, q.y() - LatoMarcatore / 2.0, LatoMarcatore,
                              LatoMarcatore));
    }
    return img;
}

} // namespace render
