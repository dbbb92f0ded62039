#include "render/mappedifferite.h"

#include "core/support/hugepages.h"
#include "render/legendemappe.h"
#include "render/mappecollisioni.h"
#include "render/pittorirete.h"

#include "core/support/error.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace render {

void MappeDifferite::disegnaRete(const core::Rete& rete, double scala)
{
    punti_.clear();
    colori_.clear();
    rilasciati_ = false;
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
        colori_.emplace_back().reserve(kPuntiPerBlocco);
    }
    punti_.back().push_back({static_cast<float>(p.pixel.x()), static_cast<float>(p.pixel.y())});
    colori_.back().push_back({indiceColore(p.coloreEnergia), indiceColore(p.coloreDirezione)});
}

std::uint8_t MappeDifferite::indiceColore(std::uint32_t colore)
{
    for (std::size_t i = 0; i < tavolozza_.size(); ++i)
        if (tavolozza_[i] == colore)
            return static_cast<std::uint8_t>(i);
    // The colours come from the energy scale and the three directions.
    if (tavolozza_.size() > std::numeric_limits<std::uint8_t>::max())
        throw core::Error("The collision maps use more than 256 colours.");
    tavolozza_.push_back(colore);
    return static_cast<std::uint8_t>(tavolozza_.size() - 1);
}

void MappeDifferite::disegnaLegende(const StileMappe& stile)
{
    if (stile.direzioni)
        legendaDirezioni_ = legendaDirezioni(stile);
    if (stile.energia)
        legendaEnergie_ = legendaEnergie(stile);
}

void MappeDifferite::rilascia()
{
    punti_ = {};
    colori_ = {};
    rilasciati_ = true;
}

QImage MappeDifferite::dipingi(bool direzioni) const
{
    if (rilasciati_)
        throw std::logic_error("the dots of the collision maps were already given back");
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
    dipingiPunti(mappa, direzioni);
    return mappa;
}

void MappeDifferite::dipingiPunti(QImage& mappa, bool direzioni) const
{
    for (std::size_t b = 0; b < punti_.size(); ++b) {
        const auto& punti = punti_[b];
        const auto& colori = colori_[b];
        for (std::size_t i = 0; i < punti.size(); ++i)
            disegnaPunto(mappa, QPointF(punti[i].x, punti[i].y),
                         tavolozza_[direzioni ? colori[i].direzione : colori[i].energia]);
    }
}

void MappeDifferite::salva(const StileMappe& stile, const std::filesystem::path& cartella,
                           const std::string& suffisso) const
{
    // Opaque dots replace their pixel, so each pixel of a map is its last dot's colour over the
    // network: with both maps asked for, the energy map is the direction map with every dot
    // painted again in its energy colour, in the same order, one picture cleared and given its
    // network once. Otherwise one map at a time: the second is painted once the first is
    // written and gone.
    const bool opachi = std::all_of(tavolozza_.begin(), tavolozza_.end(),
                                    [](std::uint32_t colore) { return qAlpha(colore) == 255; });
    const bool ridipinta = stile.direzioni && stile.energia && opachi;
    QImage mappa;
    salvaImmagini(
        cartella, suffisso, stile.direzioni, stile.energia,
        [&](bool direzioni) {
            if (!ridipinta)
                return dipingi(direzioni);
            if (direzioni) // asked for first
                mappa = dipingi(true);
            else
                dipingiPunti(mappa, false);
            return mappa;
        },
        legendaDirezioni_, legendaEnergie_);
}

} // namespace render
