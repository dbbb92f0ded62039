#pragma once

#include "core/model/scenariosumo.h"

#include <filesystem>
#include <string_view>

namespace core {

/// The sizes and mass the simulator gives a vehicle class when a type sets none of its own
/// (passenger for a class it does not list).
TipoVeicoloSumo tipoDiClasse(std::string_view vClass);

/// Adds the vehicle types (`<vType id vClass length width mass>`, anywhere in the file, inside a
/// `<vTypeDistribution>` too) of a route or additional file to `scenario`; a type read again
/// replaces the earlier one. A size or mass the type leaves out comes from its class (mass also
/// from a `<param key="vehicleMass">` child, the older way of giving it). Throws core::Error
/// naming file, line and column for malformed XML, a type without id or a value that is not a
/// positive number; the types read before stay.
void CaricaTipiSumo(ScenarioSumo& scenario, const std::filesystem::path& percorso);

/// The type of a vehicle whose trajectory names type `id`: a type read from the files, else one
/// of the simulator's default types ("DEFAULT_VEHTYPE", "DEFAULT_BIKETYPE", ...) with its class
/// sizes. Null for any other id.
const TipoVeicoloSumo* trovaTipoSumo(const ScenarioSumo& scenario, std::string_view id);

} // namespace core
