// The comma-separated trajectory loader, from a stream.

#include "comune.h"

#include "core/io/caricassam.h"
#include "core/model/modello.h"
#include "core/support/error.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n)
{
    core::Modello m;
    std::istringstream in(std::string(reinterpret_cast<const char*>(dati), n));
    try {
        core::CaricaTraiettorieSSAM(m.dataset, m.formato, in, "fuzz");
    } catch (const core::Error& e) {
        // Loading may refuse the input, but the message must be printable and the dataset must
        // hold no half-read table.
        fuzz::messaggioSicuro(e.what());
        // A failed load leaves no table.
        fuzz::richiedi(m.dataset.traiettorie.empty(), "a failed load left a table");
        return 0;
    }
    const auto& tr = m.dataset.traiettorie;
    std::size_t letti = 0;
    // Both loops share the counter, so at most 200 details are read per input, however the
    // vehicles are spread over the instants.
    for (std::size_t k = 0; k < tr.size() && letti < 200; ++k)
        for (std::size_t j = 0; j < tr.conta(k) && letti < 200; ++j, ++letti) {
            try {
                // The result is dropped: only a failure with a bad message matters here.
                tr.dettagli(k, j);
            } catch (const core::Error& e) {
                fuzz::messaggioSicuro(e.what());
            }
        }
    return 0;
}
