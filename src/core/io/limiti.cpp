/*
 * Gives the wording of each Grandezza's range for error messages; its figures are written out by
 * hand and must follow the kMassima constants.
 */
#include "core/io/limiti.h"

namespace core {

const char* limiteDi(Grandezza g)
{
    switch (g) {
    case Grandezza::Posizione:
        return "a position between -1E37 and 1E37 m";
    case Grandezza::Dimensione:
        return "a size between 0 and 1000 m";
    case Grandezza::Velocita:
        return "a speed between -1000 and 1000 km/h";
    case Grandezza::Peso:
        return "a mass between 0 and 10000000 kg";
    }
    return "";
}

} // namespace core
