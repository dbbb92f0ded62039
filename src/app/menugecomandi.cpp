// The main window's commands: the menu table, the handlers and the trajectory load.

#include <exception>
#include <memory>
#include <stdexcept>

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>

#include "app/informazioni.h"
#include "app/mapview.h"
#include "app/menuge.h"
#include "app/percorsi.h"
#include "app/significatorisultati.h"
#include "app/windowfeedback.h"

#include "core/io/caricaostacoli.h"
#include "core/io/caricatraiettorie.h"
#include "core/io/esportassam.h"
#include "core/io/listafile.h"
#include "core/support/error.h"

#ifndef SONNAMBULO_TUTORIAL_URL
// VideoGuida_MENClick wraps this macro in QStringLiteral, which accepts nothing but a string
// literal, so a definition given by the build has to carry its own quotes.
#define SONNAMBULO_TUTORIAL_URL ""
#endif

// One row of the menu table. creaComandi turns a row into a QAction and stores it in the window
// through `azione`; aggiornaDisponibilitaComandi walks the same rows again to enable or disable
// those actions. The pointers to members let one constant table serve the window without holding
// any pointer to it.
struct TMenuGEN::VoceMenu {
    // A Comando acts when it is triggered. An Opzione is a tick box without any connection here:
    // code such as the analysis commands reads its state with isChecked() when a run starts.
    enum Genere { Comando, Opzione };

    // Title of the menu the item belongs to. Rows with the same title must stay together, because
    // creaComandi compares a row only with the menu it opened last.
    const char* menu;
    // Becomes the object name of the action, so findChild can look it up.
    const char* nome;
    const char* testo;
    // The window's field that receives the action. It may not be null: both functions that walk
    // the table go through it without a test.
    QAction* TMenuGEN::*azione;
    void (TMenuGEN::*gestore)();           ///< the command's handler; nullptr for options and windows
    // Looked at only when `gestore` is null; a row that has both runs its handler.
    QWidget* FinestreStrumenti::*finestra; ///< or the tool window the item only shows
    Genere genere;
    bool spuntata;     ///< option items: ticked at start-up
    bool disponibile;  ///< the command's feature is built; false keeps the item disabled
    bool usaIlDataset; ///< reads or writes the model: disabled while a load or an analysis runs
    bool separatore;   ///< preceded by a separator line
};

// Every menu item, in menu order. This table is also where a command is switched on: set
// `disponibile` once its feature is in place (with its handler or the window it shows).
const TMenuGEN::VoceMenu TMenuGEN::kVociMenu[] = {
    // menu, name, text, field, handler, window, kind, ticked, available, uses dataset, separator
    {"Main", "CaricaTraiettorie_CORVINA_MEN", "Open CORVINA trajectories",
     &TMenuGEN::CaricaTraiettorie_CORVINA_MEN, &TMenuGEN::CaricaTraiettorie_CORVINA_MENClick, nullptr,
     VoceMenu::Comando, false, true, true, false},
    {"Main", "Carica_Ostacoli_MEN", "Open CORVINA network", &TMenuGEN::Carica_Ostacoli_MEN,
     &TMenuGEN::Carica_Ostacoli_MENClick, nullptr, VoceMenu::Comando, false, true, true, false},
    {"Main", "CaricaTraiettorie_SSAM_MEN", "Open SSAM trajectories", &TMenuGEN::CaricaTraiettorie_SSAM_MEN,
     &TMenuGEN::CaricaTraiettorie_SSAM_MENClick, nullptr, VoceMenu::Comando, false, true, true, false},

    {"Options", "NonMostrareLaTabella_CHK", "Do not show individual collisions table",
     &TMenuGEN::NonMostrareLaTabella_CHK, nullptr, nullptr, VoceMenu::Opzione, true, true, false, false},
    {"Options", "AnalizzaFileSingolarmente_CHK", "Analyze datasets individually",
     &TMenuGEN::AnalizzaFileSingolarmente_CHK, nullptr, nullptr, VoceMenu::Opzione, false, true, false,
     false},
    {"Options", "AnalisiAree_CHK", "Analyze dangerous areas", &TMenuGEN::AnalisiAree_CHK, nullptr, nullptr,
     VoceMenu::Opzione, false, true, false, false},
    {"Options", "ValutaOccorrenze_CHK", "Analyze frequencies", &TMenuGEN::ValutaOccorrenze_CHK, nullptr,
     nullptr, VoceMenu::Opzione, false, true, false, false},
    // The scale is read by a running analysis as it draws: it changes between runs only.
    {"Options", "CambiaScalaLegenda_MEN", "Change scale legend", &TMenuGEN::CambiaScalaLegenda_MEN,
     &TMenuGEN::CambiaScalaLegenda_MENClick, nullptr, VoceMenu::Comando, false, true, true, true},

    {"Analysis", "Analisi_singola_MEN", "Single dataset analysis", &TMenuGEN::Analisi_singola_MEN,
     &TMenuGEN::Analisi_singola_MENClick, nullptr, VoceMenu::Comando, false, true, true, false},
    {"Analysis", "Analisi_multipla_MEN", "Multiple dataset analysis", &TMenuGEN::Analisi_multipla_MEN,
     &TMenuGEN::Analisi_multipla_MENClick, nullptr, VoceMenu::Comando, false, true, true, false},

    {"Results", "Animazione_MEN", "Collision animation", &TMenuGEN::Animazione_MEN, nullptr,
     &FinestreStrumenti::Animazione, VoceMenu::Comando, false, true, true, false},
    {"Results", "Frequenze_MEN", "Frequency analysis", &TMenuGEN::Frequenze_MEN, nullptr,
     &FinestreStrumenti::Frequenze, VoceMenu::Comando, false, true, false, false},
    {"Results", "Dettaglio_Aree_MEN", "Details areas", &TMenuGEN::Dettaglio_Aree_MEN,
     &TMenuGEN::Dettaglio_Aree_MENClick, nullptr, VoceMenu::Comando, false, true, false, false},
    {"Results", "Mostra_Aree_Energia_Totale_MEN", "Dangerous areas (Total energy)",
     &TMenuGEN::Mostra_Aree_Energia_Totale_MEN, nullptr, &FinestreStrumenti::AreeDiEnergiaTotale,
     VoceMenu::Comando, false, true, false, true},
    {"Results", "Mostra_Aree_Energia_Media_MEN", "Dangerous areas (Average energy)",
     &TMenuGEN::Mostra_Aree_Energia_Media_MEN, nullptr, &FinestreStrumenti::AreeDiEnergiaMedia,
     VoceMenu::Comando, false, true, false, false},
    {"Results", "Mostra_Aree_Energia_Max_MEN", "Dangerous areas (Max energy)",
     &TMenuGEN::Mostra_Aree_Energia_Max_MEN, nullptr, &FinestreStrumenti::AreeDiEnergiaMax, VoceMenu::Comando,
     false, true, false, false},
    {"Results", "Mostra_Aree_Numero_Collisioni_MEN", "Dangerous areas (Number collisions)",
     &TMenuGEN::Mostra_Aree_Numero_Collisioni_MEN, nullptr, &FinestreStrumenti::AreeDiCollisione,
     VoceMenu::Comando, false, true, false, false},
    {"Results", "Mostra_Aree_VettoreVelocita_Totale_MEN", "Dangerous areas (Total speed vector)",
     &TMenuGEN::Mostra_Aree_VettoreVelocita_Totale_MEN, nullptr,
     &FinestreStrumenti::AreeDiVettoreVelocitaTotale, VoceMenu::Comando, false, true, false, false},
    {"Results", "Mostra_Aree_VettoreVelocita_Media_MEN", "Dangerous areas (Average speed vector)",
     &TMenuGEN::Mostra_Aree_VettoreVelocita_Media_MEN, nullptr,
     &FinestreStrumenti::AreeDiVettoreVelocitaMedia, VoceMenu::Comando, false, true, false, false},
    {"Results", "Mostra_Aree_Morti_MEN", "Dangerous areas (Number dead)", &TMenuGEN::Mostra_Aree_Morti_MEN,
     nullptr, &FinestreStrumenti::AreeDiMorti, VoceMenu::Comando, false, true, false, false},
    {"Results", "Mostra_Aree_Feriti_MEN", "Dangerous areas (Number injured)",
     &TMenuGEN::Mostra_Aree_Feriti_MEN, nullptr, &FinestreStrumenti::AreeDiFeriti, VoceMenu::Comando, false,
     true, false, false},
    {"Results", "SalvaRisultati_MEN", "Save results", &TMenuGEN::SalvaRisultati_MEN,
     &TMenuGEN::SalvaRisultati_MENClick, nullptr, VoceMenu::Comando, false, true, true, true},
    {"Results", "SalvaImmagini_MEN", "Save images", &TMenuGEN::SalvaImmagini_MEN,
     &TMenuGEN::SalvaImmagini_MENClick, nullptr, VoceMenu::Comando, false, true, true, false},
    {"Results", "SalvaTabellaCollisioniSingole_MEN", "Save individual collisions table",
     &TMenuGEN::SalvaTabellaCollisioniSingole_MEN, &TMenuGEN::SalvaTabellaCollisioniSingole_MENClick, nullptr,
     VoceMenu::Comando, false, true, true, false},

    {"Help", "Informazioni_MEN", "Information", &TMenuGEN::Informazioni_MEN, &TMenuGEN::Informazioni_MENClick,
     nullptr, VoceMenu::Comando, false, true, false, false},
    {"Help", "SignificatoRisultati_MEN", "Meaning results", &TMenuGEN::SignificatoRisultati_MEN,
     &TMenuGEN::SignificatoRisultati_MENClick, nullptr, VoceMenu::Comando, false, true, false, false},
    {"Help", "VideoGuida_MEN", "Tutorial", &TMenuGEN::VideoGuida_MEN, &TMenuGEN::VideoGuida_MENClick, nullptr,
     VoceMenu::Comando, false, true, false, false},
};

// Builds the menu bar from kVociMenu and fills the window's action fields. It has to run before
// creaNavigazione, which sets shortcuts on some of these actions and looks for the Results menu.
void TMenuGEN::creaComandi()
{
    QMenu* menu = nullptr;
    for (const VoceMenu& voce : kVociMenu) {
        const QString titolo = QString::fromUtf8(voce.menu);
        // A change of title opens the next menu: the three "Main" rows share one menu, and the
        // fourth row, titled "Options", starts the second.
        if (!menu || menu->title() != titolo) {
            menu = menuBar()->addMenu(titolo);
            // "Results" gives "Results_MEN", the name creaNavigazione searches for to append the
            // export items. With another title that search finds nothing and the items are left
            // out without an error.
            menu->setObjectName(titolo + QStringLiteral("_MEN"));
        }
        // The separator goes in before the action, so it stands above the row that asks for it.
        if (voce.separatore)
            menu->addSeparator();
        QAction* azione = menu->addAction(QString::fromUtf8(voce.testo));
        azione->setObjectName(QString::fromUtf8(voce.nome));
        if (voce.genere == VoceMenu::Opzione) {
            azione->setCheckable(true);
            azione->setChecked(voce.spuntata);
        } else if (voce.gestore) {
            // The signal carries a checked flag that the handlers do not take; Qt drops the extra
            // argument.
            connect(azione, &QAction::triggered, this, voce.gestore);
        } else if (voce.finestra) {
            // Read when chosen: the windows are linked after the menu is built.
            connect(azione, &QAction::triggered, this,
                    [this, finestra = voce.finestra] { mostraFinestra(finestre_.*finestra); });
        }
        // The menu owns the action; the window's field is a plain pointer to it.
        this->*voce.azione = azione;
    }
    // Called after the loop and not inside it: it dereferences the action of each row, and the
    // fields of later rows would not be set yet.
    aggiornaDisponibilitaComandi();
}

// Works out the state of each table row from the row itself and occupato_. Nothing depends on the
// previous state, so it can be called again at any time once creaComandi has filled the fields.
void TMenuGEN::aggiornaDisponibilitaComandi()
{
    for (const VoceMenu& voce : kVociMenu) {
        // Options count as ready whatever `disponibile` says. A command needs the flag and
        // something to run or show. Analisi_singola_MEN, for example, passes both tests but uses
        // the dataset, so it is enabled when idle and disabled when occupato_ is true;
        // Frequenze_MEN does not use it and stays enabled throughout.
        const bool pronta =
            voce.genere == VoceMenu::Opzione || (voce.disponibile && (voce.gestore || voce.finestra));
        (this->*voce.azione)->setEnabled(pronta && !(voce.usaIlDataset && occupato_));
    }
}

// Marks the model as in use by a work, or free again. Besides the menu, caricaDaLista reads the
// flag to refuse a load.
void TMenuGEN::impostaOccupato(bool occupato)
{
    // The flag changes first, because the refresh on the next line reads it.
    occupato_ = occupato;
    aggiornaDisponibilitaComandi();
}

// Common start of loads, conversions and analyses. `corpo` does the work and `fine` receives its
// outcome; between the two the commands that use the dataset are disabled. With `asincrono` false
// the same steps run through runSynchronously, so callers need no second path.
void TMenuGEN::avviaLavoro(BackgroundTask::Work corpo, BackgroundTask::Completion fine, bool asincrono)
{
    // The commands check first; a second work would only be refused and leave the menu disabled.
    if (lavoro_->isRunning())
        return;
    // Set before the start, so that the release in `conclusione` cannot come first and leave the
    // menu disabled after the work has ended.
    impostaOccupato(true);
    // The release comes before `fine` because `fine` may start another work: the end of an SSAM
    // load starts the conversion through esportaTabellaSsam. In the opposite order this release
    // would enable the menu again while that second work runs.
    auto conclusione = [this, fine = std::move(fine)](const BackgroundTask::Outcome& esito) {
        impostaOccupato(false);
        fine(esito);
    };
    if (asincrono)
        lavoro_->start(std::move(corpo), std::move(conclusione));
    else
        lavoro_->runSynchronously(std::move(corpo), std::move(conclusione));
}

// ----- Main -----

void TMenuGEN::CaricaTraiettorie_CORVINA_MENClick()
{
    DialogoApri.imposta(impostazioniDialogo::kSchemaTraiettorie, impostazioniDialogo::kFiltroTraiettorie);
    // caricaDaLista reads this field to choose the loader for a file picked from the list.
    modello_.dataset.TipoFileinput = core::FormatoTraiettorie::Corvina;
    modello_.AnalisiMultipla = false;
    // An empty path means that no file was chosen; the dataset in memory then stays loaded.
    const QString percorso = sceltaFile(DialogoApri);
    if (!percorso.isEmpty())
        caricaTraiettorieCorvina(percorso);
}

// Loads a road network beside the current dataset. Unlike the trajectory commands it leaves
// TipoFileinput and AnalisiMultipla alone, so the format used for the file list does not change.
void TMenuGEN::Carica_Ostacoli_MENClick()
{
    DialogoApri.imposta(impostazioniDialogo::kSchemaOstacoli, impostazioniDialogo::kFiltroOstacoli);
    const QString percorso = sceltaFile(DialogoApri);
    if (!percorso.isEmpty())
        caricaRete(percorso);
    // Only the pattern goes back: the next trajectory command sets its own filter anyway.
    DialogoApri.schema = impostazioniDialogo::kSchemaTraiettorie;
}

// Same steps as the CORVINA command with the other format. The format matters again after the
// load, when caricaTraiettorie offers an SSAM table for conversion.
void TMenuGEN::CaricaTraiettorie_SSAM_MENClick()
{
    DialogoApri.imposta(impostazioniDialogo::kSchemaSsam, impostazioniDialogo::kFiltroSsam);
    modello_.dataset.TipoFileinput = core::FormatoTraiettorie::Ssam;
    modello_.AnalisiMultipla = false;
    const QString percorso = sceltaFile(DialogoApri);
    if (!percorso.isEmpty())
        caricaTraiettorieSsam(percorso);
}

// Reads the network file and redraws the maps with it. It changes modello_ on the calling thread,
// which is why its menu row is marked as using the dataset and is disabled while a work runs.
void TMenuGEN::caricaRete(const QString& percorso)
{
    // The network is small: it loads on this thread. A faulty line leaves the polygons read before
    // it in the lists but draws nothing.
    try {
        core::CaricaOstacoli(modello_.rete, modello_.formato, percorsoNativo(percorso));
        // The scale is read inside the same try block, so an exception here also returns before
        // the maps are touched.
        modello_.parametri.scala = modello_.formato.toDouble(scala_TXT->text().toStdString());
    } catch (const std::exception& e) {
        mostraErrore(QString::fromStdString(e.what()));
        return;
    }
    // New pictures at the working area's size, the network as their only content.
    dimensionaMappe(QSizeF(modello_.dataset.AreaLavoroX * modello_.parametri.scala,
                           modello_.dataset.AreaLavoroY * modello_.parametri.scala));
    // prepara must come before disegnaRete: the network has to be drawn on the new pictures, not
    // on those being replaced.
    mappe_.prepara(render::dimensioneMappe(modello_.dataset, modello_.parametri.scala));
    mappe_.disegnaRete(modello_.rete, modello_.parametri.scala);
    // Copies the pictures to the views. It compares the version of the maps with the one shown
    // last, so a call without new drawing does nothing.
    aggiornaMappe();
}

// ----- Results -----

void TMenuGEN::Dettaglio_Aree_MENClick()
{
    // The grid is set before the window is shown, so it opens with the cell side and scale now
    // typed in the boxes, not with those of the last run. The test covers a window that has not
    // been linked.
    if (finestre_.DettaglioAree)
        finestre_.DettaglioAree->impostaGriglia(LatoArea_TXT->text(), scala_TXT->text());
    mostraFinestra(finestre_.DettaglioAree);
}

// ----- Help -----

void TMenuGEN::Informazioni_MENClick()
{
    // Without a linked window the command does nothing.
    if (finestre_.Informazioni)
        finestre_.Informazioni->mostraPer(Tinformazioni::kDurataMs);
}

void TMenuGEN::SignificatoRisultati_MENClick()
{
    messaggio(TestoSignificatoRisultati(), QMessageBox::Information);
}

void TMenuGEN::VideoGuida_MENClick()
{
    apriIndirizzo(QUrl(QStringLiteral(SONNAMBULO_TUTORIAL_URL)));
}

// ----- Trajectory load -----

void TMenuGEN::caricaTraiettorieCorvina(const QString& percorso)
{
    // Fixes the format for the common load; both the menu command and caricaDaLista come through
    // here.
    caricaTraiettorie(percorso, core::FormatoTraiettorie::Corvina);
}

void TMenuGEN::caricaTraiettorieSsam(const QString& percorso)
{
    caricaTraiettorie(percorso, core::FormatoTraiettorie::Ssam);
}

// Loads a trajectory file in two stages. The lambda `carica` reads it as a work; the completion
// then updates the window through concludiCaricamento and either reports with traiettorieCaricate
// or, for a loaded SSAM file, goes on to the conversion, which sends that signal at its own end.
void TMenuGEN::caricaTraiettorie(const QString& percorso, core::FormatoTraiettorie tipo)
{
    // The test in avviaLavoro would come too late: by then leggiImpostazioni would have changed
    // settings a running work may be reading, and the title would name a file that is not being
    // loaded.
    if (lavoro_->isRunning())
        return;
    // The loader decides about the folder list from the option of individual analysis.
    leggiImpostazioni();
    // The lambda below keeps a copy of this path, since an asynchronous load goes on after this
    // function has returned.
    const std::filesystem::path file = percorsoNativo(percorso);
    // The dataset is named before its file is read, so the title shows it even if reading fails.
    setWindowTitle(kPrefissoTitoloDataset + QString::fromStdString(core::nomeDelFile(file)));

    // Carries the result from the work to the completion. Both lambdas share ownership because a
    // local variable would be gone by the time an asynchronous load writes to it.
    auto caricamento = std::make_shared<core::EsitoCaricamento>();
    auto carica = [this, file, tipo, caricamento] {
        try {
            core::OpzioniCaricamento opzioni;
            opzioni.aggiornaCartella = true;
            *caricamento =
                core::caricaTraiettorie(modello_.dataset, modello_.formato, tipo, file, opzioni, *feedback_);
        } catch (const core::Error& e) {
            // The message box shows what escapes: a fault of the file as a whole with its fixed text
            // alone, a faulty line with its place.
            if (e.line() > 0)
                throw;
            throw std::runtime_error(e.message());
        }
    };
    // Reset before the start, because the work uses this same object as soon as it runs.
    feedback_->reset();
    avviaLavoro(
        std::move(carica),
        [this, tipo, caricamento](const BackgroundTask::Outcome& esito) {
            // Runs first, since its result also covers a failure while the window is updated; with
            // false no conversion is offered.
            const bool riuscito = concludiCaricamento(esito, *caricamento);
            // A comma-separated file loaded on its own is offered for conversion.
            if (riuscito && tipo == core::FormatoTraiettorie::Ssam)
                esportaTabellaSsam(sceltaEsportazione(QString::fromStdString(modello_.dataset.NomeDelFile)));
            else
                emit traiettorieCaricate(riuscito);
        },
        caricamentoAsincrono_);
}

// Asks where to save a converted table, proposing `nome`, and returns an empty path when nothing
// is chosen. An analysis asks through it too, by way of avvisi.esportazione. DialogoSalva is
// shared with the map export, so pattern and filter are set again each time.
QString TMenuGEN::sceltaEsportazione(const QString& nome)
{
    DialogoSalva.imposta(QStringLiteral("*.txt"), QStringLiteral("file di testo|*.txt"));
    DialogoSalva.nomeProposto = nome;
    return sceltaFile(DialogoSalva);
}

// Last stage of an SSAM load: writes the loaded table to `percorso` and then announces the load.
void TMenuGEN::esportaTabellaSsam(const QString& percorso)
{
    // Declining the conversion does not undo the load, so listeners still get true.
    if (percorso.isEmpty()) {
        emit traiettorieCaricate(true);
        return;
    }
    const std::filesystem::path file = percorsoNativo(percorso);
    // Writing is a work of its own, so the commands that could replace the trajectories stay
    // disabled until the file is done.
    avviaLavoro([this, file] { core::EsportaTabellaSsam(modello_.dataset.traiettorie, file); },
                [this](const BackgroundTask::Outcome& esito) {
                    if (!esito.succeeded)
                        mostraErrore(esito.error);
                    // The table is loaded whether or not its conversion could be written.
                    emit traiettorieCaricate(true);
                },
                caricamentoAsincrono_);
}

// Brings the window up to date after a load. The title, the file list and the progress bar are set
// after a failure too, from whatever the dataset then holds. The result is false if the load
// failed or if the view sizes could not be set.
bool TMenuGEN::concludiCaricamento(const BackgroundTask::Outcome& esito,
                                   const core::EsitoCaricamento& caricamento)
{
    setWindowTitle(kPrefissoTitoloDataset + QString::fromStdString(modello_.dataset.NomeDelFile));
    // Emptied first, or the names of the previous folder would stay above the new ones. This
    // deletes the list's items, so no pointer to one may be kept across a load.
    Lista_File_LST->clear();
    for (const std::string& nome : modello_.dataset.Lista_File)
        Lista_File_LST->addItem(QString::fromStdString(nome));
    barra->setValue(barra->maximum());

    bool riuscito = esito.succeeded;
    if (!riuscito) {
        mostraErrore(esito.error);
    } else {
        // An exception while the scale is read or the views are resized is shown here and turned
        // into a false result, instead of escaping from the completion.
        try {
            const double s = modello_.formato.toDouble(scala_TXT->text().toStdString());
            // Working area times scale gives pixels: 250 by 80 metres at 4 pixels per metre make a
            // view of 1000 by 320.
            const QSizeF dimensione(modello_.dataset.AreaLavoroX * s, modello_.dataset.AreaLavoroY * s);
            Disegno_IMG->impostaDimensione(dimensione);
            Mappa_IMG->impostaDimensione(dimensione);
            if (!caricamento.avvisoIntervallo.empty())
                messaggio(QString::fromStdString(caricamento.avvisoIntervallo), QMessageBox::Warning);
        } catch (const std::exception& e) {
            // The trajectories are in memory at this point, but the load is reported as failed all
            // the same, so listeners do not go on with views of the wrong size.
            riuscito = false;
            mostraErrore(QString::fromStdString(e.what()));
        }
    }
    return riuscito;
}
