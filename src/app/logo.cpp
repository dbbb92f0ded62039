/*
 * Draws the logo as vector shapes at whatever size is asked, using coordinates given as fractions
 * of the side. disegnaLogo renders it on a separate transparent layer at device resolution and
 * lays that over the caller's painter, while iconaLogo does the same over an orange disc for
 * several icon sizes.
 */
#include "app/logo.h"

#include <algorithm>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

/// The logo on a transparent layer of `lato` pixels; the road's dashes are cut out of it, so it
/// is drawn apart and then laid over whatever lies beneath.
QImage stratoLogo(int lato, const QColor& colore)
{
    QImage strato(lato, lato, QImage::Format_ARGB32_Premultiplied);
    strato.fill(Qt::transparent);
    QPainter painter(&strato);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF q(0, 0, lato, lato);
    // Maps fractions of the side to pixels, with y growing downward: at side 200, p(0.5, 0.52) is
    // (100, 104).
    const auto p = [&q](double x, double y) {
        return QPointF(q.left() + x * q.width(), q.top() + y * q.height());
    };

    // Outer ring.
    painter.setPen(QPen(colore, lato * 0.045));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the ellipse, so half its width, 0.0225 of the side, falls outside; the
    // 0.03 inset keeps the ring from being cut at the image edge.
    painter.drawEllipse(q.adjusted(lato * 0.03, lato * 0.03, -lato * 0.03, -lato * 0.03));

    // Crescent moon: a disc minus a shifted disc.
    QPainterPath luna;
    luna.addEllipse(QRectF(p(0.22, 0.17), QSizeF(lato * 0.28, lato * 0.28)));
    QPainterPath ombra;
    ombra.addEllipse(QRectF(p(0.30, 0.13), QSizeF(lato * 0.28, lato * 0.28)));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colore);
    painter.drawPath(luna.subtracted(ombra));

    // The sleeper's "z z".
    QFont font = painter.font();
    font.setBold(true);
    // Small sides would truncate to 0, which is not a valid pixel size: at side 16 the second
    // letter gets 1.44, so 1.
    font.setPixelSize(std::max(1, static_cast<int>(lato * 0.13)));
    painter.setFont(font);
    painter.setPen(colore);
    painter.drawText(QRectF(p(0.56, 0.18), p(0.70, 0.34)), Qt::AlignCenter, QStringLiteral("z"));
    font.setPixelSize(std::max(1, static_cast<int>(lato * 0.09)));
    painter.setFont(font);
    painter.drawText(QRectF(p(0.68, 0.12), p(0.80, 0.26)), Qt::AlignCenter, QStringLiteral("z"));

    // Road: a trapezoid narrowing to the horizon, clipped by the ring.
    QPainterPath cerchio;
    cerchio.addEllipse(q.adjusted(lato * 0.06, lato * 0.06, -lato * 0.06, -lato * 0.06));
    QPainterPath strada;
    strada.moveTo(p(0.47, 0.52));
    strada.lineTo(p(0.53, 0.52));
    strada.lineTo(p(0.86, 1.0));
    strada.lineTo(p(0.14, 1.0));
    strada.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colore);
    painter.drawPath(strada.intersected(cerchio));

    // Horizon line.
    painter.setPen(QPen(colore, lato * 0.02, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(p(0.12, 0.52), p(0.88, 0.52));

    // Centre dashes, cut out of the road and growing toward the viewer.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    const double tratti[][2] = {{0.56, 0.60}, {0.65, 0.72}, {0.78, 0.88}};
    for (const auto& t : tratti) {
        // Half-width grows with distance below the horizon at 0.52: 0.006 at y 0.56, 0.022 at y
        // 0.88.
        const double w0 = 0.004 + (t[0] - 0.52) * 0.05, w1 = 0.004 + (t[1] - 0.52) * 0.05;
        QPainterPath tratto;
        tratto.moveTo(p(0.5 - w0, t[0]));
        tratto.lineTo(p(0.5 + w0, t[0]));
        tratto.lineTo(p(0.5 + w1, t[1]));
        tratto.lineTo(p(0.5 - w1, t[1]));
        tratto.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawPath(tratto);
    }
    return strato;
}

} // namespace

void disegnaLogo(QPainter& painter, const QRectF& area, const QColor& colore)
{
    const double lato = std::min(area.width(), area.height());
    const QRectF q(area.center().x() - lato / 2, area.center().y() - lato / 2, lato, lato);
    const double scala = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Scaled by the device pixel ratio and rounded, so a side of 190 at ratio 2 gives a 380 pixel
    // layer that stays sharp when drawn into q. The minimum of 1 avoids a null image.
    const QImage strato = stratoLogo(std::max(1, static_cast<int>(lato * scala + 0.5)), colore);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(q, strato);
    painter.restore();
}

QIcon iconaLogo()
{
    QIcon icona;
    for (int lato : {16, 32, 64, 128}) {
        QImage logo(lato, lato, QImage::Format_ARGB32_Premultiplied);
        logo.fill(Qt::transparent);
        {
            // Each painter lives in its own block because an image accepts one active painter at a
            // time, and painting must end before the pixmap is made.
            QPainter painter(&logo);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgba(0xFFF67F00));
            painter.drawEllipse(QRectF(0, 0, lato, lato));
        }
        {
            QPainter painter(&logo);
            disegnaLogo(painter, QRectF(0, 0, lato, lato), Qt::white);
        }
        icona.addPixmap(QPixmap::fromImage(logo));
    }
    return icona;
}
