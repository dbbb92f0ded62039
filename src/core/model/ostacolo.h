#pragma once

#include "core/model/veicolo.h"

#include <array>
#include <string>
#include <vector>

namespace core {

/// One fixed obstacle of the network.
struct Ostacolo {
    std::string Tipo;                    ///< "rigido" or "elastico" (anything else counts as rigid)
    double OstacoloDisegno_Angolo = 0.0; ///< orientation, degrees, brought into 0..360 once
    std::array<TPointF, 4> OstacoloDisegno_Vettore_Spigoli{}; ///< corners in file order, m
    TPointF OstacoloDisegno_Spigolo_Max{};
    TPointF OstacoloDisegno_Spigolo_Min{};
};

/// One network link outline; drawn only.
struct Arco {
    std::array<TPointF, 4> ArcoDisegno_Vettore_Spigoli{};
    TPointF ArcoDisegno_Spigolo_Max{};
    TPointF ArcoDisegno_Spigolo_Min{};
};

/// The network: obstacles and links, numbered separately (entry i has key "i").
struct Rete {
    std::vector<Ostacolo> Ostacoli;
    std::vector<Arco> Archi;
};

} // namespace core
