// The cost of the dangerous areas: a whole run of the fast engine over a trajectory file with and
// without "Analyze dangerous areas", and the writing of the 24 area tables.

#include "core/analysis/analisi.h"
#include "core/analysis/membriaree.h"
#include "core/io/caricacorvina.h"
#include "core/io/caricaostacoli.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

/// The file named by SONNAMBULO_BENCH_FILE (default: the bundled sample) with the network named
/// by SONNAMBULO_BENCH_NET, loaded once.
core::Modello* modello()
{
    static std::unique_ptr<core::Modello> m;
    if (!m) {
        m = std::make_unique<core::Modello>();
        m->dataset.TipoFileinput = core::FormatoTraiettorie::Corvina;
        const char* file = std::getenv("SONNAMBULO_BENCH_FILE");
        const std::string predefinito = std::string(SONNAMBULO_SAMPLES) + "/incrocio/incrocio.txt";
        core::CaricaTraiettorieCorvina(m->dataset, m->formato, file ? file : predefinito.c_str());
        if (const char* rete = std::getenv("SONNAMBULO_BENCH_NET"))
            core::CaricaOstacoli(m->rete, m->formato, rete);
        m->dataset.Lista_File = {"bench.txt"};
    }
    return m.get();
}

/// range(0): 0 without the areas, 1 with them.
void BM_AnalisiConAree(benchmark::State& state)
{
    core::Modello& m = *modello();
    m.impostazioni.AnalisiAree = state.range(0) != 0;
    m.parametri.motore = core::Motore::Veloce;
    core::OspiteAnalisi ospite;
    for (auto _ : state)
        core::EseguiAnalisi(m, 0, ospite, core::silentFeedback());
    state.counters["collisioni"] =
        static_cast<double>(m.risultati.acc.CollFr + m.risultati.acc.CollSX + m.risultati.acc.CollDX +
                            m.risultati.acc.CollRigidi + m.risultati.acc.CollElastici);
}
BENCHMARK(BM_AnalisiConAree)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_TabelleAree(benchmark::State& state)
{
    core::Modello& m = *modello();
    m.impostazioni.AnalisiAree = true;
    core::OspiteAnalisi ospite;
    core::EseguiAnalisi(m, 0, ospite, core::silentFeedback());
    const auto cartella = std::filesystem::temp_directory_path() / "sonnambulo_bench_aree";
    for (auto _ : state)
        core::SalvaMatriciAree(m, cartella);
    std::filesystem::remove_all(cartella);
    state.counters["celle"] = static_cast<double>(m.risultati.aree.righe() * m.risultati.aree.colonne());
}
BENCHMARK(BM_TabelleAree)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

} // namespace
