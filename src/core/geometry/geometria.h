#pragma once

#include "core/model/veicolo.h"

#include <array>

namespace core {

/// Corners [1], [2], [3] of a footprint built from corner [0].
struct SpigoliCalcolati {
    TPointF AltoDestro;    ///< corner [1]: the length from corner [0] along the heading
    TPointF BassoDestro;   ///< corner [2]: the width from corner [1] at heading - 90 degrees
    TPointF BassoSinistro; ///< corner [3]: the width from corner [0] at heading - 90 degrees
};

/// Rectangular footprint from corner [0] (`AltroSinistro`, m), heading `Rotazione` (degrees),
/// extent along the heading `Lunghezza` and across it `Larghezza` (m). Double precision
/// inside; each corner is rounded to single precision as it is stored, and corner [2] is built
/// from the stored corner [1].
SpigoliCalcolati ValutaSpigoliDelVeicolo(TPointF AltroSinistro, double Rotazione, double Lunghezza,
                                         double Larghezza);

/// Whether segment 1 (or, with `EstendiLinee`, its line) meets segment 2. Writes the crossing
/// point to `PuntoIntersezione` whenever the lines are not parallel. For collinear
/// overlapping segments (result True) the point is the first endpoint found inside the other
/// segment's box, in the order 1-start, 1-end, 2-start, 2-end; parallel distinct lines leave
/// it untouched. Pure and allocation-free.
bool IntersezioneTraDueLinee(TPointF Linea1_Pinizio, TPointF Linea1_Pfine, TPointF Linea2_Pinizio,
                             TPointF Linea2_Pfine, bool EstendiLinee, TPointF& PuntoIntersezione);

/// A projected footprint: corners [0]..[3], then [4] the largest X and Y, [5] the smallest.
using Impronta = std::array<TPointF, 6>;

/// Whether the projected footprint touches the footprint of `altro`: box rejection first
/// (strict), then the 16 edge pairs in order (projected edge outer, other edge inner). On True
/// `CentroCollisione` receives the first meeting point; on False it is untouched.
bool VeicoliInCollisione(const Veicolo& altro, const Impronta& SpigoliVeicolo, TPointF& CentroCollisione);

} // namespace core
