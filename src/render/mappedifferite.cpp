#include "render/mappedifferite.h"

#include "render/legendemappe.h"
#include "render/mappecollisioni.h"
#include "render/pittorirete.h"

#include "core/model/modello.h"

namespace render {

void MappeDifferite::prepara(const core::Modello& modello)
{
    dimensione_ = dimensioneMappe(modello);
}

void MappeDifferite::disegnaRete(const core::Modello& modello)
{
    punti_.clear();
    rete_ = &modello.rete;
    scalaRete_ = modello.scala;
}

void MappeDifferite::punto(const core::Modello& modello, core::TPointF centro, double energia,
                           core::Direzione d)
{
    PuntoMappe p;
    if (puntoMappe(modello, centro, energia, d, p))
        punti_.push_back({static_cast<float>(p.pixel.x()), static_cast<float>(p.pixel.y()), p.coloreEnergia,
                          p.coloreDirezione});
}

void MappeDifferite::disegnaLegende(const core::Modello& modello)
{
    const auto& imp = modello.impostazioni;
    if (imp.DisegnaCollisioniSbandamento)
        legendaDirezioni_ = legendaDirezioni(modello);
    if (imp.DisegnaCollisioniEnergia)
        legendaEnergie_ = legendaEnergie(modello);
}

QImage MappeDifferite::dipingi(bool direzioni) const
{
    if (dimensione_.isEmpty())
        return {};
    QImage mappa(dimensione_, QImage::Format_ARGB32_Premultiplied);
    if (mappa.isNull())
        return mappa;
    mappa.fill(Qt::transparent);
    if (rete_ && (!rete_->Ostacoli.empty() || !rete_->Archi.empty())) {
        disegnaOstacoli(mappa, *rete_, scalaRete_);
        disegnaArchi(mappa, *rete_, scalaRete_);
    }
    for (const Punto& p : punti_)
        disegnaPunto(mappa, QPointF(p.x, p.y), direzioni ? p.coloreDirezione : p.coloreEnergia);
    return mappa;
}

void MappeDifferite::salva(const core::Modello& modello, const std::filesystem::path& cartella,
                           const std::string& suffisso) const
{
    // One map at a time: the second is painted once the first is written and gone.
    const auto& imp = modello.impostazioni;
    salvaImmagini(
        cartella, suffisso, imp.DisegnaCollisioniSbandamento, imp.DisegnaCollisioniEnergia,
        [this](bool direzioni) { return dipingi(direzioni); }, legendaDirezioni_, legendaEnergie_);
}

} // namespace render
