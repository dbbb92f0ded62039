#pragma once

#include <string>

namespace core {

/// The settings of the main window as the user typed them. Every value is converted each
/// time a command needs it; the texts of the distraction time and of the minimum energy also
/// go verbatim into output file names.
struct Impostazioni {
    std::string TempoDistrazione = "3";       ///< "Maximum distraction time [s]"
    std::string scala = "2";                  ///< "Graphic drawing scale", pixels per metre
    std::string LatoArea = "5";               ///< "Grid size" [m]
    std::string LimiteEnergiaMinima = "0";    ///< "Min. energy threshold", J
    std::string ArrotondaOccorrenze = "1000"; ///< "Rounds frequencies"
    std::string Angolo = "15";                ///< "Angle", degrees

    bool NonMostrareLaTabella = true;         ///< "Do not show individual collisions table"
    bool AnalizzaFileSingolarmente = false;   ///< "Analyze datasets individually"
    bool AnalisiAree = false;                 ///< "Analyze dangerous areas"
    bool ValutaOccorrenze = false;            ///< "Analyze frequencies"
    bool DisegnaCollisioniEnergia = true;     ///< hidden "Mappa collisioni (energia)"
    bool DisegnaCollisioniSbandamento = true; ///< hidden "Mappa collisioni (sband.)"
};

} // namespace core
