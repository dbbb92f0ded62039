/*
 * Builds the legends of the collision maps, one for energy classes and one for collision
 * directions, as white pictures with a title and a column of swatches with labels. Both go through
 * `legendaConCampioni`, which lays them out in abstract units and multiplies by half the map scale
 * to get pixels. The label builders run first, and their strings are matched to the colours by
 * index. The overloads taking a `StileMappe` pick the same inputs out of the style.
 */
#include "render/legendemappe.h"

#include "render/colors.h"

#include "core/analysis/scalalegenda.h"
#include "render/mappecollisioni.h"
#include <QFont>
#include <QPainter>

#include <array>
#include <span>

namespace render {

namespace {

constexpr std::uint32_t ColoreBianco = 0xFFFFFFFFu;
constexpr std::uint32_t ColoreTesto = 0xFF808080u;
constexpr std::uint32_t ColoreTrattoLegenda = 0xFFD3D3D3u;
constexpr double OpacitaCampioni = 0.6;
// Orange, blue and green follow the order front, left, right of `etichetteLegendaDirezioni`; the
// two lists must be changed together.
constexpr std::array<std::uint32_t, 3> ColoriCampioniDirezioni{0xFFFFA500u, 0xFF0000FFu, 0xFF008000u};

/// A legend bitmap of `larghezza` × `altezza` units of `a` pixels, cleared to opaque white;
/// 96 dots per inch so that the font sizes below are exact pixel sizes.
QImage tela(double larghezza, double altezza, double a)
{
    const double w = core::roundHalfEven(larghezza * a);
    const double h = core::roundHalfEven(altezza * a);
    // The negated test also rejects NaN, for which every comparison is false. The upper limit
    // keeps the casts to int below in range.
    if (!(w >= 1.0 && h >= 1.0) || w > 32767.0 || h > 32767.0)
        return {};
    QImage img(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return img;
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    img.fill(argb(ColoreBianco));
    return img;
}

/// The common set-up of both legends: light stroke (set, as the swatches are filled only),
/// Times New Roman at 14 units, grey text.
void preparaPittore(QPainter& p, double a)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setPen(QPen(argb(ColoreTrattoLegenda), 1.0));
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    // Points at 96 dpi: 14·a pixels of em height, fractional sizes included.
    font.setPointSizeF(14.0 * a * 72.0 / 96.0);
    p.setFont(font);
}

void campione(QPainter& p, const QRectF& r, std::uint32_t colore)
{
    // Saving and restoring confines the opacity to this swatch. At 0.6 over white, a colour
    // channel of 0 shows as about 0.4 × 255 = 102, so blue turns pale.
    p.save();
    p.setOpacity(OpacitaCampioni);
    p.fillRect(r, argb(colore));
    p.restore();
}

void testo(QPainter& p, const QRectF& r, const QString& t)
{
    p.save();
    p.setPen(argb(ColoreTesto));
    p.setOpacity(1.0);
    // Without clipping, a text longer than its rectangle runs on to the right instead of being cut
    // there; the picture's own edge is still a limit.
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, t);
    p.restore();
}

QString daUtf8(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QRectF rett(double a, double x1, double y1, double x2, double y2)
{
    return QRectF(QPointF(x1 * a, y1 * a), QPointF(x2 * a, y2 * a));
}

} // namespace

QStringList etichetteLegendaEnergie(const std::vector<double>& S, const core::NumberFormat& formato)
{
    // A missing threshold reads as 0, so a short or empty list still gives all the labels.
    const auto soglia = [&](std::size_t i) { return i < S.size() ? S[i] : 0.0; };
    const auto G = [&](double x) { return daUtf8(formato.pattern(x, ",0")); };
    QStringList etichette;
    etichette << G(0.0) + QStringLiteral(" <= E < ") + G(soglia(0));
    // Nine thresholds make ten classes: one below the first, eight between neighbours and one from
    // the last upwards. For n = 3 the label spans S[2] to S[3], the lower bound included and the
    // upper one not.
    for (std::size_t n = 1; n <= 8; ++n)
        etichette << G(soglia(n - 1)) + QStringLiteral(" <= E < ") + G(soglia(n));
    etichette << QStringLiteral("E >= ") + G(soglia(8));
    return etichette;
}

QStringList etichetteLegendaDirezioni(const std::string& angolo)
{
    // The signs are part of the fixed text, so `angolo` is expected without one: "45" gives "-45°"
    // and "+45°".
    const QString a = daUtf8(angolo);
    return {QStringLiteral("Collision at   0° (Front)"),
            QStringLiteral("Collision at -") + a + QStringLiteral("° (Left)"),
            QStringLiteral("Collision at +") + a + QStringLiteral("° (Right)")};
}

QImage legendaConCampioni(double scala, double larghezza, double altezza,
                          std::span<const std::uint32_t> colori, const QString& titolo,
                          const QStringList& etichette, int fineTesti)
{
    // A scale of 2 gives one pixel per unit; at 3, a legend of 240 × 230 units becomes 360 × 345
    // pixels.
    const double a = scala / 2.0;
    QImage img = tela(larghezza, altezza, a);
    if (img.isNull())
        return img;
    QPainter p(&img);
    preparaPittore(p, a);
    const int n = static_cast<int>(colori.size());
    // Rows are 20 units high and start at 20, below the title: swatch 3 spans 80 to 100, and its
    // label takes the same heights. `etichette` must hold at least as many entries as `colori`,
    // since it is indexed by colour.
    for (int k = 0; k < n; ++k)
        campione(p, rett(a, 20, 20 + 20 * k, 40, 40 + 20 * k), colori[static_cast<std::size_t>(k)]);
    testo(p, rett(a, 20, 2, fineTesti, 20), titolo);
    for (int k = 0; k < n; ++k)
        testo(p, rett(a, 50, 20 + 20 * k, fineTesti, 40 + 20 * k), etichette[k]);
    p.end();
    return img;
}

QImage legendaEnergie(double scala, const std::vector<double>& ScalaEnergie,
                      const core::NumberFormat& formato)
{
    // Ten rows end at 20 + 10 × 20 = 220, within the height of 230. The text rectangles reach to
    // 280, past the width of 240, so the picture's edge is what bounds long labels.
    return legendaConCampioni(scala, 240.0, 230.0, core::ScalaColoriStandard,
                              QString::fromLatin1(TitoloLegendaEnergie),
                              etichetteLegendaEnergie(ScalaEnergie, formato), 280);
}

QImage legendaEnergie(const StileMappe& stile)
{
    return legendaEnergie(stile.scala, stile.legenda.ScalaEnergie, stile.formato);
}

QImage legendaDirezioni(double scala, const std::string& angolo)
{
    // Three rows end at 20 + 3 × 20 = 80, which leaves 5 units below them.
    return legendaConCampioni(scala, 200.0, 85.0, ColoriCampioniDirezioni,
                              QString::fromLatin1(TitoloLegendaDirezioni), etichetteLegendaDirezioni(angolo),
                              200);
}

QImage legendaDirezioni(const StileMappe& stile)
{
    return legendaDirezioni(stile.scala, stile.angolo);
}

} // namespace render
