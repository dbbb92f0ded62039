#pragma once

#include "core/model/dataset.h"
#include "core/model/impostazioni.h"
#include "core/model/ostacolo.h"
#include "core/model/parametri.h"
#include "core/model/risultati.h"
#include "core/model/scalalegenda.h"
#include "core/model/zona.h"
#include "core/text/numberformat.h"

#include <atomic>

namespace core {

/// The whole state of the program apart from its windows, in its parts: the setting texts and
/// the numbers taken from them, the dataset, the network, the results of the last run and the
/// legend scale. There is exactly one of it; the windows and the batch command share it, and
/// each function takes the narrowest part it needs.
struct Modello {
    NumberFormat formato; ///< the process-wide number format
    Impostazioni impostazioni;
    Parametri parametri;
    Dataset dataset;
    Rete rete;
    Risultati risultati;
    ScalaLegenda legenda;
    std::vector<Zona> ListaZone; ///< the zones of the detail window, in pixels of its grid picture

    /// True while a multiple run treats the folder's files as one combined analysis.
    bool AnalisiMultipla = false;
    /// "Stop analysis": once set, every later scan of the command ends at its first check.
    std::atomic<bool> fermaAnalisi{false};
};

} // namespace core
