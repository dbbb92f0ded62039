#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <filesystem>
#include <vector>

namespace core {
struct EsitoConfronto;
class NumberFormat;
} // namespace core

namespace render {

/// Default size of a box plot picture, pixels.
inline constexpr QSize DimensioneGraficoScatole{640, 420};

/// The box plot of one figure across alternatives, on white: a box per alternative, left to
/// right, its name below it, from the lower to the upper quartile with the median across it,
/// whiskers to the most extreme values within 1.5 interquartile ranges (`core::scatolaBaffi`),
/// the values beyond them as rings, every replication as a small dot and the mean as a diamond.
/// `titolo` above; the values' axis on the left, widened to round steps, its labels in `formato`.
/// An alternative without values gets no box. Null when a side is below one pixel.
QImage graficoScatole(const QString& titolo, const std::vector<QString>& nomi,
                      const std::vector<std::vector<double>>& valori, const core::NumberFormat& formato,
                      QSize dimensione = DimensioneGraficoScatole);

/// The box plots of the key figures of a comparison (those `core::FigureDataset` marks), one per
/// figure, written into `cartella` as `core::NomiConfronto::grafico`. Throws core::Error naming
/// the picture that cannot be written.
void salvaGraficiConfronto(const core::EsitoConfronto& esito, const std::filesystem::path& cartella,
                           const core::NumberFormat& formato);

} // namespace render
