#pragma once

#include "core/model/ostacolo.h"

#include <QImage>
#include <QPointF>
#include <QPolygonF>

#include <array>
#include <cstdint>

namespace render {

/// Fill of the obstacles on the collision maps (ARGB) and its opacity.
inline constexpr std::uint32_t ColoreOstacoli = 0xFFA9A9A9u;
inline constexpr double OpacitaOstacoli = 0.8;
/// Fill of the link outlines on the collision maps (ARGB) and its opacity.
inline constexpr std::uint32_t ColoreArchi = 0xFF808080u;
inline constexpr double OpacitaArchi = 0.3;

/// Pixel position of a point in metres: each coordinate times `scala` (pixels per metre) in
/// double precision, then rounded once to single precision, as every map position is stored.
QPointF pixelDaMetri(core::TPointF punto, double scala);

/// The four corners (m) as a pixel polygon, each through `pixelDaMetri`.
QPolygonF poligonoPixel(const std::array<core::TPointF, 4>& spigoli, double scala);

/// Fills every obstacle of `rete`, in list order, onto `mappa` over what it shows: interior
/// only (no outline), `ColoreOstacoli` at `OpacitaOstacoli`. Neither resizes nor clears the map;
/// a null map receives nothing.
void disegnaOstacoli(QImage& mappa, const core::Rete& rete, double scala);

/// The same for the links of `rete`: `ColoreArchi` at `OpacitaArchi`.
void disegnaArchi(QImage& mappa, const core::Rete& rete, double scala);

} // namespace render
