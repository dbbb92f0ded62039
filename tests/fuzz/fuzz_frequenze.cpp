// The reader of occurrence tables (the frequency viewer's datasets) and their classes.

#include "comune.h"

#include "core/analysis/frequenze.h"
#include "core/support/error.h"
#include "core/text/textfile.h"

// A core::Error is a normal outcome for malformed input, and only its message is checked; an
// exception of another type escapes and ends the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n)
{
    const std::string_view testo(reinterpret_cast<const char*>(dati), n);
    core::NumberFormat f;
    f.setDecimalSeparator(',');
    try {
        const core::DatiFrequenze d = core::leggiFrequenze(core::splitLines(testo), f, "fuzz");
        fuzz::richiedi(d.VettoreEnergia.size() == d.VettoreFrequenza.size(),
                       "values and counts differ in number");
        // The same occurrences are split by two sets of thresholds, so the classes may differ but
        // the totals must agree.
        const auto classi = core::classificaFrequenze(d, core::soglieUniformi(d.Max, 5));
        const auto base = core::classificaFrequenze(d, core::leggiSoglie(core::soglieBase(), f));
        fuzz::richiedi(classi.totale == base.totale, "two classifications count a different total");
    } catch (const core::Error& e) {
        fuzz::messaggioSicuro(e.what());
    }
    return 0;
}
