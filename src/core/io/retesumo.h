#pragma once

#include "core/model/ostacolo.h"
#include "core/model/scenariosumo.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace core {

/// Width of a lane whose network gives none, m (the simulator's default lane width).
inline constexpr double kLarghezzaCorsiaSumo = 3.2;

/// Reads a road network of the SUMO simulator (`.net.xml`, plain or gzip-compressed): every lane
/// (`<lane shape width>`) becomes links, one `Arco` per segment of its centre line, as wide as the
/// lane; the lanes inside junctions (edges of function "internal") only with `corsieInterne`;
/// pedestrian crossings and walking areas and macroscopic connectors are left out. The network
/// fixes the frame of the simulator's files (`scenario.cornice`): its boundary (`<location
/// convBoundary>`, widened to take in every lane) brought 10 m inside the top-left corner, Y turned
/// downward. Replaces `rete.Archi` and empties `rete.Ostacoli` (obstacles placed in an earlier
/// frame). Throws core::Error naming file, line and column for malformed XML, another root element
/// than `<net>`, a lane without shape or a value that is not a number; `rete` and `scenario` are
/// then left as they were.
void CaricaReteSumo(Rete& rete, ScenarioSumo& scenario, const std::filesystem::path& percorso,
                    bool corsieInterne = true);

/// The obstacle kind ("rigido" or "elastico") of each polygon type that makes obstacles.
using TipiOstacolo = std::map<std::string, std::string, std::less<>>;

/// The polygon types that make obstacles when none are given.
inline constexpr std::string_view kTipiOstacoloPredefiniti =
    "guardrail=Elastico,barrier=Elastico,fence=Elastico,pole=Rigido,tree=Rigido,wall=Rigido,building=Rigido";

/// Reads a mapping "type=Kind,type=Kind,..." (kind Rigido or Elastico, any case). Throws
/// core::Error for an entry without "=", an empty type or another kind.
TipiOstacolo leggiTipiOstacolo(std::string_view testo);

/// Adds to `rete.Ostacoli` the polygons (`<poly type shape fill lineWidth>`) of an additional
/// file whose type `tipi` maps, in the network's frame (`scenario.cornice`; such a polygon before
/// any network has been read is a fault): a
/// closed polygon of four corners is one obstacle with those corners; any other shape gives one
/// obstacle per segment (the closing one too for a filled or closed shape), a rectangle as wide as
/// the polygon's line (`lineWidth`, 1 m when not given) along it. An obstacle's orientation is the
/// heading of its edge from corner [0] to corner [1]. Returns the number of polygons taken. Throws
/// core::Error naming file, line and column for malformed XML, a polygon in geographic coordinates
/// or a value that is not a number; the obstacles added before stay.
std::size_t CaricaPoligoniSumo(Rete& rete, const ScenarioSumo& scenario,
                               const std::filesystem::path& percorso, const TipiOstacolo& tipi);

} // namespace core
