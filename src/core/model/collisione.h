#pragma once

#include "core/model/veicolo.h"

#include <array>
#include <cstdint>

namespace core {

/// The three distraction directions: straight on, veering left (heading - angle),
/// veering right (heading + angle). Their values are the grid layers 0, 1, 2.
enum Direzione : int { FR = 0, SX = 1, DX = 2 };

/// Outcome of projecting one examined vehicle in the three directions. Each direction's
/// fields are indexed by `Direzione`; the accessors with the long names follow the record's
/// own naming (`CollisioneFrontale`, `ID_VeicCollisioneLateraleSX`, ...).
struct TCollisione {
    std::array<bool, 3> Collisione{false, false, false};  ///< a collision was found
    std::array<std::int32_t, 3> ID_VeicColl{-1, -1, -1};  ///< entry index in the instant (or obstacle index)
    std::array<double, 3> Istante_Coll{-1.0, -1.0, -1.0}; ///< time of the collision, s
    std::array<TPointF, 3> CentroColl{};                  ///< collision point, m
    std::array<std::int32_t, 3> ID_Istante_Coll{-1, -1, -1};        ///< instant index of the collision
    std::int32_t ID_VeicoloEsame_IstantePrecedente = -1;            ///< examined vehicle at T - 1
    std::array<TPointF, 3> VerticeBaseDopo{};                       ///< projected corner [0] at the collision
    std::array<double, 3> AngoloFraRetteOstacolo{-1.0, -1.0, -1.0}; ///< reserved, reset by the obstacle test

    bool CollisioneFrontale() const { return Collisione[FR]; }
    bool CollisioneLateraleSX() const { return Collisione[SX]; }
    bool CollisioneLateraleDX() const { return Collisione[DX]; }
    bool qualcuna() const { return Collisione[FR] || Collisione[SX] || Collisione[DX]; }

    /// The reset done at the start of a projection that passed its early exits: flags off,
    /// indices, times and instants -1; points and corners keep their values.
    void azzera()
    {
        Collisione = {false, false, false};
        ID_VeicColl = {-1, -1, -1};
        Istante_Coll = {-1.0, -1.0, -1.0};
        ID_Istante_Coll = {-1, -1, -1};
    }
};

} // namespace core
