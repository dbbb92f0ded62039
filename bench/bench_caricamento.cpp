// Benchmarks of reading a trajectory file: the whole load (the application's) and the streamed
// read of the batch command (layout pass, then every instant read a slice at a time).

#include "core/io/caricacorvina.h"
#include "core/io/flussocorvina.h"
#include "core/model/modello.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

/// SONNAMBULO_BENCH_FILE, or the bundled sample.
std::filesystem::path fileDaLeggere()
{
    if (const char* f = std::getenv("SONNAMBULO_BENCH_FILE"))
        return f;
    return std::filesystem::path(SONNAMBULO_SAMPLES) / "incrocio" / "incrocio.txt";
}

void BM_CaricamentoIntero(benchmark::State& state)
{
    const auto file = fileDaLeggere();
    for (auto _ : state) {
        core::Modello m;
        core::CaricaTraiettorieCorvina(m.dataset, m.formato, file);
        benchmark::DoNotOptimize(m.dataset.traiettorie.osservazioni());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_CaricamentoIntero)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LetturaInFlusso(benchmark::State& state)
{
    const auto file = fileDaLeggere();
    for (auto _ : state) {
        core::Modello m;
        auto flusso = core::FlussoCorvina::apri(m.dataset, m.formato, file);
        if (!flusso) {
            state.SkipWithError("the file's times cannot be laid out");
            return;
        }
        for (std::size_t k = 0; k < flusso->istanti(); k += 64) {
            flusso->leggiFino(k);
            flusso->rilascia(k);
        }
        benchmark::DoNotOptimize(flusso->finisci());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_LetturaInFlusso)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
