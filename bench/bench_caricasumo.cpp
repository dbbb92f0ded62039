// Benchmarks of the floating-car-data files: the checking pass alone (the parser's speed over the
// XML), the whole load (two passes) and the streamed read of the batch command.

#include "core/io/caricasumo.h"
#include "core/io/flussosumo.h"
#include "core/io/lettorefcd.h"
#include "core/model/modello.h"
#include "core/text/xmlreader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

/// SONNAMBULO_BENCH_FCD (bench/genera_fcd.py writes large files), or a file of about 30 MB made
/// here from the test scenario, uncompressed so that the bytes counted are those of the XML.
std::filesystem::path fileFcd()
{
    if (const char* f = std::getenv("SONNAMBULO_BENCH_FCD"))
        return f;
    static const std::filesystem::path file = [] {
        const auto p = std::filesystem::temp_directory_path() / "sonnambulo_bench_fcd.xml";
        std::ofstream out(p, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fcd-export>\n";
        // 200 cars on 200 parallel lanes, 1 000 timesteps of 0.5 s: ~30 MB, as the simulator writes them.
        char riga[256];
        for (int k = 0; k < 1000; ++k) {
            out << "    <timestep time=\"" << k / 2 << (k % 2 ? ".50" : ".00") << "\">\n";
            for (int v = 0; v < 200; ++v) {
                const int n = std::snprintf(riga, sizeof riga,
                                            "        <vehicle id=\"flusso%d.%d\" x=\"%.2f\" y=\"%.2f\" "
                                            "angle=\"90.00\" type=\"auto\" speed=\"13.89\" pos=\"%.2f\" "
                                            "lane=\"e%d_0\" slope=\"0.00\"/>\n",
                                            v, k / 200, 5.0 + (k % 200) * 6.94, 3.2 * v, (k % 200) * 6.94, v);
                out.write(riga, n);
            }
            out << "    </timestep>\n";
        }
        out << "</fcd-export>\n";
        return p;
    }();
    return file;
}

std::int64_t byteXml(const std::filesystem::path& file)
{
    // A compressed file's bytes are counted as they are stored.
    return static_cast<std::int64_t>(std::filesystem::file_size(file));
}

/// The parser alone, every element handed to a handler that does nothing: the floor of the passes.
void BM_ParserXmlFcd(benchmark::State& state)
{
    struct Nulla : core::XmlHandler {
        std::size_t elementi = 0;
        void start(std::string_view, const char* const*) override { ++elementi; }
    };
    const auto file = fileFcd();
    for (auto _ : state) {
        core::XmlReader xml(file);
        Nulla h;
        xml.readAll(h);
        benchmark::DoNotOptimize(h.elementi);
    }
    state.SetBytesProcessed(state.iterations() * byteXml(file));
}
BENCHMARK(BM_ParserXmlFcd)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RicognizioneFcd(benchmark::State& state)
{
    const auto file = fileFcd();
    const core::ScenarioSumo scenario;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            core::detail::LettoreFcd::ricognizione(file, scenario, core::silentFeedback()));
    state.SetBytesProcessed(state.iterations() * byteXml(file));
}
BENCHMARK(BM_RicognizioneFcd)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CaricamentoSumo(benchmark::State& state)
{
    const auto file = fileFcd();
    for (auto _ : state) {
        core::Modello m;
        core::CaricaTraiettorieSumo(m.dataset, m.formato, file);
        benchmark::DoNotOptimize(m.dataset.traiettorie.osservazioni());
    }
    state.SetBytesProcessed(state.iterations() * byteXml(file));
}
BENCHMARK(BM_CaricamentoSumo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LetturaInFlussoSumo(benchmark::State& state)
{
    const auto file = fileFcd();
    for (auto _ : state) {
        core::Modello m;
        auto flusso = core::FlussoSumo::apri(m.dataset, m.formato, file);
        for (std::size_t k = 0; k < flusso->istanti(); k += 64) {
            flusso->leggiFino(k);
            flusso->rilascia(k);
        }
        benchmark::DoNotOptimize(flusso->finisci());
    }
    state.SetBytesProcessed(state.iterations() * byteXml(file));
}
BENCHMARK(BM_LetturaInFlussoSumo)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
