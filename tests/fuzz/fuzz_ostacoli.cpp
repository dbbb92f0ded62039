// The network obstacle loader, from a stream, with either decimal separator.

#include "comune.h"

#include "core/io/caricaostacoli.h"
#include "core/support/error.h"

#include <cmath>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n)
{
    if (n == 0)
        return 0;
    core::NumberFormat f;
    f.setDecimalSeparator((dati[0] & 1) ? ',' : '.');
    core::Rete rete;
    std::istringstream in(std::string(reinterpret_cast<const char*>(dati) + 1, n - 1));
    try {
        core::CaricaOstacoli(rete, f, in, "fuzz");
    } catch (const core::Error& e) {
        fuzz::messaggioSicuro(e.what());
        return 0;
    }
    // Every corner that loads fits single precision.
    for (const auto& o : rete.Ostacoli)
        for (const auto& p : o.OstacoloDisegno_Vettore_Spigoli)
            fuzz::richiedi(std::isfinite(p.X) && std::isfinite(p.Y), "a corner that is not finite");
    return 0;
}
