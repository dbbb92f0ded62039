#pragma once

#include "core/model/modello.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace core {

/// Headers of the 38 columns of the individual collisions table, in order.
inline constexpr std::array<std::string_view, 38> kIntestazioniTabella = {
    "Istante", "V.Esa.", "Vel.",   "Ang.",   "Tem.FR", "V.FR",    "Vel.FR",  "An.FR",   "Ang.E",  "Energ.",
    "Tem.SX",  "V.SX",   "Vel.SX", "An.SX",  "Ang.E",  "Energ.",  "Tem.DX",  "V.DX",    "Vel.Dx", "An.DX",
    "Ang.E",   "Energ.", "Dis.FR", "Dis.SX", "Dis.DX", "Grav.FR", "Grav.SX", "Grav.DX", "massa",  "m.FR",
    "m.SX",    "m.DX",   "E.e.FR", "E.c.FR", "E.e.SX", "E.c.SX",  "E.e.DX",  "E.c.DX"};

/// The header line of the table file: the 38 headers joined by tabs.
std::string intestazioneTabella();

/// The table as text lines: the headers joined by tabs, then one line per row.
std::vector<std::string> righeTabella(const std::vector<RigaTabella>& righe);

/// Writes the table file (Latin-1, CR LF): the same lines as `righeTabella`, streamed.
void scriviTabella(const std::filesystem::path& file, const std::vector<RigaTabella>& righe);

} // namespace core
