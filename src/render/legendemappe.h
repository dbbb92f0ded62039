#pragma once

#include "core/text/numberformat.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace render {

struct StileMappe;

/// Titles of the two legends of the collision maps.
inline constexpr const char* TitoloLegendaEnergie = "Energy color gradient";
inline constexpr const char* TitoloLegendaDirezioni = "Distraction types";

/// The ten row labels of the energy legend, top to bottom, for thresholds `ScalaEnergie` (J),
/// printed as stored (no sorting) with the pattern ",0" of `formato`: "0 <= E < S0",
/// "S0 <= E < S1", ..., "E >= S8". A missing threshold prints as 0.
QStringList etichetteLegendaEnergie(const std::vector<double>& ScalaEnergie,
                                    const core::NumberFormat& formato);

/// The three row labels of the distraction-type legend; `angolo` is the angle box's text as
/// typed (UTF-8), not reformatted.
QStringList etichetteLegendaDirezioni(const std::string& angolo);

/// A legend of `larghezza` × `altezza` units of `scala` / 2 pixels on opaque white: a swatch of
/// each colour down the left (20 units high, at opacity 0.6), the title above them and each label
/// beside its swatch, title and labels reaching to `fineTesti` units (clipped at the edge). Null
/// when a side rounds to 0 pixels or exceeds 32767.
QImage legendaConCampioni(double scala, double larghezza, double altezza,
                          std::span<const std::uint32_t> colori, const QString& titolo,
                          const QStringList& etichette, int fineTesti);

/// The energy legend at drawing scale `scala` (pixels per metre; the legend is laid out in
/// units of scala / 2): 240 × 230 units on opaque white, ten swatches in the standard band
/// colours, the title and the labels of `etichetteLegendaEnergie`. Null when a side rounds to 0
/// pixels or exceeds 32767.
QImage legendaEnergie(double scala, const std::vector<double>& ScalaEnergie,
                      const core::NumberFormat& formato);
/// The same for a map style: its scale, thresholds and number format.
QImage legendaEnergie(const StileMappe& stile);

/// The distraction-type legend: 200 × 85 units of scala / 2 on opaque white, swatches orange,
/// blue and green, the title and the labels of `etichetteLegendaDirezioni`.
QImage legendaDirezioni(double scala, const std::string& angolo);
/// The same for a map style: its scale and angle text.
QImage legendaDirezioni(const StileMappe& stile);

} // namespace render
