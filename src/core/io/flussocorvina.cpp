/*
 * Lets an analysis run over a trajectory text file while it is still being read. `apri` prepares
 * the dataset, has the loader lay out the times and starts the reading ahead; after that
 * `leggiFino` brings instants into `dataset.traiettorie` and `rilascia` gives them up. `finisci`
 * comes last, since it empties that table. The dataset is the caller's, held by reference, and
 * must outlive this object.
 */
#include "core/io/flussocorvina.h"

#include "core/io/caricatorecorvina.h"
#include "core/io/listafile.h"
#include "core/support/stopwatch.h"
#include "core/text/textfile.h"

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace core {

namespace fs = std::filesystem;

struct FlussoCorvina::Stato {
    Stato(Dataset& d, NumberFormat& f, const fs::path& percorso, const OpzioniCaricamento& opzioni)
        : dataset(d), origine(percorso.string())
    {
        // Changes the caller's own format, and has to happen before `apri` builds the loader with
        // it.
        f.setDecimalSeparator(',');
        preparaDataset(d, percorso, FormatoTraiettorie::Corvina, opzioni.aggiornaCartella);
        rileggibile = detail::fileRileggibile(percorso, file);
        openForReading(in, percorso);
    }
    Dataset& dataset;
    std::string origine;
    detail::FileCaricato file;
    bool rileggibile = false;
    std::ifstream in;
    std::vector<double> tempi;
    // Optional because it is built after the other members, from references and pointers to them.
    // Declared last, it is destroyed first, while the stream and the times it was given still
    // exist.
    std::optional<detail::CaricatoreCorvina> caricatore;
};

FlussoCorvina::FlussoCorvina(std::unique_ptr<Stato> stato) : stato_(std::move(stato)) {}

FlussoCorvina::~FlussoCorvina() = default;

std::unique_ptr<FlussoCorvina> FlussoCorvina::apri(Dataset& dataset, NumberFormat& formato,
                                                   const fs::path& percorso,
                                                   const OpzioniCaricamento& opzioni)
{
    double secondi = 0.0;
    std::unique_ptr<Stato> stato;
    {
        ScopeTimer t(secondi);
        stato = std::make_unique<Stato>(dataset, formato, percorso, opzioni);
        stato->caricatore.emplace(dataset, formato, stato->in, stato->origine, silentFeedback(),
                                  stato->rileggibile ? &stato->file : nullptr);
        // On failure the table is emptied and `stato` goes out of scope, which closes the file
        // before the caller loads it another way.
        if (!stato->caricatore->inizia(&stato->tempi)) {
            dataset.traiettorie.clear();
            return nullptr;
        }
        // The lines are read and converted while the instants already read are analysed.
        stato->caricatore->leggiInAnticipo();
    }
    std::unique_ptr<FlussoCorvina> flusso(new FlussoCorvina(std::move(stato)));
    flusso->secondi_ = secondi;
    return flusso;
}

std::size_t FlussoCorvina::istanti() const
{
    return stato_->tempi.size();
}

double FlussoCorvina::tempo(std::size_t k) const
{
    // `k` must be below `istanti()`; the index is not checked.
    return stato_->tempi[k];
}

void FlussoCorvina::leggiFino(std::size_t k)
{
    ScopeTimer t(secondi_);
    stato_->caricatore->avanza(k);
}

void FlussoCorvina::rilascia(std::size_t k)
{
    stato_->dataset.traiettorie.rilascia(k);
}

EsitoCaricamento FlussoCorvina::finisci()
{
    ScopeTimer t(secondi_);
    EsitoCaricamento esito = stato_->caricatore->finisci();
    stato_->dataset.traiettorie.clear();
    return esito;
}

} // namespace core
