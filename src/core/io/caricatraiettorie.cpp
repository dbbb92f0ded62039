/*
 * Dispatches on the trajectory format: a whole load goes to that format's loader, while a common
 * frame or a streamed read goes to the formats that offer one and comes back empty for the others.
 * A whole load also leaves its failure text in `Dataset::erroreCaricamento`, so that code which
 * catches the exception can still tell a partial table from a finished one. The frame and
 * streaming functions do not touch that field here and let exceptions through.
 */
#include "core/io/caricatraiettorie.h"

#include "core/io/caricacorvina.h"
#include "core/io/caricassam.h"
#include "core/io/caricasumo.h"
#include "core/io/flussocorvina.h"
#include "core/io/flussosumo.h"
#include "core/support/error.h"

namespace core {

namespace {

EsitoCaricamento caricaNelFormato(Dataset& dataset, NumberFormat& formato, FormatoTraiettorie tipo,
                                  const std::filesystem::path& percorso, const OpzioniCaricamento& opzioni,
                                  Feedback& feedback)
{
    switch (tipo) {
    case FormatoTraiettorie::Corvina:
        return CaricaTraiettorieCorvina(dataset, formato, percorso, opzioni, feedback);
    case FormatoTraiettorie::Ssam:
        return CaricaTraiettorieSSAM(dataset, formato, percorso, opzioni, feedback);
    case FormatoTraiettorie::Sumo:
        return CaricaTraiettorieSumo(dataset, formato, percorso, opzioni, feedback);
    }
    // Reached only when `tipo` holds none of the enumerators above; without it control would run
    // off the end of a function that must return a value.
    throw Error(percorso.string(), 0, 0, "unknown trajectory format");
}

} // namespace

EsitoCaricamento caricaTraiettorie(Dataset& dataset, NumberFormat& formato, FormatoTraiettorie tipo,
                                   const std::filesystem::path& percorso, const OpzioniCaricamento& opzioni,
                                   Feedback& feedback)
{
    // A dataset loaded again after a failure must not keep the old message.
    dataset.erroreCaricamento.clear();
    try {
        return caricaNelFormato(dataset, formato, tipo, percorso, opzioni, feedback);
    } catch (const std::exception& e) {
        // What the load built may be shown, but not analysed as if it were the whole file.
        dataset.erroreCaricamento = e.what();
        // An empty text would read as no error, so an exception with an empty `what()` leaves the
        // path instead.
        if (dataset.erroreCaricamento.empty())
            dataset.erroreCaricamento = percorso.string();
        throw;
    }
}

std::optional<Cornice> corniceComune(FormatoTraiettorie tipo, const std::vector<std::filesystem::path>& files,
                                     Feedback& feedback)
{
    if (tipo == FormatoTraiettorie::Ssam && !files.empty())
        return corniceSsam(files, feedback);
    return std::nullopt;
}

std::optional<Cornice> corniceComune(const Dataset& dataset, FormatoTraiettorie tipo,
                                     const std::vector<std::filesystem::path>& files, Feedback& feedback)
{
    // Only this format needs the dataset, whose network may already fix the frame.
    if (tipo != FormatoTraiettorie::Sumo)
        return corniceComune(tipo, files, feedback);
    // One file alone takes its own frame anyway.
    if (dataset.sumo.cornice || files.size() > 1)
        return corniceSumo(dataset, files, feedback);
    // Reached with no network frame and at most one file; two files would have gone to
    // `corniceSumo`.
    return std::nullopt;
}

std::unique_ptr<FlussoTraiettorie> apriFlusso(Dataset& dataset, NumberFormat& formato,
                                              FormatoTraiettorie tipo, const std::filesystem::path& percorso,
                                              const OpzioniCaricamento& opzioni, Feedback& feedback)
{
    if (tipo == FormatoTraiettorie::Corvina)
        return FlussoCorvina::apri(dataset, formato, percorso, opzioni);
    if (tipo == FormatoTraiettorie::Sumo)
        return FlussoSumo::apri(dataset, formato, percorso, opzioni, feedback);
    return nullptr;
}

} // namespace core
