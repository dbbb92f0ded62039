// Benchmarks of the comma-separated trajectory files: the load (two passes over the file) and
// the writing of its conversion.

#include "core/io/caricassam.h"
#include "core/io/esportassam.h"
#include "core/model/modello.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

/// SONNAMBULO_BENCH_SSAM, or the bundled sample (bench/genera_ssam.py writes larger files).
std::filesystem::path fileSsam()
{
    if (const char* f = std::getenv("SONNAMBULO_BENCH_SSAM"))
        return f;
    return std::filesystem::path(SONNAMBULO_SAMPLES) / "incrocio" / "incrocio.csv";
}

void BM_CaricamentoSsam(benchmark::State& state)
{
    const auto file = fileSsam();
    for (auto _ : state) {
        core::Modello m;
        core::CaricaTraiettorieSSAM(m.dataset, m.formato, file);
        benchmark::DoNotOptimize(m.dataset.traiettorie.osservazioni());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_CaricamentoSsam)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The quick passes of a combined run that find the frame shared by its files (here one file).
void BM_CorniceSsam(benchmark::State& state)
{
    const auto file = fileSsam();
    for (auto _ : state)
        benchmark::DoNotOptimize(core::corniceSsam({file}));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_CorniceSsam)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EsportazioneSsam(benchmark::State& state)
{
    core::Modello m;
    core::CaricaTraiettorieSSAM(m.dataset, m.formato, fileSsam());
    const auto uscita = std::filesystem::temp_directory_path() / "sonnambulo_bench_esportazione.txt";
    std::int64_t byte = 0;
    for (auto _ : state) {
        core::EsportaTabellaSsam(m.dataset.traiettorie, uscita);
        byte += static_cast<std::int64_t>(std::filesystem::file_size(uscita));
    }
    std::filesystem::remove(uscita);
    state.SetBytesProcessed(byte);
}
BENCHMARK(BM_EsportazioneSsam)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
