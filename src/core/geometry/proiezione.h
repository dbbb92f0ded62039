#pragma once

#include "core/model/collisione.h"
#include "core/model/ostacolo.h"
#include "core/model/traiettorie.h"

#include <vector>

namespace core {

/// Plays out the distraction of entry V of instant T (T >= 1) from its observation at T - 1:
/// straight on, heading - `angolo` and heading + `angolo`, stepping the instants T, T + 1, ...
/// for at most `DurataDistrazione` seconds (never past the last instant), and records the
/// first vehicle hit in each direction in `Collisione`. Returns True when any direction hit.
/// Early exits (no observation at T - 1, speed <= 0) touch only
/// `ID_VeicoloEsame_IstantePrecedente`; a zero time step between the two observations gives
/// False after the reset, with no step.
bool DistrazioneConCollisione(const Traiettorie& traiettorie, int T, int V, double angolo,
                              double DurataDistrazione, TCollisione& Collisione);

/// Whether an edge of the footprint S meets an edge of the obstacle (16 pairs, footprint edge
/// outer). On True `CentroCollisione` receives the meeting point.
bool VeicoloOstacoloInCollisione(const Ostacolo& ostacolo, const std::array<TPointF, 4>& S,
                                 TPointF& CentroCollisione);

/// The same projection against the network's obstacles, filling `CollisioneOstacolo`
/// (first obstacle in list order per direction). The steps may go past the last instant.
bool CollisioneConOstacoli(const Traiettorie& traiettorie, const std::vector<Ostacolo>& Ostacoli, int T,
                           int V, double angolo, double DurataDistrazione, TCollisione& CollisioneOstacolo);

} // namespace core
