// The frequency viewer as the user meets it: open a 100 000-line occurrence table (chart filled),
// classify it with the default thresholds (pyramid drawn), and paint the window; a realistic
// table (range 1 = 1) and the hardest one for the chart (0).

#include "app/frequency/finestrafrequenze.h"

#include "../tabellafrequenze.h"

#include <QApplication>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

void BM_FinestraApriEAnalizza(benchmark::State& state)
{
    const fs::path cartella = fs::temp_directory_path() / "sonnambulo-bench-finestra";
    fs::create_directories(cartella);
    const fs::path file = cartella / "Occorrenze - Energia.txt";
    banco::scriviTabellaFrequenze(file, state.range(0), state.range(1) != 0);
    core::Modello modello;
    modello.formato.setDecimalSeparator(',');
    TFrequenze finestra(modello);
    finestra.messaggio = [](const QString&, QMessageBox::Icon) {};
    finestra.show();
    QApplication::processEvents();
    finestra.SoglieBase_BNTClick();
    const QString percorso = QString::fromStdString(file.string());
    for (auto _ : state) {
        finestra.apri(percorso);
        finestra.Analisi_BTNClick();
        // What the screen shows: the window painted with its chart and pyramid.
        benchmark::DoNotOptimize(finestra.grab());
    }
    fs::remove_all(cartella);
}
BENCHMARK(BM_FinestraApriEAnalizza)
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
