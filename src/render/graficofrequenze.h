#pragma once

#include <QImage>
#include <QSize>

namespace core {
struct DatiFrequenze;
class NumberFormat;
} // namespace core

namespace render {

/// The line chart of an occurrence table without the chart widgets (so the batch command can
/// draw it): a white `dimensione` picture titled "Frequency", the values on the bottom axis
/// ("Values"), the counts on the left one ("Frequency"), both ranges automatic and widened to
/// round steps, the points joined in file order (not sorted) with a small square at each.
/// Tick labels use `formato`. A null picture when either side is below one pixel.
QImage immagineGraficoFrequenze(QSize dimensione, const core::DatiFrequenze& dati,
                                const core::NumberFormat& formato);

} // namespace render
