// A whole small analysis of a tab-separated trajectory file: loaded whole and read while
// analysed, with the fast and the reference engine. The four runs must give one report.

#include "comune.h"

#include "core/analysis/analisi.h"
#include "core/analysis/aree.h"
#include "core/io/caricatraiettorie.h"
#include "core/model/modello.h"
#include "core/support/error.h"

#include <vector>

namespace {

/// The report and the table of one run, or its error.
struct Esito {
    std::vector<std::string> righe;
    std::string errore;
};

void impostazioni(core::Modello& m, core::Motore motore, std::uint8_t scelta)
{
    m.dataset.TipoFileinput = core::FormatoTraiettorie::Corvina;
    m.parametri.motore = motore;
    m.impostazioni.AnalisiAree = true;
    m.impostazioni.NonMostrareLaTabella = false;
    m.impostazioni.TempoDistrazione = (scelta & 1) ? "1" : "3";
    m.parametri.LimiteAngolo = (scelta & 2) ? 30.0 : 15.0;
}

void registra(const core::Modello& m, Esito& e)
{
    for (const auto& r : m.risultati.console)
        if (r.rfind("Tempo impiegato", 0) != 0) // the elapsed time differs from run to run
            e.righe.push_back(r);
    for (const auto& r : m.risultati.tabella)
        e.righe.push_back(r.linea());
}

Esito intera(const std::filesystem::path& file, core::Motore motore, std::uint8_t scelta)
{
    Esito e;
    core::Modello m;
    impostazioni(m, motore, scelta);
    core::OspiteAnalisi ospite;
    try {
        core::caricaTraiettorie(m.dataset, m.formato, m.dataset.TipoFileinput, file, {});
        if (m.dataset.traiettorie.size() > 5000) // keeps every input quick to analyse
            return {{}, "long"};
        core::EseguiAnalisi(m, 0, ospite, core::silentFeedback());
        registra(m, e);
    } catch (const core::Error& x) {
        fuzz::messaggioSicuro(x.what());
        e.errore = "error";
    }
    return e;
}

Esito inFlusso(const std::filesystem::path& file, core::Motore motore, std::uint8_t scelta)
{
    Esito e;
    core::Modello m;
    impostazioni(m, motore, scelta);
    core::OspiteAnalisi ospite;
    try {
        auto flusso = core::apriFlusso(m.dataset, m.formato, m.dataset.TipoFileinput, file, {});
        if (!flusso)
            return intera(file, motore, scelta);
        if (flusso->istanti() > 5000)
            return {{}, "long"};
        flusso->impostaVociPerFetta(3);
        core::EseguiAnalisi(m, 0, ospite, core::silentFeedback(), flusso.get());
        flusso->finisci();
        // The grids take their shape once the working area is known, as at the end of every
        // run read while analysed; a grid too fine for it fails there as a whole load does.
        core::FissaGriglie(m.risultati.aree, m.dataset.AreaLavoroX, m.dataset.AreaLavoroY);
        registra(m, e);
    } catch (const core::Error& x) {
        fuzz::messaggioSicuro(x.what());
        e.errore = "error";
    }
    return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n)
{
    if (n == 0)
        return 0;
    const std::uint8_t scelta = dati[0];
    const auto file =
        fuzz::fileDiProva("fuzz.txt", std::string_view(reinterpret_cast<const char*>(dati) + 1, n - 1));
    const Esito veloce = intera(file, core::Motore::Veloce, scelta);
    if (veloce.errore == "long")
        return 0;
    const Esito riferimento = intera(file, core::Motore::Riferimento, scelta);
    fuzz::richiedi(veloce.errore == riferimento.errore && veloce.righe == riferimento.righe,
                   "the fast and the reference engine give different results");
    const Esito letto = inFlusso(file, core::Motore::Veloce, scelta);
    if (letto.errore == "long")
        return 0;
    fuzz::richiedi(veloce.errore == letto.errore && veloce.righe == letto.righe,
                   "a whole load and a read while analysed give different results");
    return 0;
}
