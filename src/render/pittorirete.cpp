#include "render/pittorirete.h"

#include "render/colors.h"

#include <QPainter>

namespace render {

namespace {

/// Fills the given corner sets; the stroke is never drawn, only the interior.
template <typename Elementi, typename Spigoli>
void riempi(QImage& mappa, const Elementi& elementi, Spigoli spigoli, double scala, std::uint32_t colore,
            double opacita)
{
    if (elementi.empty() || mappa.isNull())
        return;
    QPainter p(&mappa);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(argb(colore));
    p.setOpacity(opacita);
    for (const auto& e : elementi)
        p.drawPolygon(poligonoPixel(spigoli(e), scala));
}

/// The product rounded to single precision and widened back. The store goes through a volatile:
/// GCC 12 at -O2 vectorizes the X and Y conversions as a pair and then drops the
/// double -> float -> double round trip, which would leave the unrounded double.
double inSingola(double valore)
{
    volatile float f = static_cast<float>(valore);
    return f;
}

} // namespace

QPointF pixelDaMetri(core::TPointF punto, double scala)
{
    return {inSingola(static_cast<double>(punto.X) * scala), inSingola(static_cast<double>(punto.Y) * scala)};
}

QPolygonF poligonoPixel(const std::array<core::TPointF, 4>& spigoli, double scala)
{
    QPolygonF poligono;
    poligono.reserve(4);
    for (const auto& s : spigoli)
        poligono << pixelDaMetri(s, scala);
    return poligono;
}

void disegnaOstacoli(QImage& mappa, const core::Rete& rete, double scala)
{
    riempi(
        mappa, rete.Ostacoli,
        [](const core::Ostacolo& o) -> const auto& { return o.OstacoloDisegno_Vettore_Spigoli; }, scala,
        ColoreOstacoli, OpacitaOstacoli);
}

void disegnaArchi(QImage& mappa, const core::Rete& rete, double scala)
{
    riempi(
        mappa, rete.Archi, [](const core::Arco& a) -> const auto& { return a.ArcoDisegno_Vettore_Spigoli; },
        scala, ColoreArchi, OpacitaArchi);
}

} // namespace render
