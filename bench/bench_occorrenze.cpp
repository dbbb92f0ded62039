// Benchmarks of the occurrence tables and of what the frequency viewer does when it opens and
// classifies a table: reading it, counting the classes, solving the pyramid's bands.

#include "core/analysis/frequenze.h"
#include "core/analysis/occorrenze.h"

#include "tabellafrequenze.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

/// `n` collisions with spread-out energies, distraction times in steps of 0.5 s, severities and
/// speed differences, as a run over dense traffic leaves them.
core::Accumulatori collisioni(std::size_t n)
{
    std::mt19937 rng(300000);
    std::exponential_distribution<float> energia(1.0f / 100000.0f);
    std::uniform_int_distribution<int> passi(1, 6);
    std::uniform_real_distribution<float> dv(0.0f, 120.0f);
    core::Accumulatori a;
    for (std::size_t i = 0; i < n; ++i) {
        const float e = energia(rng);
        const float d = 0.5f * static_cast<float>(passi(rng));
        a.EnergFR.push_back(e);
        a.DistrFR.push_back(d);
        a.GravFR.push_back(e / d);
        a.DiffVettVelocTot.push_back(dv(rng));
    }
    return a;
}

fs::path cartellaBanco(const char* nome)
{
    const fs::path p = fs::temp_directory_path() / nome;
    fs::create_directories(p);
    return p;
}

/// The four tables of `state.range(0)` collisions at the rounding unit `state.range(1)`: rounding,
/// counting and writing, as after an analysis.
void BM_AnalizzaOccorrenze(benchmark::State& state)
{
    const core::Accumulatori originali = collisioni(static_cast<std::size_t>(state.range(0)));
    const fs::path cartella = cartellaBanco("sonnambulo-bench-occorrenze");
    core::NumberFormat formato;
    formato.setDecimalSeparator(',');
    core::Impostazioni impostazioni;
    impostazioni.ArrotondaOccorrenze = std::to_string(state.range(1));
    core::Risultati r;
    for (auto _ : state) {
        state.PauseTiming();
        r.acc = originali; // the lists are rounded in place
        r.console.clear();
        state.ResumeTiming();
        core::AnalizzaOccorrenze(r, formato, impostazioni, cartella, core::silentFeedback());
    }
    fs::remove_all(cartella);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnalizzaOccorrenze)
    ->Args({300000, 1000})
    ->Args({300000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

/// Opening a table of `state.range(0)` lines and classifying it with the default thresholds, the
/// pyramid's bands and the chart's points included; `state.range(1)`: 1 realistic, 0 hardest.
void BM_ApriEClassifica(benchmark::State& state)
{
    const fs::path cartella = cartellaBanco("sonnambulo-bench-frequenze");
    const fs::path file = cartella / "Occorrenze - Energia.txt";
    banco::scriviTabellaFrequenze(file, state.range(0), state.range(1) != 0);
    core::NumberFormat formato;
    formato.setDecimalSeparator(',');
    const std::vector<double> soglie = core::leggiSoglie(core::soglieBase(), formato);
    std::size_t punti = 0;
    for (auto _ : state) {
        const core::DatiFrequenze dati = core::caricaFrequenze(file, formato);
        const core::ClassificazioneFrequenze classi = core::classificaFrequenze(dati, soglie);
        benchmark::DoNotOptimize(core::bandePiramide(494, 529, classi.percentuali));
        punti = core::puntiVisibili(dati.VettoreEnergia, dati.VettoreFrequenza, dati.Min, dati.Max, 0, 300,
                                    340, 230)
                    .size();
    }
    fs::remove_all(cartella);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["chart_points"] = static_cast<double>(punti);
}
BENCHMARK(BM_ApriEClassifica)
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
