#pragma once

#include "core/model/grigliearee.h"
#include "core/model/veicolo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace core {

/// Most cells (rows × columns) the grids may have: beyond it the grid size is refused as too
/// small for the working area (6 grids of 4 layers take 176 bytes a cell).
inline constexpr double MassimoCelleAree = 16'777'216.0;

/// The cell that holds coordinate `c` (m) along one axis, for cells of side `lato` (m) with
/// bounds `lato`·i computed in double precision and rounded to single precision: the i with
/// bound(i) ≤ c < bound(i + 1), or -1 when it is below 0, beyond `ultimo`, or NaN. Picks the
/// cell a scan of the bounds picks, at every border.
std::int32_t cellaAree(float c, double lato, std::int32_t ultimo);

/// Sizes the grids for a working area of `AreaLavoroX` × `AreaLavoroY` (m) with cells of side
/// `LatoArea` (m): `NumFiliX` = Trunc(X / side) + 1, `NumFiliY` likewise, every value 0.
/// Throws core::Error when the side is not a positive number or gives more than
/// `MassimoCelleAree` cells.
void DimensionaGriglie(GriglieAree& griglie, double AreaLavoroX, double AreaLavoroY, double LatoArea);

/// Throws as `DimensionaGriglie` when grids for that working area and side could not be sized:
/// a dataset read while it is analysed checks the area read so far.
void ControllaGriglie(double AreaLavoroX, double AreaLavoroY, double LatoArea);

/// Starts provisional grids with cells of side `LatoArea`, for a dataset whose working area
/// is known only once it has been read; `FissaGriglie` gives them their shape. Throws as
/// `DimensionaGriglie` for the side.
void ApriGriglie(GriglieAree& griglie, double LatoArea);

/// Lays provisional grids out for the working area now known: the result is what
/// `DimensionaGriglie` followed by the same placements (and normalisation) gives. Nothing
/// happens when the grids are not provisional. Throws as `DimensionaGriglie`.
void FissaGriglie(GriglieAree& griglie, double AreaLavoroX, double AreaLavoroY);

struct Probabilita;

/// Adds one counted collision at point `C` (m) with energy `E` (J) and speed-vector
/// difference `dV` (km/h) to layer `strato` (0..3) of the cell that holds it: energy and
/// speed-vector sums, count, largest energy, and the with-belt probabilities of death and
/// injury (each at most 1). A point in no cell adds nothing. A fault (a probability without a
/// value, an invalid layer) stops the placement where it is, keeps what was added and appends
/// "ERRORE: PosizionaCollisioneSullaGriglia" and the fault to `console`; the result is false.
bool PosizionaCollisioneSullaGriglia(GriglieAree& griglie, TPointF C, double E, double dV, int strato,
                                     std::vector<std::string>& console);
/// The same with `ValutaProbabilita(dV)` already worked out (`p`).
bool PosizionaCollisioneSullaGriglia(GriglieAree& griglie, TPointF C, double E, double dV, const Probabilita& p,
                                     int strato, std::vector<std::string>& console);

/// Divides the sums by the dataset divisor and the counts too, to the nearest integer (ties to
/// even); the largest energies stay.
void NormalizzaGriglie(GriglieAree& griglie, double divisore);

} // namespace core
