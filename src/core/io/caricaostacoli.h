#pragma once

#include "core/model/ostacolo.h"
#include "core/text/numberformat.h"

#include <filesystem>
#include <istream>
#include <string>

namespace core {

/// Loads a network obstacle file (.ost) into `rete`, replacing its contents. Throws core::Error
/// naming file, line and cell for a malformed line; the polygons read before it stay.
void CaricaOstacoli(Rete& rete, const NumberFormat& formato, const std::filesystem::path& percorso);
/// The same from a stream; `origine` names the source in errors.
void CaricaOstacoli(Rete& rete, const NumberFormat& formato, std::istream& in, const std::string& origine);

} // namespace core
