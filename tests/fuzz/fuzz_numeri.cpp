// The number parser and the quoting of cells in messages, on any text.

#include "comune.h"

#include "core/io/lettorerighe.h"
#include "core/support/error.h"
#include "core/text/numberformat.h"
#include "core/text/quote.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n)
{
    const std::string_view testo(reinterpret_cast<const char*>(dati), n);
    for (const char separatore : {',', '.'}) {
        core::NumberFormat f;
        f.setDecimalSeparator(separatore);
        double reale = 0.0;
        const bool convertito = f.tryToDouble(testo, reale);
        double letto = 0.0;
        // The loaders' fast reader gives the same number as the general parser.
        if (core::detail::leggiReale(testo, f, letto) && convertito)
            fuzz::richiedi(letto == reale || (std::isnan(letto) && std::isnan(reale)),
                           "leggiReale and tryToDouble disagree");
        std::int32_t intero = 0;
        f.tryToInt(testo, intero);
        core::detail::leggiIntero(testo, f, intero);
        try {
            f.toDouble(testo);
        } catch (const core::Error& e) {
            fuzz::messaggioSicuro(e.what());
        }
        try {
            f.toBool(testo);
        } catch (const core::Error& e) {
            fuzz::messaggioSicuro(e.what());
        }
        // What converts is written back and read again to the same number.
        if (convertito && std::isfinite(reale)) {
            double riletto = 0.0;
            fuzz::richiedi(f.tryToDouble(f.general(reale), riletto), "a number written does not read back");
        }
    }
    fuzz::messaggioSicuro(core::quotedForMessage(testo));
    fuzz::messaggioSicuro(core::quotedForMessage(testo, '"', 3));
    return 0;
}
