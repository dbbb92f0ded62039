#pragma once

#include "core/model/risultati.h"
#include "core/text/numberformat.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core {

/// The six statistics of one accumulator, as the report computes them: the sum is taken in
/// double precision and rounded to single, mean, variance and deviation are single precision
/// (squared deviations summed in double), Totale is the single sum over the divisor in double.
struct Statistica {
    float Min = 0, Media = 0, Max = 0, Var = 0, StDv = 0;
    double Totale = 0;
};

/// Statistics of a non-empty accumulator. With one element Var and StDv are 0.
Statistica calcolaStatistica(std::span<const float> valori, double divisore);
/// Statistics of the concatenation of `parti` (not all empty), without joining them: the same
/// additions in the same order, so the same bits.
Statistica calcolaStatistica(std::span<const std::span<const float>> parti, double divisore);

/// The decimals pattern of each of the six columns of a report line.
struct FormatoRiga {
    const char* Min;
    const char* Media;
    const char* Max;
    const char* Var;
    const char* StDv;
    const char* Totale;
};

/// One report line: label, then the six columns of `s` joined by tabs.
std::string rigaStatistica(const NumberFormat& formato, std::string_view etichetta, const Statistica& s,
                           const FormatoRiga& formati);

/// Appends the statistics report to the results' console and sets
/// `EnergiaMassimaDiCollisioneRilevata`. `LimiteAngolo` (degrees) labels the side directions;
/// `divisore` is 1, or the number of datasets of a combined run.
void scriviRapporto(Risultati& risultati, const NumberFormat& formato, double LimiteAngolo, double divisore);

} // namespace core
