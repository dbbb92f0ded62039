#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace core {

/// The frame into which the simulator's positions (metres, Y up) are brought: X = x + `OffsetX`,
/// Y = `OffsetY` - y, in metres of the drawing frame (Y down). Trajectories and network share it.
struct CorniceSumo {
    float OffsetX = 0.0f; ///< m
    float OffsetY = 0.0f; ///< m
    friend bool operator==(const CorniceSumo&, const CorniceSumo&) = default;
};

/// A vehicle type of the simulator's route and additional files (`<vType>`): its class and the
/// sizes the trajectory files leave out.
struct TipoVeicoloSumo {
    std::string vClass = "passenger";
    double lunghezza = 5.0; ///< m
    double larghezza = 1.8; ///< m
    double massa = 1500.0;  ///< kg
};

/// What the simulator's trajectory files need beside themselves: the vehicle types read so far
/// and, once a road network has been read, the frame it fixes. It lives with the dataset and is
/// kept across trajectory loads.
struct ScenarioSumo {
    /// The vehicle types by id.
    std::map<std::string, TipoVeicoloSumo, std::less<>> tipi;
    /// The frame of the network read (see `CaricaReteSumo`); none when no network was read.
    std::optional<CorniceSumo> cornice;
    /// Type ids already named in a warning about unknown types, so that each is named once.
    std::set<std::string, std::less<>> tipiSegnalati;
};

} // namespace core
