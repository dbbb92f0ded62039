#pragma once

#include <cstdint>
#include <vector>

namespace core {

/// The energy legend scale of the collision map: nine thresholds (J) and ten colours (ARGB).
struct ScalaLegenda {
    std::vector<double> ScalaEnergie;
    std::vector<std::uint32_t> ScalaColori;
};

} // namespace core
