// Benchmarks of a step forward of the collision animation: what it replays (core) and the whole
// step as the window does it (frame and picture). SONNAMBULO_BENCH_FILE and
// SONNAMBULO_BENCH_NETWORK name a trajectory file and its network (default: the bundled sample);
// SONNAMBULO_BENCH_INSTANT the instant stepped to (default: the middle one).

#include "core/analysis/animazione.h"
#include "core/io/caricacorvina.h"
#include "core/io/caricaostacoli.h"
#include "core/model/modello.h"
#include "render/animazione.h"
#include "render/mappecollisioni.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

struct Scena {
    core::Modello m;
    int istante = 0;
    core::ImpostazioniAnimazione imp;
};

/// The dataset and network, loaded once for every benchmark here.
const Scena& scena()
{
    static const std::unique_ptr<Scena> s = [] {
        auto s = std::make_unique<Scena>();
        const std::filesystem::path campione = std::filesystem::path(SONNAMBULO_SAMPLES) / "incrocio";
        const char* file = std::getenv("SONNAMBULO_BENCH_FILE");
        const char* rete = std::getenv("SONNAMBULO_BENCH_NETWORK");
        core::CaricaTraiettorieCorvina(s->m.dataset, s->m.formato,
                                       file ? std::filesystem::path(file) : campione / "incrocio.txt");
        if (rete || !file)
            core::CaricaOstacoli(s->m.rete, s->m.formato,
                                 rete ? std::filesystem::path(rete) : campione / "incrocio.ost");
        const char* istante = std::getenv("SONNAMBULO_BENCH_INSTANT");
        s->istante = istante ? std::atoi(istante) : static_cast<int>(s->m.dataset.traiettorie.size() / 2);
        return s;
    }();
    return *s;
}

void contatori(benchmark::State& state, const Scena& s, const core::QuadroAnimazione& q)
{
    state.counters["instant"] = s.istante;
    state.counters["vehicles"] =
        static_cast<double>(s.m.dataset.traiettorie.conta(static_cast<std::size_t>(s.istante)));
    state.counters["obstacles"] = static_cast<double>(s.m.rete.Ostacoli.size());
    state.counters["replayed"] = static_cast<double>(q.colpi.size());
    state.counters["instants_back"] = static_cast<double>(q.passi);
}

/// What the step replays: every admitted entry of the last N instants.
void BM_QuadroAvanti(benchmark::State& state)
{
    const Scena& s = scena();
    auto imp = s.imp;
    imp.sfoltisci = state.range(0) != 0;
    core::QuadroAnimazione q;
    for (auto _ : state) {
        q = core::quadroAvanti(s.m.dataset.traiettorie, s.m.rete.Ostacoli, s.istante, imp);
        benchmark::DoNotOptimize(q.colpi.data());
    }
    contatori(state, s, q);
}
BENCHMARK(BM_QuadroAvanti)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// Every entry projected in full, for comparison (slow).
BENCHMARK(BM_QuadroAvanti)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

/// The whole step as the window and the batch command make it: the frame, then its picture at
/// the default scale (vehicles, network, replays). Arg 1: the painter kept from step to step, as
/// the window keeps it (the network layer is painted once); arg 0: a first step (and the batch
/// command's only one), the network painted too.
void BM_PassoAvanti(benchmark::State& state)
{
    const Scena& s = scena();
    const QSize dimensione = render::dimensioneMappe(s.m.dataset, s.imp.scala);
    core::QuadroAnimazione q;
    render::PittoreAnimazione tenuto;
    for (auto _ : state) {
        render::PittoreAnimazione nuovo;
        render::PittoreAnimazione& pittore = state.range(0) != 0 ? tenuto : nuovo;
        q = core::quadroAvanti(s.m.dataset.traiettorie, s.m.rete.Ostacoli, s.istante, s.imp);
        const QImage immagine =
            pittore.disegna(s.m.dataset.traiettorie, s.m.rete, q, dimensione, s.imp.scala);
        benchmark::DoNotOptimize(immagine.constBits());
    }
    contatori(state, s, q);
    state.counters["width"] = dimensione.width();
    state.counters["height"] = dimensione.height();
}
BENCHMARK(BM_PassoAvanti)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
