/*
 * Supplies the canvas and the common parts of the charts: fonts, title, labelled grid lines and
 * frame. A chart first makes its canvas with `telaGrafico`, wraps it in a `PittoreGrafico`,
 * measures its labels to settle the plot area, and then draws. The drawing methods share one
 * painter and leave pen and font changed; `titolo` is what puts the label font on it, so it has to
 * come before any label.
 */
#include "render/cornicegrafico.h"

#include "render/colors.h"

#include "core/text/numberformat.h"

#include <QPen>

#include <algorithm>

namespace render {

namespace {

constexpr std::uint32_t ColoreSfondo = 0xFFFFFFFFu;
constexpr std::uint32_t ColoreAssi = 0xFF8C8C8Cu;
constexpr std::uint32_t ColoreGriglia = 0xFFE0E0E0u;
constexpr std::uint32_t ColoreTesto = 0xFF404040u;

QFont caratterePixel(int pixel, bool grassetto)
{
    // A size in pixels keeps the text the same height whatever resolution the canvas declares.
    QFont f;
    f.setPixelSize(pixel);
    if (grassetto)
        f.setBold(true);
    return f;
}

// Measuring and drawing both take their text from here, so a width found by `larghezzaEtichette`
// fits the labels drawn later with the same format.
QString testo(double v, const core::NumberFormat& formato)
{
    return QString::fromStdString(formato.general(v));
}

} // namespace

QImage telaGrafico(QSize dimensione)
{
    if (dimensione.width() < 1 || dimensione.height() < 1)
        return {};
    QImage img(dimensione, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return img;
    // 3780 dots per metre × 0.0254 metres per inch gives 96.01 dots per inch.
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    img.fill(argb(ColoreSfondo));
    return img;
}

// Members are initialised in the order of their declaration, so the fonts must stay declared
// before the metrics built from them. The painter draws straight into `tela`, which must outlive
// it.
PittoreGrafico::PittoreGrafico(QImage& tela)
    : p_(&tela), carattere_(caratterePixel(11, false)), grassetto_(caratterePixel(14, true)),
      metrica_(carattere_), metricaTitolo_(grassetto_)
{
    p_.setRenderHint(QPainter::Antialiasing, true);
    p_.setRenderHint(QPainter::TextAntialiasing, true);
}

double PittoreGrafico::larghezzaEtichette(const std::vector<double>& tacche,
                                          const core::NumberFormat& formato) const
{
    double larghezza = 0.0;
    for (const double v : tacche)
        larghezza = std::max(larghezza, metrica_.horizontalAdvance(testo(v, formato)));
    return larghezza;
}

void PittoreGrafico::titolo(const QString& t, int larghezza)
{
    // This text pen stays set on return, as does the label font, and a caller can draw further
    // text with them.
    p_.setPen(argb(ColoreTesto));
    p_.setFont(grassetto_);
    p_.drawText(QRectF(0, 8.0, larghezza, metricaTitolo_.height()), Qt::AlignCenter, t);
    p_.setFont(carattere_);
}

void PittoreGrafico::grigliaOrizzontale(const QRectF& piano, const std::vector<double>& tacche,
                                        const std::function<double(double)>& py, double larghezzaEtichette,
                                        const core::NumberFormat& formato)
{
    const double h = riga();
    for (const double v : tacche) {
        const double u = py(v);
        // Line and label alternate, so both pens are set again at each tick.
        p_.setPen(QPen(argb(ColoreGriglia), 1.0));
        p_.drawLine(QPointF(piano.left(), u), QPointF(piano.right(), u));
        p_.setPen(argb(ColoreTesto));
        // The label's box is one line high and centred on the grid line, ending 6 pixels before
        // the plot. For a line at 210 and a height of 14 it runs from 203 to 217.
        p_.drawText(QRectF(piano.left() - 6.0 - larghezzaEtichette, u - h / 2.0, larghezzaEtichette, h),
                    Qt::AlignRight | Qt::AlignVCenter, testo(v, formato));
    }
}

void PittoreGrafico::grigliaVerticale(const QRectF& piano, const std::vector<double>& tacche,
                                      const std::function<double(double)>& px,
                                      const core::NumberFormat& formato)
{
    const double h = riga();
    for (const double v : tacche) {
        const double u = px(v);
        p_.setPen(QPen(argb(ColoreGriglia), 1.0));
        p_.drawLine(QPointF(u, piano.top()), QPointF(u, piano.bottom()));
        p_.setPen(argb(ColoreTesto));
        // Each label is centred in a box reaching 60 pixels to either side of its tick, so
        // neighbouring boxes may overlap without shifting the text.
        p_.drawText(QRectF(u - 60.0, piano.bottom() + 4.0, 120.0, h), Qt::AlignHCenter | Qt::AlignTop,
                    testo(v, formato));
    }
}

void PittoreGrafico::cornice(const QRectF& piano)
{
    p_.setPen(QPen(argb(ColoreAssi), 1.0));
    // A chart may leave its last fill colour on the painter, as the box plot does with its
    // diamonds. With that brush the frame would be filled and cover the plot.
    p_.setBrush(Qt::NoBrush);
    p_.drawRect(piano);
}

} // namespace render
