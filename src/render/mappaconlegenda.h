#pragma once

#include <QImage>
#include <QPointF>
#include <QSizeF>

class QPainter;

namespace render {

/// A collision map and the legend over it, as the main window shows them: the background layer
/// (may be null) and the map stretched over `dimensioneMappa` pixels at the origin, the legend
/// stretched over `dimensioneLegenda` at `posizioneLegenda`.
struct MappaConLegenda {
    QImage sfondo;
    QImage mappa;
    QSizeF dimensioneMappa;
    QImage legenda;
    QPointF posizioneLegenda;
    QSizeF dimensioneLegenda;

    /// Pixel size of the whole picture: the map and the legend, from the origin; empty without a map.
    QSize dimensione() const;
};

/// Paints `m` with `pittore` on a white ground of `m.dimensione()`, pixel for pixel (no smoothing).
void disegnaMappaConLegenda(QPainter& pittore, const MappaConLegenda& m);

/// The same as an opaque picture; null when there is no map.
QImage immagineMappaConLegenda(const MappaConLegenda& m);

} // namespace render
