/*
 * Paints one step of the collision animation as a transparent image meant to lie over a map.
 * `PittoreAnimazione::disegna` starts from the vehicle layer, lays the network over it, then adds
 * the replayed footprints and crosses, so later items cover earlier ones. The network comes from
 * an image kept between calls and repainted when its fingerprint or size changes. The helpers
 * share one painter and leave their pen, brush and opacity on it, so each sets what it needs
 * before drawing.
 */
#include "render/animazione.h"

#include "render/colors.h"
#include "render/pittorirete.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>

namespace render {

namespace {

QPolygonF poligono(const core::SagomaPixel& sagoma)
{
    QPolygonF p;
    p.reserve(4);
    for (const core::TPointF& s : sagoma)
        p << QPointF(s.X, s.Y);
    return p;
}

/// Filled shapes carry no outline, as on every map.
void preparaRiempimento(QPainter& p, std::uint32_t colore, double opacita)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(argb(colore));
    p.setOpacity(opacita);
}

/// A fingerprint of what the network layer shows: every corner, the scale and the size (FNV-1a
/// over their bytes).
std::uint64_t improntaRete(const core::Rete& rete, double scala, QSize dimensione)
{
    std::uint64_t h = 14695981039346656037ull;
    auto aggiungi = [&h](const void* dati, std::size_t byte) {
        const auto* b = static_cast<const unsigned char*>(dati);
        for (std::size_t i = 0; i < byte; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    };
    // The two counts go in before the corners. Without them, a shape moved from the end of the
    // obstacles to the start of the links could feed the same bytes and keep a stale layer.
    const std::size_t conte[2] = {rete.Ostacoli.size(), rete.Archi.size()};
    const int lati[2] = {dimensione.width(), dimensione.height()};
    aggiungi(conte, sizeof conte);
    aggiungi(lati, sizeof lati);
    aggiungi(&scala, sizeof scala);
    for (const core::Ostacolo& o : rete.Ostacoli)
        aggiungi(o.OstacoloDisegno_Vettore_Spigoli.data(), sizeof o.OstacoloDisegno_Vettore_Spigoli);
    for (const core::Arco& a : rete.Archi)
        aggiungi(a.ArcoDisegno_Vettore_Spigoli.data(), sizeof a.ArcoDisegno_Vettore_Spigoli);
    return h;
}

} // namespace

QImage DisegnaVeicoli(const core::Traiettorie& tr, int indiceTempo, QSize dimensione, double scala)
{
    if (dimensione.isEmpty())
        return {};
    QImage mappa(dimensione, QImage::Format_ARGB32_Premultiplied);
    if (mappa.isNull())
        return {};
    mappa.fill(Qt::transparent);
    // The sign is tested before the cast, which would turn -1 into a huge index. An instant out of
    // range gives a transparent picture, not a null one, so `disegna` can still draw the network
    // and the replays on it.
    if (indiceTempo < 0 || static_cast<std::size_t>(indiceTempo) >= tr.size())
        return mappa;
    QPainter p(&mappa);
    preparaRiempimento(p, ColoreVeicoliAnimazione, OpacitaVeicoliAnimazione);
    for (const core::Veicolo& v : tr[static_cast<std::size_t>(indiceTempo)])
        p.drawPolygon(poligonoPixel(v.VeicoloDisegno_Vettore_Spigoli, scala));
    return mappa;
}

void DisegnaUnVeicolo(QPainter& p, const core::SagomaPixel& sagoma, bool blu)
{
    // The whole painter state is set again for each footprint, because a cross drawn just before
    // leaves antialiasing off, a red pen and no brush.
    preparaRiempimento(p, blu ? ColorePartenzaAnimazione : ColoreCollisioneAnimazione, OpacitaReplay);
    p.drawPolygon(poligono(sagoma));
}

void DisegnaIlCentroDellaCollisione(QPainter& p, const std::array<core::SegmentoPixel, 2>& croce)
{
    // Crisp, opaque one-pixel lines: the cross marks a point, it is not blended over its neighbours.
    p.setRenderHint(QPainter::Antialiasing, false);
    // The footprint filled before the cross leaves the opacity at 0.5, which would otherwise carry
    // over to these lines.
    p.setOpacity(1.0);
    p.setPen(QPen(argb(ColoreCroceAnimazione), 1.0));
    p.setBrush(Qt::NoBrush);
    for (const core::SegmentoPixel& s : croce)
        p.drawLine(QLineF(s.x1, s.y1, s.x2, s.y2));
}

QImage PittoreAnimazione::disegna(const core::Traiettorie& tr, const core::Rete& rete,
                                  const core::QuadroAnimazione& quadro, QSize dimensione, double scala)
{
    QImage mappa = DisegnaVeicoli(tr, quadro.istante, dimensione, scala);
    if (mappa.isNull())
        return mappa;
    QPainter p(&mappa);
    if (quadro.rete && !(rete.Ostacoli.empty() && rete.Archi.empty())) {
        const std::uint64_t impronta = improntaRete(rete, scala, dimensione);
        // `rete_` starts as a null image of size 0 × 0, so the first call paints the layer
        // whatever the fingerprint is. An empty network skips this block and leaves the kept layer
        // as it was.
        if (rete_.size() != dimensione || impronta != impronta_) {
            rete_ = QImage(dimensione, QImage::Format_ARGB32_Premultiplied);
            rete_.fill(Qt::transparent);
            disegnaOstacoli(rete_, rete, scala);
            disegnaArchi(rete_, rete, scala);
            impronta_ = impronta;
        }
        p.drawImage(0, 0, rete_);
    }
    for (const core::ColpoAnimato& colpo : quadro.colpi) {
        DisegnaUnVeicolo(p, colpo.partenza, true);
        for (const core::ProiezioneAnimata& pr : colpo.proiezioni) {
            DisegnaUnVeicolo(p, pr.sagoma, false);
            DisegnaIlCentroDellaCollisione(p, pr.croce);
        }
    }
    return mappa;
}

QImage disegnaQuadroAnimazione(const core::Traiettorie& tr, const core::Rete& rete,
                               const core::QuadroAnimazione& quadro, QSize dimensione, double scala)
{
    // The painter and its layer last for this one call, so the network is painted afresh each
    // time. A loop over steps gains from keeping one `PittoreAnimazione` instead.
    PittoreAnimazione pittore;
    return pittore.disegna(tr, rete, quadro, dimensione, scala);
}

} // namespace render
