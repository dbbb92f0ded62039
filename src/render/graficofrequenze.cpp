#include "render/graficofrequenze.h"

#include "render/colors.h"
#include "render/scalaasse.h"

#include "core/analysis/frequenze.h"
#include "core/text/numberformat.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace render {

namespace {

constexpr std::uint32_t ColoreSfondo = 0xFFFFFFFFu;
constexpr std::uint32_t ColoreSerie = 0xFF209FDFu;
constexpr std::uint32_t ColoreAssi = 0xFF8C8C8Cu;
constexpr std::uint32_t ColoreGriglia = 0xFFE0E0E0u;
constexpr std::uint32_t ColoreTesto = 0xFF404040u;
constexpr double LatoMarcatore = 5.0;

} // namespace

QImage immagineGraficoFrequenze(QSize dimensione, const core::DatiFrequenze& dati,
                                const core::NumberFormat& formato)
{
    if (dimensione.width() < 1 || dimensione.height() < 1)
        return {};
    QImage img(dimensione, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return img;
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    img.fill(argb(ColoreSfondo));

    const auto& x = dati.VettoreEnergia;
    const auto& y = dati.VettoreFrequenza;
    const std::size_t n = std::min(x.size(), y.size());
    ScalaAsse sx, sy;
    if (n > 0) {
        const auto [xmin, xmax] = std::minmax_element(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
        const auto [ymin, ymax] = std::minmax_element(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n));
        sx = scalaAutomatica(*xmin, *xmax);
        sy = scalaAutomatica(static_cast<double>(*ymin), static_cast<double>(*ymax));
    }
    const std::vector<double> tx = taccheAsse(sx), ty = taccheAsse(sy);

    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QFont carattere;
    carattere.setPixelSize(11);
    QFont titolo = carattere;
    titolo.setPixelSize(14);
    titolo.setBold(true);
    const QFontMetricsF metrica(carattere);
    const QFontMetricsF metricaTitolo(titolo);

    auto larghezzaTesto = [&](double v) {
        return metrica.horizontalAdvance(QString::fromStdString(formato.general(v)));
    };
    double larghezzaEtichette = 0.0;
    for (const double v : ty)
        larghezzaEtichette = std::max(larghezzaEtichette, larghezzaTesto(v));
    // Room on the right for half the last label of the bottom axis, centred on its tick.
    const double margineDestro = std::max(16.0, larghezzaTesto(tx.back()) / 2.0 + 4.0);
    const double riga = metrica.height();
    const QRectF piano(
        QPointF(8.0 + riga + 4.0 + larghezzaEtichette + 6.0, 8.0 + metricaTitolo.height() + 8.0),
        QPointF(dimensione.width() - margineDestro, dimensione.height() - (8.0 + riga + 4.0 + riga + 6.0)));
    if (piano.width() < 1.0 || piano.height() < 1.0)
        return img;

    auto px = [&](double v) {
        return piano.left() + (v - sx.minimo) / (sx.massimo - sx.minimo) * piano.width();
    };
    auto py = [&](double v) {
        return piano.bottom() - (v - sy.minimo) / (sy.massimo - sy.minimo) * piano.height();
    };

    // Title and axis titles.
    p.setPen(argb(ColoreTesto));
    p.setFont(titolo);
    p.drawText(QRectF(0, 8.0, dimensione.width(), metricaTitolo.height()), Qt::AlignCenter,
               QStringLiteral("Frequency"));
    p.setFont(carattere);
    p.drawText(QRectF(piano.left(), dimensione.height() - 8.0 - riga, piano.width(), riga), Qt::AlignCenter,
               QStringLiteral("Values"));
    p.save();
    p.translate(8.0, piano.center().y());
    p.rotate(-90.0);
    p.drawText(QRectF(-piano.height() / 2.0, 0.0, piano.height(), riga), Qt::AlignCenter,
               QStringLiteral("Frequency"));
    p.restore();

    // Grid, ticks and their labels.
    for (const double v : tx) {
        const double u = px(v);
        p.setPen(QPen(argb(ColoreGriglia), 1.0));
        p.drawLine(QPointF(u, piano.top()), QPointF(u, piano.bottom()));
        p.setPen(argb(ColoreTesto));
        p.drawText(QRectF(u - 60.0, piano.bottom() + 4.0, 120.0, riga), Qt::AlignHCenter | Qt::AlignTop,
                   QString::fromStdString(formato.general(v)));
    }
    for (const double v : ty) {
        const double u = py(v);
        p.setPen(QPen(argb(ColoreGriglia), 1.0));
        p.drawLine(QPointF(piano.left(), u), QPointF(piano.right(), u));
        p.setPen(argb(ColoreTesto));
        p.drawText(QRectF(piano.left() - 6.0 - larghezzaEtichette, u - riga / 2.0, larghezzaEtichette, riga),
                   Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(formato.general(v)));
    }
    p.setPen(QPen(argb(ColoreAssi), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(piano);

    // The series in file order, then a square at every point; of a long table, the points that
    // change the picture.
    if (n > 0) {
        const std::vector<std::size_t> scelti = core::puntiVisibili(
            x, y, sx.minimo, sx.massimo, sy.minimo, sy.massimo, static_cast<int>(std::lround(piano.width())),
            static_cast<int>(std::lround(piano.height())));
        QPolygonF linea;
        linea.reserve(static_cast<qsizetype>(scelti.size()));
        for (const std::size_t i : scelti)
            linea << QPointF(px(x[i]), py(static_cast<double>(y[i])));
        p.setClipRect(piano.adjusted(-LatoMarcatore, -LatoMarcatore, LatoMarcatore, LatoMarcatore));
        p.setPen(QPen(argb(ColoreSerie), 2.0));
        p.drawPolyline(linea);
        p.setPen(Qt::NoPen);
        p.setBrush(argb(ColoreSerie));
        for (const QPointF& q : linea)
            p.drawRect(QRectF(q.x() - LatoMarcatore / 2.0, q.y() - LatoMarcatore / 2.0, LatoMarcatore,
                              LatoMarcatore));
    }
    return img;
}

} // namespace render
