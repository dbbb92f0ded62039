/*
 * Turns the settings texts into numbers, refusing those out of range, and checks the pixel size of
 * the maps. numeroCasella converts a text, tests its range and builds the message from the box's
 * label and its allowed range; validaImpostazioni applies it to the five boxes in order and stops
 * at the first fault. The map check stands apart because it needs the working area as well as the
 * scale. A new box needs a case in each of the three switches and a call in validaImpostazioni.
 */
#include "core/analysis/validazione.h"

#include "core/analysis/esecuzioni.h"
#include "core/support/error.h"
#include "core/text/quote.h"

#include <cmath>

namespace core {

namespace {

/// What box `c` must hold, after "it must be ".
const char* intervallo(Casella c)
{
    switch (c) {
    case Casella::TempoDistrazione:
        return "a number of seconds greater than 0";
    case Casella::scala:
        return "a number of pixels per metre greater than 0";
    case Casella::LatoArea:
        return "a number of metres greater than 0";
    case Casella::LimiteEnergiaMinima:
        return "a number of joules, 0 or more";
    case Casella::Angolo:
        return "a number of degrees from 0 to 90";
    }
    return "";
}

// These bounds must agree with the wording in `intervallo`, which the user reads when the test
// fails.
bool nellIntervallo(Casella c, double x)
{
    // Needed for infinity, which would otherwise pass the tests that have no upper bound.
    if (!std::isfinite(x))
        return false;
    switch (c) {
    case Casella::TempoDistrazione:
    case Casella::scala:
    case Casella::LatoArea:
        return x > 0.0;
    case Casella::LimiteEnergiaMinima:
        return x >= 0.0;
    case Casella::Angolo:
        return x >= 0.0 && x <= 90.0;
    }
    return false;
}

/// The pixels of one side of the maps, rounded as the maps round them.
double latoPixel(double metri, double scala)
{
    // In the default rounding mode halves go to the even number: 0.5 gives 0, an empty side, while
    // 1.5 and 2.5 both give 2.
    return std::nearbyint(metri * scala);
}

} // namespace

const char* etichettaCasella(Casella c)
{
    switch (c) {
    case Casella::TempoDistrazione:
        return "Maximum distraction time [s]";
    case Casella::scala:
        return "Graphic drawing scale";
    case Casella::LatoArea:
        return "Grid size";
    case Casella::LimiteEnergiaMinima:
        return "Min. energy threshold";
    case Casella::Angolo:
        return "Angle";
    }
    return "";
}

double numeroCasella(Casella c, const std::string& testo, const NumberFormat& formato)
{
    double x = 0.0;
    if (formato.tryToDouble(testo, x) && nellIntervallo(c, x))
        return x;
    const std::string separatore =
        formato.decimalSeparator == ',' ? "a comma, as in 2,5" : "a point, as in 2.5";
    throw Error(std::string("The box \"") + etichettaCasella(c) + "\" holds " + quotedForMessage(testo) +
                ": it must be " + intervallo(c) + " (the decimal separator is " + separatore + ").");
}

void validaImpostazioni(const Impostazioni& imp, const NumberFormat& formato)
{
    numeroCasella(Casella::TempoDistrazione, imp.TempoDistrazione, formato);
    numeroCasella(Casella::scala, imp.scala, formato);
    numeroCasella(Casella::LatoArea, imp.LatoArea, formato);
    numeroCasella(Casella::LimiteEnergiaMinima, imp.LimiteEnergiaMinima, formato);
    numeroCasella(Casella::Angolo, imp.Angolo, formato);
    suffissoUscita(imp);
}

void controllaDimensioneMappe(double AreaLavoroX, double AreaLavoroY, double scala,
                              const NumberFormat& formato, bool soloMassimo)
{
    const double w = latoPixel(AreaLavoroX, scala);
    const double h = latoPixel(AreaLavoroY, scala);
    // Written as a negated "fits", so a NaN size counts as too large. Each limit matters: 10000 x
    // 10000 pixels respects the side limit, but its 100,000,000 pixels exceed the total.
    const bool troppoGrandi =
        !(w <= kMassimoLatoMappe && h <= kMassimoLatoMappe && w * h <= kMassimiPixelMappe);
    const bool vuote = !(w >= 1.0 && h >= 1.0);
    // With `soloMassimo` an empty map passes, while one too large is refused in both modes.
    if (!troppoGrandi && (soloMassimo || !vuote))
        return;
    const std::string dove = "The maps of the working area of " + formato.general(AreaLavoroX) + " x " +
                             formato.general(AreaLavoroY) + " m at the graphic drawing scale " +
                             formato.general(scala) + " would be " + formato.general(w) + " x " +
                             formato.general(h) + " pixels";
    if (troppoGrandi)
        throw Error(dove + ", more than a picture can hold (at most " + formato.general(kMassimoLatoMappe) +
                    " pixels a side and " + formato.general(kMassimiPixelMappe) +
                    " in all): choose a smaller \"Graphic drawing scale\".");
    throw Error(dove + ", an empty picture: choose a larger \"Graphic drawing scale\".");
}

} // namespace core
