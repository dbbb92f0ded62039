// Benchmarks of the analysis scan: the inner routines and whole runs of both engines.

#include "scena.h"

#include "core/analysis/analisi.h"
#include "core/analysis/motore.h"
#include "core/geometry/geometria.h"
#include "core/geometry/impronta.h"
#include "core/geometry/indice.h"
#include "core/geometry/proiezione.h"
#include "core/io/caricacorvina.h"
#include "core/io/caricaostacoli.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <limits>
#include <map>
#include <memory>

namespace {

/// The scene of one benchmark size, built once per process.
const core::Traiettorie& scena(int istanti)
{
    // Only the number of instants varies between scenes; the other parameters, seed included, keep
    // their defaults, so the same key always means the same traffic. Entries are never erased, so
    // the returned reference stays valid until the process ends.
    static std::map<int, std::unique_ptr<core::Traiettorie>> cache;
    auto& t = cache[istanti];
    if (!t) {
        t = std::make_unique<core::Traiettorie>();
        bench::ParametriScena p;
        p.istanti = istanti;
        bench::generaScena(*t, p);
    }
    return *t;
}

/// Counts what the scan hands over and does nothing else: the scan alone is timed.
class OspiteConta : public core::OspiteScansione {
public:
    void inizioIstante(std::int64_t) override {}
    void collisioniVeicoli(int, const core::TCollisione&, core::RigaTabella*) override { ++colpi; }
    void collisioniOstacoli(int, const core::TCollisione&) override { ++colpi; }
    void fineIstante(std::int64_t) override {}
    // Answering false lets the scan run to its last instant, so each pass does the same amount of
    // work.
    bool ferma() override { return false; }
    std::int64_t colpi = 0;
};

void BM_Intersezione(benchmark::State& state)
{
    // Taken as the segments a-b and c-d, these cross near (2.18, 1.64), inside both, so the
    // intersecting case is the one timed.
    const core::TPointF a{0.0f, 0.0f}, b{4.0f, 3.0f}, c{0.0f, 3.0f}, d{4.0f, 0.5f};
    core::TPointF p{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(core::IntersezioneTraDueLinee(a, b, c, d, false, p));
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_Intersezione);

void BM_VeicoliInCollisione(benchmark::State& state)
{
    // range(0): 0 boxes apart (rejected at once), 1 boxes overlapping (edge test).
    core::Veicolo altro;
    altro.VeicoloDisegno_Vettore_Spigoli = {core::TPointF{10, 12}, {14.5f, 12}, {14.5f, 10.2f}, {10, 10.2f}};
    // The bounds are derived from the corners, so this must follow the assignment above.
    core::aggiornaEstremi(altro);
    // The other box spans x 10 to 14.5. With 3 the footprint spans x 11 to 15.5 and overlaps it;
    // with 30 it starts at x = 38, well clear. The y ranges, 10.2 to 12 and 9.7 to 11.5, overlap
    // in both cases.
    const float dx = state.range(0) ? 3.0f : 30.0f;
    // Six points: the four corners in order, then the second and the fourth again.
    core::Impronta s{core::TPointF{dx + 8, 11.5f}, {dx + 12.5f, 11.5f}, {dx + 12.5f, 9.7f}, {dx + 8, 9.7f},
                     {dx + 12.5f, 11.5f},          {dx + 8, 9.7f}};
    core::TPointF centro{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(core::VeicoliInCollisione(altro, s, centro));
        benchmark::DoNotOptimize(centro);
    }
}
BENCHMARK(BM_VeicoliInCollisione)->Arg(0)->Arg(1);

void BM_Impronta(benchmark::State& state)
{
    const core::Traiettorie& tr = scena(61);
    const core::Veicolo& s = tr[10][0];
    // Computed once, before the loop, so that only the building of the footprint is timed.
    const auto rotta = core::rottaDi(s.VeicoloDisegno_Angolo - 15.0);
    core::Impronta out{};
    double d = 0.0;
    for (auto _ : state) {
        core::costruisciImpronta(s, static_cast<core::Direzione>(state.range(0)), d, rotta, out);
        benchmark::DoNotOptimize(out);
        // The distance grows by 1 cm a pass, so no footprint can be reused from the pass before.
        d += 0.01;
    }
}
BENCHMARK(BM_Impronta)->Arg(core::FR)->Arg(core::SX);

void BM_IndiceVeicoli(benchmark::State& state)
{
    // One grid query for every entry of an instant, with its own footprint moved 1 m ahead.
    const core::Traiettorie& tr = scena(61);
    core::IndiceVeicoli indice;
    // Built outside the loop: the timing covers the queries alone, while BM_CostruisciIndice times
    // the building.
    indice.costruisci(tr[30]);
    std::vector<std::uint32_t> out;
    const auto veicoli = tr[30];
    std::size_t k = 0;
    for (auto _ : state) {
        // The counter wraps round, so queries cycle through the whole instant and the time is an
        // average over its vehicles. The instant must hold at least one.
        const core::Veicolo& v = veicoli[k++ % veicoli.size()];
        core::TPointF mn = v.VeicoloDisegno_Spigolo_Min, mx = v.VeicoloDisegno_Spigolo_Max;
        mn.X += 1.0f;
        mx.X += 1.0f;
        indice.cerca(mn, mx, v.identificativo, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_IndiceVeicoli);

void BM_CostruisciIndice(benchmark::State& state)
{
    const core::Traiettorie& tr = scena(61);
    // One index is rebuilt over and over, so any storage it keeps from the previous build counts
    // in its favour.
    core::IndiceVeicoli indice;
    for (auto _ : state) {
        indice.costruisci(tr[30]);
        benchmark::ClobberMemory();
    }
    state.counters["veicoli"] = static_cast<double>(tr.conta(30));
}
BENCHMARK(BM_CostruisciIndice);

void BM_Proiezione(benchmark::State& state)
{
    // The reference projection of one vehicle against every vehicle of each step.
    const core::Traiettorie& tr = scena(61);
    core::TCollisione c;
    std::size_t v = 0;
    for (auto _ : state) {
        // Starting from instant 20, 3 s at 0.1 s per instant reach instant 50, still inside the 61
        // of the scene.
        const int V = static_cast<int>(v++ % tr.conta(20));
        benchmark::DoNotOptimize(core::DistrazioneConCollisione(tr, 20, V, 15.0, 3.0, c));
    }
    state.counters["veicoli"] = static_cast<double>(tr.conta(20));
}
BENCHMARK(BM_Proiezione)->Unit(benchmark::kMicrosecond);

/// The scan alone over a scene of range(0) instants, with obstacles.
void scansione(benchmark::State& state, core::Motore motore)
{
    const core::Traiettorie& tr = scena(static_cast<int>(state.range(0)));
    // The obstacles depend on the road layout and not on the number of instants, so the defaults
    // line them up with the roads that scena() built.
    bench::ParametriScena p;
    const auto ostacoli = bench::ostacoliScena(p);
    core::ParametriScansione par;
    // The last start must leave 30 instants ahead of it, the 3 s projection at 0.1 s each. With 41
    // instants this gives 10, and 10 + 30 = 40 is the last index.
    par.ultimo = static_cast<std::int64_t>(tr.size()) - 30 - 1;
    par.angolo = 15.0;
    par.durata = 3.0;
    std::int64_t colpi = 0;
    for (auto _ : state) {
        // A new host for each pass, so the counter reports the hits of one scan and not a sum over
        // the passes.
        OspiteConta ospite;
        core::EseguiScansione(motore, tr, ostacoli, par, ospite);
        colpi = ospite.colpi;
    }
    state.counters["colpi"] = static_cast<double>(colpi);
    state.counters["veicoli/istante"] =
        static_cast<double>(tr.osservazioni()) / static_cast<double>(tr.size());
}
void BM_ScansioneRiferimento(benchmark::State& state)
{
    scansione(state, core::Motore::Riferimento);
}
void BM_ScansioneVeloce(benchmark::State& state)
{
    scansione(state, core::Motore::Veloce);
}
BENCHMARK(BM_ScansioneRiferimento)->Arg(41)->Unit(benchmark::kMillisecond)->UseRealTime();
// Size 41 is shared with the reference engine for a direct comparison; 301 shows how the fast one
// scales.
BENCHMARK(BM_ScansioneVeloce)->Arg(41)->Arg(301)->Unit(benchmark::kMillisecond)->UseRealTime();

/// A whole analysis run (table shown) over a scene of range(0) instants.
void analisi(benchmark::State& state, core::Motore motore)
{
    const core::Traiettorie& tr = scena(static_cast<int>(state.range(0)));
    core::Modello m;
    m.formato.setDecimalSeparator(',');
    // Copied before the timing starts, since the cached scene is const and shared with the other
    // benchmarks.
    m.dataset.traiettorie = tr;
    m.rete.Ostacoli = bench::ostacoliScena(bench::ParametriScena{});
    m.dataset.NomeDelFile = "scena";
    m.dataset.Lista_File = {"scena.txt"};
    // The table is kept on so that its rows are part of the timed work; their number is reported
    // below.
    m.impostazioni.NonMostrareLaTabella = false;
    m.parametri.motore = motore;
    core::OspiteAnalisi ospite;
    for (auto _ : state)
        core::EseguiAnalisi(m, 0, ospite, core::silentFeedback());
    state.counters["righe"] = static_cast<double>(m.risultati.tabella.size());
}
void BM_AnalisiRiferimento(benchmark::State& state)
{
    analisi(state, core::Motore::Riferimento);
}
void BM_AnalisiVeloce(benchmark::State& state)
{
    analisi(state, core::Motore::Veloce);
}
BENCHMARK(BM_AnalisiRiferimento)->Arg(41)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AnalisiVeloce)->Arg(41)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The scan of a trajectory file named by SONNAMBULO_BENCH_FILE (and the network named by
/// SONNAMBULO_BENCH_NET, if set), limited to range(0) instants; skipped without the file.
void scansioneFile(benchmark::State& state, core::Motore motore)
{
    const char* file = std::getenv("SONNAMBULO_BENCH_FILE");
    if (!file) {
        state.SkipWithError("SONNAMBULO_BENCH_FILE not set");
        return;
    }
    // Loaded by the first benchmark that gets here and shared by both engines and all sizes,
    // outside the timed loop.
    static std::unique_ptr<core::Modello> m;
    if (!m) {
        m = std::make_unique<core::Modello>();
        m->dataset.TipoFileinput = core::FormatoTraiettorie::Corvina;
        core::CaricaTraiettorieCorvina(m->dataset, m->formato, file);
        if (const char* rete = std::getenv("SONNAMBULO_BENCH_NET"))
            core::CaricaOstacoli(m->rete, m->formato, rete);
    }
    // The time step comes from the first entries of the first two instants, so the file needs
    // both, each with an entry, at different times.
    const double dt0 = m->dataset.traiettorie[1][0].istante - m->dataset.traiettorie[0][0].istante;
    core::ParametriScansione par;
    // The same margin as in scansione(), with the step taken from the file: 60 instants at 0.1 s
    // give 60 - 30 - 1 = 29, at 0.5 s 60 - 6 - 1 = 53. Rounding matters because a quotient such as
    // 29.999 would otherwise be cut to 29.
    par.ultimo =
        std::min<std::int64_t>(state.range(0), static_cast<std::int64_t>(m->dataset.traiettorie.size())) -
        static_cast<std::int64_t>(core::roundHalfEven(3.0 / dt0)) - 1;
    par.durata = 3.0;
    std::int64_t colpi = 0;
    for (auto _ : state) {
        OspiteConta ospite;
        core::EseguiScansione(motore, m->dataset.traiettorie, m->rete.Ostacoli, par, ospite);
        colpi = ospite.colpi;
    }
    state.counters["colpi"] = static_cast<double>(colpi);
}
void BM_FileRiferimento(benchmark::State& state)
{
    scansioneFile(state, core::Motore::Riferimento);
}
void BM_FileVeloce(benchmark::State& state)
{
    scansioneFile(state, core::Motore::Veloce);
}
BENCHMARK(BM_FileRiferimento)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
// The largest int always loses to the file's own length in the std::min above, which selects every
// instant. Process CPU time is measured as well, so work done on other threads is counted.
BENCHMARK(BM_FileVeloce)
    ->Arg(60)
    ->Arg(201)
    ->Arg(std::numeric_limits<int>::max()) // the whole file
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

} // namespace
