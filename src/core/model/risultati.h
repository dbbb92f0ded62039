#pragma once

#include "core/model/grigliearee.h"
#include "core/model/rigatabella.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace core {

/// Per-collision accumulators of a run; single precision, one element per counted collision.
struct Accumulatori {
    std::int64_t CollFr = 0, CollSX = 0, CollDX = 0;
    std::int64_t Coppie = 0;
    std::int64_t CollElastici = 0, CollRigidi = 0;
    /// Instants the scans of the run had to examine and instants they examined (fewer when the
    /// run was stopped).
    std::int64_t IstantiDaEsaminare = 0, IstantiEsaminati = 0;
    std::vector<float> EnergFR, EnergSX, EnergDX;
    std::vector<float> DistrFR, DistrSX, DistrDX;
    std::vector<float> GravFR, GravSX, GravDX;
    std::vector<float> EnergES, EnergCO;
    std::vector<float> DiffVettVelocTot;
    std::vector<float> ProbabilitaMorti_SenzaCinture, ProbabilitaMorti_ConCinture;
    std::vector<float> ProbabilitaFeriti_SenzaCinture, ProbabilitaFeriti_ConCinture;
    std::vector<float> EnergElastici, EnergRigidi;
    std::vector<float> DistrElastici, DistrRigidi;

    void clear() { *this = Accumulatori{}; }

    /// Every per-collision list above, for work that treats them alike.
    std::array<std::vector<float>*, 20> liste()
    {
        return {&EnergFR,
                &EnergSX,
                &EnergDX,
                &DistrFR,
                &DistrSX,
                &DistrDX,
                &GravFR,
                &GravSX,
                &GravDX,
                &EnergES,
                &EnergCO,
                &DiffVettVelocTot,
                &ProbabilitaMorti_SenzaCinture,
                &ProbabilitaMorti_ConCinture,
                &ProbabilitaFeriti_SenzaCinture,
                &ProbabilitaFeriti_ConCinture,
                &EnergElastici,
                &EnergRigidi,
                &DistrElastici,
                &DistrRigidi};
    }

    /// Makes room ahead in a run that has done part of its work, for lists expected to reach
    /// `fattore` times their present length: a list then moves once or twice as it fills
    /// instead of at every doubling, each move into fresh memory. Never less than twice the
    /// room a list has when it moves at all, so an estimate that keeps rising costs no more
    /// moves than the doublings. The room beyond each list's end, up to `prossimi` times its
    /// length (what the next part of the work should add), is mapped at once, the rest stays
    /// untouched until the lists fill it.
    void prevedi(double fattore, double prossimi);
};

/// What an analysis run leaves: the accumulators, the console report and the individual
/// collisions table. A run resets them (or adds to them in a combined run); the windows, the
/// saving commands and the batch command read them.
struct Risultati {
    Accumulatori acc;
    std::chrono::system_clock::time_point TiniSim{}; ///< wall-clock start of the current run
    double EnergiaMassimaDiCollisioneRilevata = 0.0; ///< J, set when the report is written
    std::vector<std::string> console;                ///< console lines (UTF-8)
    std::vector<RigaTabella> tabella;                ///< the individual collisions table
    GriglieAree aree; ///< the dangerous-area grids, sized by a run with "Analyze dangerous areas"
    // The occurrence values join the results here.
};

} // namespace core
