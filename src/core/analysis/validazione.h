#pragma once

#include "core/model/impostazioni.h"
#include "core/text/numberformat.h"

#include <string>

namespace core {

/// A settings box of the main window whose text a run converts to a number.
enum class Casella { TempoDistrazione, scala, LatoArea, LimiteEnergiaMinima, Angolo };

/// The label of box `c` as the window shows it: "Maximum distraction time [s]", "Graphic drawing
/// scale", "Grid size", "Min. energy threshold", "Angle".
const char* etichettaCasella(Casella c);

/// The number typed in box `c`, which must lie in the box's range: the distraction time (s), the
/// drawing scale (pixels per metre) and the grid size (m) greater than 0, the minimum energy (J)
/// 0 or more, the angle from 0 to 90 degrees; every one a finite number. Throws core::Error
/// naming the box and its text, and saying which decimal separator `formato` reads.
double numeroCasella(Casella c, const std::string& testo, const NumberFormat& formato);

/// The settings check that every run makes before any work, shared by the window and the batch
/// command: the five boxes as `numeroCasella` reads them, then the texts that go into file names
/// (`suffissoUscita`). Throws core::Error for the first fault.
void validaImpostazioni(const Impostazioni& impostazioni, const NumberFormat& formato);

/// The largest collision and area maps: pixels a side, pixels in all (256 MB a picture).
inline constexpr double kMassimoLatoMappe = 32767.0;
inline constexpr double kMassimiPixelMappe = 67'108'864.0;

/// Checks that the maps of a working area of `AreaLavoroX` x `AreaLavoroY` m drawn at `scala`
/// pixels per metre can be pictures: at least one pixel a side (each side rounded as the maps
/// round it) and at most `kMassimoLatoMappe` a side and `kMassimiPixelMappe` in all. With
/// `soloMassimo`, only the upper limits (for a working area that may still grow). Throws
/// core::Error naming the working area, the scale and the size the pictures would have.
void controllaDimensioneMappe(double AreaLavoroX, double AreaLavoroY, double scala,
                              const NumberFormat& formato, bool soloMassimo = false);

} // namespace core
