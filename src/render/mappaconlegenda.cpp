/*
 * Composes a background, a map and a legend into one picture. The size from dimensione rules the
 * rest: when it is empty nothing is painted, and the image function allocates exactly that size
 * before lending its painter to the same drawing routine.
 */
#include "render/mappaconlegenda.h"

#include <cmath>

#include <QPainter>

namespace render {

QSize MappaConLegenda::dimensione() const
{
    if (mappa.isNull() || dimensioneMappa.isEmpty())
        return {};
    QRectF tutto(QPointF(0, 0), dimensioneMappa);
    if (!legenda.isNull() && !dimensioneLegenda.isEmpty())
        tutto = tutto.united(QRectF(posizioneLegenda, dimensioneLegenda));
    // Rounded up so that a partly covered last pixel is kept: a map 100.2 wide with a legend
    // ending at 130.5 gives 131.
    return QSize(static_cast<int>(std::ceil(tutto.right())), static_cast<int>(std::ceil(tutto.bottom())));
}

void disegnaMappaConLegenda(QPainter& pittore, const MappaConLegenda& m)
{
    const QSize d = m.dimensione();
    if (d.isEmpty())
        return;
    pittore.save();
    pittore.setRenderHint(QPainter::SmoothPixmapTransform, false);
    pittore.fillRect(QRect(QPoint(0, 0), d), Qt::white);
    const QRectF area(QPointF(0, 0), m.dimensioneMappa);
    if (!m.sfondo.isNull())
        pittore.drawImage(area, m.sfondo);
    pittore.drawImage(area, m.mappa);
    if (!m.legenda.isNull() && !m.dimensioneLegenda.isEmpty())
        pittore.drawImage(QRectF(m.posizioneLegenda, m.dimensioneLegenda), m.legenda);
    pittore.restore();
}

QImage immagineMappaConLegenda(const MappaConLegenda& m)
{
    const QSize d = m.dimensione();
    if (d.isEmpty())
        return {};
    // The new pixels are uninitialised; the white fill covers them all.
    QImage immagine(d, QImage::Format_ARGB32);
    QPainter pittore(&immagine);
    disegnaMappaConLegenda(pittore, m);
    pittore.end();
    return immagine;
}

} // namespace render
