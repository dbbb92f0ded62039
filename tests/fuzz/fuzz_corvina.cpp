// The tab-separated trajectory loader: from a stream (every field kept) and from a file (the
// details read again from the file when asked), which must agree on what they load.

#include "comune.h"

#include "core/io/caricacorvina.h"
#include "core/model/modello.h"
#include "core/support/error.h"

#include <sstream>

namespace {

/// Runs the load `carica`; true when it completed.
template <class F> bool carica(F&& carica)
{
    try {
        carica();
        return true;
    } catch (const core::Error& e) {
        fuzz::messaggioSicuro(e.what());
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n)
{
    const std::string testo(reinterpret_cast<const char*>(dati), n);
    core::Modello inMemoria;
    std::istringstream flusso(testo);
    const bool uno =
        carica([&] { core::CaricaTraiettorieCorvina(inMemoria.dataset, inMemoria.formato, flusso, "fuzz"); });

    core::Modello daFile;
    const auto percorso = fuzz::fileDiProva("fuzz.txt", testo);
    const bool due =
        carica([&] { core::CaricaTraiettorieCorvina(daFile.dataset, daFile.formato, percorso); });
    fuzz::richiedi(uno == due, "a file and the same bytes as a stream load differently");
    if (!uno)
        return 0;

    const auto& a = inMemoria.dataset.traiettorie;
    const auto& b = daFile.dataset.traiettorie;
    fuzz::richiedi(a.size() == b.size() && a.osservazioni() == b.osservazioni(), "the tables differ in size");
    std::size_t letti = 0;
    for (std::size_t k = 0; k < a.size() && letti < 200; ++k) {
        fuzz::richiedi(a.conta(k) == b.conta(k), "an instant differs");
        for (std::size_t j = 0; j < a.conta(k) && letti < 200; ++j, ++letti) {
            fuzz::richiedi(a.chiave(k, j) == b.chiave(k, j), "a key differs");
            // The details kept and the details read back from the file.
            try {
                const core::VeicoloDettagli x = a.dettagli(k, j);
                const core::VeicoloDettagli y = b.dettagli(k, j);
                fuzz::richiedi(x.Corsia == y.Corsia && x.NumeroVeicolo == y.NumeroVeicolo,
                               "a detail kept and read back differ");
            } catch (const core::Error& e) {
                fuzz::messaggioSicuro(e.what());
            }
        }
    }
    return 0;
}
