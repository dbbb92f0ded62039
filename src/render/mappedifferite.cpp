#include "render/mappedifferite.h"

#include "core/support/hugepages.h"
#include "render/legendemappe.h"
#include "render/mappecollisioni.h"
#include "render/pittorirete.h"

namespace render {

void MappeDifferite::disegnaRete(const core::Rete& rete, double scala)
{
    punti_.clear();
    rete_ = &rete;
    scalaRete_ = scala;
}

void MappeDifferite::punto(const StileMappe& stile, core::TPointF centro, double energia, core::Direzione d)
{
    PuntoMappe p;
    if (!puntoMappe(stile, centro, energia, d, p))
        return;
    if (punti_.empty() || punti_.back().size() == kPuntiPerBlocco) {
        punti_.emplace_back().reserve(kPuntiPerBlocco);
        core::adviseHugePages(punti_.back());
    }
    punti_.back().push_back({static_cast<float>(p.pixel.x()), static_cast<float>(p.pixel.y()),
                             p.coloreEnergia, p.coloreDirezione});
}

void MappeDifferite::disegnaLegende(const StileMappe& stile)
{
    if (stile.direzioni)
        legendaDirezioni_ = legendaDirezioni(stile);
    if (stile.energia)
        legendaEnergie_ = legendaEnergie(stile);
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
    for (const auto& blocco : punti_)
        for (const Punto& p : blocco)
            disegnaPunto(mappa, QPointF(p.x, p.y), direzioni ? p.coloreDirezione : p.coloreEnergia);
    return mappa;
}

void MappeDifferite::salva(const StileMappe& stile, const std::filesystem::path& cartella,
                           const std::string& suffisso) const
{
    // One map at a time: the second is painted once the first is written and gone.
    salvaImmagini(
        cartella, suffisso, stile.direzioni, stile.energia,
        [this](bool direzioni) { return dipingi(direzioni); }, legendaDirezioni_, legendaEnergie_);
}

} // namespace render
