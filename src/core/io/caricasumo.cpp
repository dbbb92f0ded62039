/*
 * Loads SUMO floating-car data in two passes over the same file: `ricognizione` gathers the extent
 * and the unknown types, then a `LettoreFcd` built from that result fills the table. The drawing
 * frame must be settled between the two. `corniceSumo` runs the first pass alone over several
 * files, giving one frame that later loads can take through `opzioni.cornice`. The table can also
 * be written out as a trajectory text file.
 */
#include "core/io/caricasumo.h"

#include "core/io/esportassam.h"
#include "core/io/lettorefcd.h"
#include "core/io/listafile.h"
#include "core/support/error.h"
#include "core/text/textfile.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace core {

namespace fs = std::filesystem;

namespace detail {

// `tipiSegnalati` lives in the dataset, so a type named once is not named again by later loads
// into it.
void segnalaTipiIgnoti(Dataset& dataset, const std::string& origine, const RicognizioneFcd& r,
                       Feedback& feedback)
{
    std::string nuovi;
    for (const std::string& t : r.tipiIgnoti)
        if (dataset.sumo.tipiSegnalati.insert(t).second)
            nuovi += (nuovi.empty() ? "" : ", ") + t;
    if (!nuovi.empty())
        feedback.message(Severity::Warning,
                         origine +
                             ": vehicle types not found in the vehicle type files, given the sizes and "
                             "mass of a passenger car: " +
                             nuovi);
}

// The caller's frame wins even over the network's, so that the files of a combined run share one
// origin.
CorniceSumo corniceFcd(const Dataset& dataset, const OpzioniCaricamento& opzioni, const RicognizioneFcd& r)
{
    if (opzioni.cornice)
        return daCornice(*opzioni.cornice);
    if (dataset.sumo.cornice)
        return *dataset.sumo.cornice;
    return corniceDaEstensione(r.minX, r.maxY);
}

void svuota(Dataset& dataset)
{
    dataset.traiettorie.clear();
    dataset.dtFile = 0.0;
    dataset.AreaLavoroX = 0.0;
    dataset.AreaLavoroY = 0.0;
}

} // namespace detail

// Only the two offsets cross over; any other field of `Cornice` keeps its default, and `daCornice`
// drops it.
Cornice comeCornice(CorniceSumo c)
{
    Cornice k;
    k.OffsetX = c.OffsetX;
    k.OffsetY = c.OffsetY;
    return k;
}

CorniceSumo daCornice(const Cornice& c)
{
    return {c.OffsetX, c.OffsetY};
}

EsitoCaricamento CaricaTraiettorieSumo(Dataset& dataset, NumberFormat& formato, const fs::path& percorso,
                                       const OpzioniCaricamento& opzioni, Feedback& feedback)
{
    formato.setDecimalSeparator(',');
    preparaDataset(dataset, percorso, FormatoTraiettorie::Sumo, opzioni.aggiornaCartella);
    detail::svuota(dataset);
    try {
        PassFeedback prima(feedback, 0, 2);
        const detail::RicognizioneFcd r = detail::LettoreFcd::ricognizione(percorso, dataset.sumo, prima);
        detail::segnalaTipiIgnoti(dataset, percorso.string(), r, feedback);
        PassFeedback seconda(feedback, 1, 2);
        // The warning and the frame both need the finished first pass `r`, hence this order.
        detail::LettoreFcd lettore(percorso, dataset, formato, r, detail::corniceFcd(dataset, opzioni, r),
                                   seconda);
        return lettore.finisci();
    } catch (...) {
        // Nothing half-loaded is left to analyse.
        detail::svuota(dataset);
        // Only what `svuota` resets is undone: the separator and the names already reported stay
        // changed.
        throw;
    }
}

bool fileFcd(const fs::path& percorso)
{
    return xmlRootElement(percorso) == "fcd-export";
}

Cornice corniceSumo(const Dataset& dataset, const std::vector<fs::path>& files, Feedback& feedback)
{
    if (dataset.sumo.cornice)
        return comeCornice(*dataset.sumo.cornice);
    // Starting from opposite infinities, the first file's extent replaces both values whatever its
    // sign.
    double minX = std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < files.size(); ++i) {
        PassFeedback passata(feedback, static_cast<int>(i), static_cast<int>(files.size()));
        const detail::RicognizioneFcd r = detail::LettoreFcd::ricognizione(files[i], dataset.sumo, passata);
        minX = std::min(minX, r.minX);
        maxY = std::max(maxY, r.maxY);
    }
    return comeCornice(detail::corniceDaEstensione(minX, maxY));
}

void EsportaTabellaSumo(const Traiettorie& tab, const fs::path& percorso)
{
    // Instants from here on hold no vehicle: their placeholders are written, so that the table
    // read back ends where this one does.
    std::size_t coda = tab.size();
    // With 10 instants and the last vehicle in instant 6, `coda` drops from 10 to 7. The number is
    // tested besides the key because a vehicle whose id is "-1" is still numbered from 1 up.
    while (coda > 0 && tab[coda - 1].size() == 1 && tab[coda - 1][0].identificativo == -1 &&
           tab.chiave(coda - 1, 0) == "-1")
        --coda;
    AtomicFileWriter file(percorso);
    scriviTabellaTesto(tab, {kTitoloTabellaSumo, true, coda},
                       [&file](std::string_view byte) { file.write(byte); });
    // Reached only when the whole table was written without an exception.
    file.commit();
}

} // namespace core
