#pragma once

// Occurrence tables of 100 000 lines for the frequency viewer's benchmarks.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

namespace banco {

/// Writes an occurrence table of `righe` lines. Realistic: the energies of a long run over dense
/// traffic counted to the joule, ascending, mostly once or twice each. Otherwise the hardest case
/// for the chart: counts that cycle through 1..97, so every point moves the line.
inline void scriviTabellaFrequenze(const std::filesystem::path& file, std::int64_t righe, bool realistica)
{
    std::ofstream out(file, std::ios::binary);
    out << "Energia\tOccorrenze\r\n";
    if (!realistica) {
        for (std::int64_t i = 0; i < righe; ++i)
            out << i * 7 << (i % 3 ? ",5" : "") << '\t' << 1 + i % 97 << "\r\n";
        return;
    }
    std::mt19937 rng(100000);
    std::exponential_distribution<double> energia(1.0 / 100000.0);
    std::map<std::int64_t, std::int64_t> conteggi;
    while (static_cast<std::int64_t>(conteggi.size()) < righe)
        ++conteggi[static_cast<std::int64_t>(std::nearbyint(energia(rng)))];
    for (const auto& [valore, conteggio] : conteggi)
        out << valore << '\t' << conteggio << "\r\n";
}

} // namespace banco
