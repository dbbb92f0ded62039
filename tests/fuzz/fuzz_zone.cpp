// The zone file reader (first byte: the decimal separator), and the zones it gives in pixels
// written back and read again.

#include "comune.h"

#include "core/io/filezone.h"
#include "core/support/error.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n)
{
    if (n == 0)
        return 0;
    core::NumberFormat f;
    f.setDecimalSeparator((dati[0] & 1) ? ',' : '.');
    const std::string_view testo(reinterpret_cast<const char*>(dati) + 1, n - 1);
    core::FileZone file;
    try {
        file = core::leggiFileZone(testo, f, "fuzz");
    } catch (const core::Error& e) {
        fuzz::messaggioSicuro(e.what());
        return 0;
    }
    const std::vector<core::Zona> zone = core::zoneDelFile(file, f);
    fuzz::richiedi(zone.size() == file.zone.size(), "the zones in pixels differ in number from the file's");
    // What the reader accepts is written again and read back to as many zones.
    double scala = 0.0;
    f.tryToDouble(file.testi.scala, scala);
    std::string riscritto;
    for (const auto& riga : core::righeFileZone(zone, file.testi, scala, f))
        riscritto += riga + "\r\n";
    try {
        fuzz::richiedi(core::leggiFileZone(riscritto, f, "riscritto").zone.size() == zone.size(),
                       "a zone file written back reads to another number of zones");
    } catch (const core::Error& e) {
        std::fprintf(stderr, "fuzz: %s\n", e.what());
        fuzz::richiedi(false, "a zone file written back does not read");
    }
    return 0;
}
