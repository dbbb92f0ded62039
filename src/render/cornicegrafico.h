#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace core {
class NumberFormat;
}

namespace render {

/// The colour of a chart's data: the frequency series, the comparison's boxes.
inline constexpr std::uint32_t ColoreDatiGrafico = 0xFF209FDFu;

/// A chart's canvas of `dimensione`, 96 dots per inch, cleared to white; a null image when the
/// size is empty or cannot be allocated.
QImage telaGrafico(QSize dimensione);

/// What every chart shares: the painter on its canvas (antialiased), the label font of 11
/// pixels and the title font of 14 pixels bold, the title centred at the top, the horizontal
/// grid lines with their value labels left of the plot (and vertical ones labelled below it), and
/// the plot's frame.
class PittoreGrafico {
public:
    explicit PittoreGrafico(QImage& tela);

    QPainter& pittore() { return p_; }
    const QFont& carattere() const { return carattere_; }
    const QFontMetricsF& metrica() const { return metrica_; }
    double altezzaTitolo() const { return metricaTitolo_.height(); }
    /// The height of a line of labels.
    double riga() const { return metrica_.height(); }

    /// The widest label of the values `tacche` in the general format of `formato`.
    double larghezzaEtichette(const std::vector<double>& tacche, const core::NumberFormat& formato) const;
    /// The title centred across `larghezza` pixels at the top; the label font is set after it.
    void titolo(const QString& testo, int larghezza);
    /// A grid line across `piano` at each value of `tacche` (at height `py(v)`), each labelled
    /// right-aligned in the `larghezzaEtichette` pixels left of the plot.
    void grigliaOrizzontale(const QRectF& piano, const std::vector<double>& tacche,
                            const std::function<double(double)>& py, double larghezzaEtichette,
                            const core::NumberFormat& formato);
    /// A grid line down `piano` at each value of `tacche` (at `px(v)`), each labelled centred
    /// under the plot.
    void grigliaVerticale(const QRectF& piano, const std::vector<double>& tacche,
                          const std::function<double(double)>& px, const core::NumberFormat& formato);
    /// The frame of the plot.
    void cornice(const QRectF& piano);

private:
    QPainter p_;
    QFont carattere_;
    QFont grassetto_;
    QFontMetricsF metrica_;
    QFontMetricsF metricaTitolo_;
};

} // namespace render
