#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

/// Draws the product logo, a crescent moon over a road running to the horizon, in `colore`
/// inside the square centred in `area`.
void disegnaLogo(QPainter& painter, const QRectF& area, const QColor& colore);

/// The logo in white on the product orange, as the windows' icon.
QIcon iconaLogo();
