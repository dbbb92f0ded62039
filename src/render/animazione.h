#pragma once

#include "core/analysis/animazione.h"
#include "core/model/ostacolo.h"
#include "core/model/traiettorie.h"

#include <QImage>
#include <QSize>

#include <cstdint>

class QPainter;

namespace render {

/// Fill of the vehicles of the shown instant (ARGB) and its opacity.
inline constexpr std::uint32_t ColoreVeicoliAnimazione = 0xFF008000u;
inline constexpr double OpacitaVeicoliAnimazione = 0.8;
/// Fill of a distracted vehicle where its distraction began ("blu") and its opacity.
inline constexpr std::uint32_t ColorePartenzaAnimazione = 0xFF0000FFu;
/// Fill of a distracted vehicle at its collision ("rosso") and its opacity.
inline constexpr std::uint32_t ColoreCollisioneAnimazione = 0xFFFF0000u;
inline constexpr double OpacitaReplay = 0.5;
/// Lines of the cross on a collision point, one pixel thick, opaque.
inline constexpr std::uint32_t ColoreCroceAnimazione = 0xFFFF0000u;

/// A new collision map layer of `dimensione` pixels, fully transparent, with the vehicles of
/// instant `indiceTempo` filled in list order (placeholders included): each footprint's corners
/// times `scala`, green at 0.8. A size of zero gives a null picture.
QImage DisegnaVeicoli(const core::Traiettorie& tr, int indiceTempo, QSize dimensione, double scala);

/// Fills one replayed footprint (pixel corners): blue at 0.5 when `blu`, red at 0.5 otherwise.
void DisegnaUnVeicolo(QPainter& p, const core::SagomaPixel& sagoma, bool blu);

/// Draws the two arms of a collision cross: red lines one pixel thick.
void DisegnaIlCentroDellaCollisione(QPainter& p, const std::array<core::SegmentoPixel, 2>& croce);

/// The collision map layer of an animation step, for the window and the batch command alike:
/// the vehicles of the frame's instant (`DisegnaVeicoli`), then, when the frame asks for it, the
/// network's obstacles and links over them, then each replayed distraction in order: the vehicle
/// where it began, then per direction the vehicle at the collision and its cross.
///
/// The network does not change from one step to the next, so it is painted once into a layer of
/// its own (obstacles, then links, as `disegnaOstacoli` and `disegnaArchi` paint them) and that
/// layer is laid over the vehicles at every step: the same picture, up to the rounding of the
/// last bit where polygons overlap, at a fraction of the cost. The layer is painted again
/// whenever the network's corners, the scale or the size differ from the last step's.
class PittoreAnimazione {
public:
    /// The picture of `quadro`; `dimensione` is the working area in pixels (see
    /// `dimensioneMappe`). A size of zero gives a null picture.
    QImage disegna(const core::Traiettorie& tr, const core::Rete& rete, const core::QuadroAnimazione& quadro,
                   QSize dimensione, double scala);

private:
    QImage rete_;
    std::uint64_t impronta_ = 0;
};

/// One step's picture without a kept layer (see `PittoreAnimazione`).
QImage disegnaQuadroAnimazione(const core::Traiettorie& tr, const core::Rete& rete,
                               const core::QuadroAnimazione& quadro, QSize dimensione, double scala);

} // namespace render
