// The analysis commands of the main window. A run goes on a worker thread through the same dataset
// commands as the batch command; the window stays usable, copies the maps to the screen while they
// are drawn and shows the report, the table and the legends when the run ends.

#include <filesystem>

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QTimer>

#include "app/areas/finestraaree.h"
#include "app/mapview.h"
#include "app/menuge.h"
#include "app/modellotabellacollisioni.h"
#include "app/ospitefinestra.h"
#include "app/percorsi.h"
#include "app/windowfeedback.h"

#include "core/analysis/esecuzioni.h"
#include "core/analysis/validazione.h"

namespace {

const QString kMessaggioNessunDataset = QStringLiteral("No dataset loaded: open a trajectory file first.");
const QString kMessaggioListaVuota = QStringLiteral("The list of dataset files is empty.");

} // namespace

bool TMenuGEN::impostazioniValide()
{
    try {
        core::validaImpostazioni(modello_.impostazioni, modello_.formato);
        if (!modello_.dataset.traiettorie.empty())
            core::controllaDimensioneMappe(
                modello_.dataset.AreaLavoroX, modello_.dataset.AreaLavoroY,
                core::numeroCasella(core::Casella::scala, modello_.impostazioni.scala, modello_.formato),
                modello_.formato);
    } catch (const std::exception& e) {
        messaggio(QString::fromStdString(e.what()), QMessageBox::Warning);
        return false;
    }
    return true;
}

void TMenuGEN::Analisi_singola_MENClick()
{
    if (lavoro_->isRunning())
        return;
    if (modello_.dataset.traiettorie.empty()) {
        messaggio(kMessaggioNessunDataset, QMessageBox::Warning);
        return;
    }
    leggiImpostazioni();
    if (!impostazioniValide())
        return;
    if (!modello_.dataset.erroreCaricamento.empty()) {
        // What a failed load built stays on show, but it is not the dataset.
        messaggio(QStringLiteral("Il dataset non e' stato caricato per intero e non viene analizzato.\r\n"
                                 "The dataset was not loaded completely, so it is not analysed:\r\n") +
                      QString::fromStdString(modello_.dataset.erroreCaricamento),
                  QMessageBox::Warning);
        return;
    }
    FermaAnalisi_CHK->setChecked(false);
    avviaAnalisi([this](OspiteFinestra& ospite,
                        core::Feedback& feedback) { core::AnalisiSingola(modello_, ospite, feedback); },
                 AnalisiAree_CHK->isChecked());
}

void TMenuGEN::Analisi_multipla_MENClick()
{
    if (lavoro_->isRunning())
        return;
    leggiImpostazioni();
    if (!impostazioniValide())
        return;
    const bool singolarmente = AnalizzaFileSingolarmente_CHK->isChecked();
    if (Lista_File_LST->count() == 0) {
        // Individually there is simply nothing to do; combined, there would be no report to write.
        if (!singolarmente)
            messaggio(kMessaggioListaVuota, QMessageBox::Warning);
        return;
    }
    const std::filesystem::path cartella(modello_.dataset.CartellaDelFile);
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < Lista_File_LST->count(); ++i)
        files.push_back(cartella / percorsoNativo(Lista_File_LST->item(i)->text()));
    FermaAnalisi_CHK->setChecked(false);
    avviaAnalisi(
        [this, files, cartella](OspiteFinestra& ospite, core::Feedback& feedback) {
            core::AnalisiMultipla(modello_, files, cartella, ospite, feedback);
        },
        !singolarmente && AnalisiAree_CHK->isChecked());
}

void TMenuGEN::avviaAnalisi(CorpoAnalisi corpo, bool mostraAreeAllaFine)
{
    OspiteFinestra::Avvisi avvisi;
    avvisi.mappePreparate = [this](QSizeF dimensione) {
        dimensionaMappe(dimensione);
        aggiornaMappe();
    };
    avvisi.datasetCaricato = [this](const QString& nome, const QString& avviso) {
        setWindowTitle(kPrefissoTitoloDataset + nome);
        if (!avviso.isEmpty())
            messaggio(avviso, QMessageBox::Warning);
    };
    avvisi.legendeDisegnate = [this](double scala) {
        // The legends are laid out in units of half the drawing scale.
        const double a = scala / 2.0;
        if (modello_.impostazioni.DisegnaCollisioniSbandamento)
            LegendaTipi_IMG->impostaDimensione(QSizeF(200.0 * a, 85.0 * a));
        if (modello_.impostazioni.DisegnaCollisioniEnergia)
            LegendaCollisioni_IMG->impostaDimensione(QSizeF(240.0 * a, 230.0 * a));
        aggiornaMappe();
    };
    avvisi.areeDisegnate = [this](std::shared_ptr<const OspiteFinestra::ImmaginiAree> immagini,
                                  QSizeF dimensione, double scala) {
        for (const core::DefinizioneMembroAree& d : core::MembriAree())
            if (FinestraAree* aree = finestraAree(finestre_, d.membro))
                aree->impostaImmagini((*immagini)[static_cast<std::size_t>(d.membro)], dimensione, scala);
    };
    avvisi.esportazione = [this](const QString& nome) { return sceltaEsportazione(nome); };
    avvisi.segnaleCompletamento = [this] {
        if (segnaleCompletamento)
            segnaleCompletamento();
    };
    preparaEsito(avvisi);
    ospite_ = std::make_unique<OspiteFinestra>(this, mappe_, std::move(avvisi));

    feedback_->reset();
    // The run rewrites the table's rows: the view reads none of them until it has ended.
    modelloTabella_->sospendi();
    temporizzatoreMappe_->start();
    avviaLavoro([this, corpo = std::move(corpo), ospite = ospite_.get()] { corpo(*ospite, *feedback_); },
                [this, mostraAreeAllaFine](const BackgroundTask::Outcome& esito) {
                    concludiAnalisi(esito, mostraAreeAllaFine);
                });
}

void TMenuGEN::concludiAnalisi(const BackgroundTask::Outcome& esito, bool mostraAreeAllaFine)
{
    // The results shown are this run's: the files saved from them take its settings and dataset,
    // whatever the boxes say later.
    corsaRisultati_.emplace(modello_.impostazioni, modello_.dataset.NomeDelFile);
    temporizzatoreMappe_->stop();
    ospite_.reset();
    mostraConsole();
    modelloTabella_->riprendi();
    aggiornaMappe();
    mostraEsito(esito.succeeded);
    if (!esito.succeeded)
        mostraErrore(esito.error);
    else if (mostraAreeAllaFine)
        mostraFinestra(finestre_.AreeDiEnergiaTotale);
    emit analisiConclusa(esito.succeeded);
}

void TMenuGEN::dimensionaMappe(QSizeF dimensione)
{
    Disegno_IMG->impostaDimensione(dimensione);
    Sbandamenti_IMG->impostaDimensione(dimensione);
}

void TMenuGEN::aggiornaMappe()
{
    const std::uint64_t versione = mappe_.versione();
    if (versione == versioneMostrata_)
        return;
    versioneMostrata_ = versione;
    Disegno_IMG->impostaImmagine(mappe_.immagineEnergia());
    Sbandamenti_IMG->impostaImmagine(mappe_.immagineDirezioni());
    LegendaCollisioni_IMG->impostaImmagine(mappe_.immagineLegendaEnergie());
    LegendaTipi_IMG->impostaImmagine(mappe_.immagineLegendaDirezioni());
}
