/*
 * Streams a floating-car-data file by going through it twice. The first pass, `ricognizione`,
 * collects the times of all the instants, so `istanti` and `tempo` can answer before any vehicle
 * is in the table. The second is done by `lettore`, which fills `dataset.traiettorie` only as far
 * as `leggiFino` asks, until `finisci` reads the rest and empties it.
 */
#include "core/io/flussosumo.h"

#include "core/io/caricasumo.h"
#include "core/io/lettorefcd.h"
#include "core/io/listafile.h"
#include "core/support/stopwatch.h"

#include <optional>

namespace core {

struct FlussoSumo::Stato {
    Dataset& dataset;
    // Must stay at a fixed address while `lettore` lives, because the reader hands a pointer to
    // `r.tempi` to its table builder.
    detail::RicognizioneFcd r;
    std::optional<detail::LettoreFcd> lettore;
};

FlussoSumo::FlussoSumo(std::unique_ptr<Stato> stato) : stato_(std::move(stato)) {}

FlussoSumo::~FlussoSumo() = default;

std::unique_ptr<FlussoSumo> FlussoSumo::apri(Dataset& dataset, NumberFormat& formato,
                                             const std::filesystem::path& percorso,
                                             const OpzioniCaricamento& opzioni, Feedback& feedback)
{
    double secondi = 0.0;
    std::unique_ptr<Stato> stato;
    {
        ScopeTimer t(secondi);
        formato.setDecimalSeparator(',');
        preparaDataset(dataset, percorso, FormatoTraiettorie::Sumo, opzioni.aggiornaCartella);
        // A file refused by the first pass leaves no dataset behind.
        dataset.traiettorie.clear();
        dataset.dtFile = 0.0;
        dataset.AreaLavoroX = 0.0;
        dataset.AreaLavoroY = 0.0;
        stato.reset(
            new Stato{dataset, detail::LettoreFcd::ricognizione(percorso, dataset.sumo, feedback), {}});
        detail::segnalaTipiIgnoti(dataset, percorso.string(), stato->r, feedback);
        // The analysis reports its own progress from here on.
        stato->lettore.emplace(percorso, dataset, formato, stato->r,
                               detail::corniceFcd(dataset, opzioni, stato->r), silentFeedback());
    }
    std::unique_ptr<FlussoSumo> flusso(new FlussoSumo(std::move(stato)));
    flusso->secondi_ = secondi;
    return flusso;
}

std::size_t FlussoSumo::istanti() const
{
    return stato_->r.tempi.size();
}

double FlussoSumo::tempo(std::size_t k) const
{
    return stato_->r.tempi[k];
}

void FlussoSumo::leggiFino(std::size_t k)
{
    ScopeTimer t(secondi_);
    // Reads until the table counts at least k + 2 instants or the file ends: for k = 5 that is 7,
    // so an instant after the requested one is already open.
    stato_->lettore->avanza(k);
}

void FlussoSumo::rilascia(std::size_t k)
{
    stato_->dataset.traiettorie.rilascia(k);
}

EsitoCaricamento FlussoSumo::finisci()
{
    ScopeTimer t(secondi_);
    EsitoCaricamento esito = stato_->lettore->finisci();
    stato_->dataset.traiettorie.clear();
    return esito;
}

} // namespace core
