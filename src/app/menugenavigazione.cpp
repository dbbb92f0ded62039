// The main window's status bar, map navigation, dot identification, exports and shortcuts.

#include <functional>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSaveFile>
#include <QScrollArea>
#include <QShortcut>
#include <QSvgGenerator>
#include <QTableView>

#include "app/animation/animazione.h"
#include "app/barrastato.h"
#include "app/console.h"
#include "app/mapview.h"
#include "app/menuge.h"
#include "app/modellotabellacollisioni.h"
#include "app/navigazionemappe.h"
#include "app/registropunti.h"
#include "app/vistatabellacollisioni.h"

#include "render/mappaconlegenda.h"

namespace {

const QString kSchemaEsportazione = QStringLiteral("*.png");
// Offers two formats, but the one written depends on the suffix of the chosen path, which
// esportaMappaConLegenda examines.
const QString kFiltroEsportazione = QStringLiteral("PNG image|*.png|SVG drawing|*.svg");

// Formats a duration for the status bar with one decimal. Dividing by 1000.0 keeps the fraction:
// 12345 ms gives "12.3 s" and 40 ms gives "0.0 s".
QString secondi(qint64 ms)
{
    return QString::number(ms / 1000.0, 'f', 1) + QStringLiteral(" s");
}

} // namespace

// Sets up the status bar, the navigation of the two maps, the export items, tooltips and
// shortcuts. It needs the menu from creaComandi and the widgets of the window to exist already,
// because it dereferences both.
void TMenuGEN::creaNavigazione()
{
    // Created before the navigation, which receives the bare pointer. An analysis gets the same
    // register through preparaEsito, so the dots it records are the ones a click on the maps
    // finds.
    puntiMappe_ = std::make_unique<RegistroPunti>();
    barraStato_ = new BarraStato(this);
    barraStato_->apriIndirizzo = [this](const QUrl& indirizzo) { return apriIndirizzo(indirizzo); };
    setStatusBar(barraStato_);

    // The energy side lists two views, since Mappa_IMG is the background of Disegno_IMG, as in the
    // export; the direction side has one.
    navigazione_ =
        new NavigazioneMappe({Disegno_SCR, Disegno_IMG, {Mappa_IMG, Disegno_IMG}},
                             {Sbandamenti_SCR, Sbandamenti_IMG, {Sbandamenti_IMG}}, puntiMappe_.get(), this);
    connect(navigazione_, &NavigazioneMappe::puntoScelto, this, &TMenuGEN::mostraPunto);
    connect(navigazione_, &NavigazioneMappe::puntoDoppioClic, this, [this](const PuntoRegistrato& punto) {
        mostraPunto(punto);
        const int riga = rigaDelPunto(punto);
        // The cast gives null for a window that is not linked or is of another class, and a dot
        // without a table row gives a negative number. In both cases the dot is still shown and
        // the animation is left alone.
        if (auto* animazione = qobject_cast<TAnimazione*>(finestre_.Animazione); animazione && riga >= 0)
            animazione->mostraRiga(riga);
    });
    connect(navigazione_, &NavigazioneMappe::esportazioneRichiesta, this, &TMenuGEN::esportaMappaScelta);

    // Export commands at the end of the Results menu.
    if (auto* risultati = menuBar()->findChild<QMenu*>(QStringLiteral("Results_MEN"))) {
        // These items are not rows of kVociMenu, so aggiornaDisponibilitaComandi does not switch
        // them.
        risultati->addSeparator();
        // The lambda fixes the argument. Connected directly, esportaMappaScelta would take the
        // signal's checked flag as `energia`, which is false for a plain item, and would export
        // the direction map.
        QAction* energia = risultati->addAction(QStringLiteral("Export energy map with legend..."), this,
                                                [this] { esportaMappaScelta(true); });
        energia->setObjectName(QStringLiteral("EsportaMappaEnergia_MEN"));
        QAction* direzioni = risultati->addAction(QStringLiteral("Export direction map with legend..."), this,
                                                  [this] { esportaMappaScelta(false); });
        direzioni->setObjectName(QStringLiteral("EsportaMappaSbandamenti_MEN"));
    }

    // What each setting means, where it is typed.
    const std::pair<QWidget*, const char*> suggerimenti[] = {
        {TempoDistrazione_TXT,
         "Longest distraction played out, in seconds. Also part of the output file names."},
        {scala_TXT, "Pixels per metre of the maps."},
        {LatoArea_TXT, "Side of a cell of the dangerous-area grids, in metres."},
        {LimiteEnergiaMinima_TXT,
         "Collisions with less impact energy (J) are not counted. Also part of the output file names."},
        {ArrotondaOccorrenze_LST, "Rounding unit of the frequency tables."},
        {Angolo_TXT, "Veer angle of the left and right distraction directions, in degrees."},
        {Lista_File_LST, "Dataset files of the folder: double-click one to open it."},
    };
    for (const auto& [controllo, testo] : suggerimenti)
        controllo->setToolTip(QString::fromUtf8(testo));

    // Standard key sequences for the commands used most; the map zoom works anywhere in the window.
    CaricaTraiettorie_CORVINA_MEN->setShortcut(QKeySequence::Open);
    // A shortcut set on an action follows its enabled state: F5, Open and Save do nothing while a
    // work has those commands disabled.
    Analisi_singola_MEN->setShortcut(QKeySequence(Qt::Key_F5));
    SalvaRisultati_MEN->setShortcut(QKeySequence::Save);
    // Stopping has no menu action to carry the key, so Escape gets a shortcut object of its own.
    auto* ferma = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    ferma->setObjectName(QStringLiteral("FermaAnalisi_SHC"));
    connect(ferma, &QShortcut::activated, this, [this] {
        // Escape ticks the same box a user can tick by hand. Outside an analysis it leaves the box
        // as it is.
        if (analisiInCorso())
            FermaAnalisi_CHK->setChecked(true);
    });
    struct Zoom {
        QKeySequence tasti;
        const char* nome;
        std::function<void()> azione;
    };
    // The two factors are reciprocal, 2.0 * 0.5 = 1, so one step in and one step out cancel each
    // other.
    const Zoom zoom[] = {
        {QKeySequence::ZoomIn, "ZoomAvanti_SHC", [this] { navigazione_->ingrandisci(2.0); }},
        {QKeySequence::ZoomOut, "ZoomIndietro_SHC", [this] { navigazione_->ingrandisci(0.5); }},
        {QKeySequence(Qt::CTRL | Qt::Key_0), "ZoomAdatta_SHC", [this] { navigazione_->adatta(); }},
    };
    for (const Zoom& z : zoom) {
        auto* s = new QShortcut(z.tasti, this);
        s->setObjectName(QString::fromUtf8(z.nome));
        connect(s, &QShortcut::activated, this, z.azione);
    }

    // A double-click (or Enter) on a file of the list loads it, in the format last opened.
    auto carica = [this](QListWidgetItem* voce) {
        // Some styles also activate an item that is double-clicked: one load for both.
        if (!voce || (voce->text() == voceRichiesta_ && richiestaVoce_.isValid() &&
                      richiestaVoce_.elapsed() < QApplication::doubleClickInterval()))
            return;
        // Remembered to recognise the second signal of one gesture. With a double-click interval
        // of 400 ms, a repeat for the same name after 5 ms is ignored, while another name, or the
        // same one after 400 ms, is loaded.
        voceRichiesta_ = voce->text();
        // Restarted for accepted requests only; ignored repeats do not lengthen the interval.
        richiestaVoce_.start();
        // The load refills the list: it starts once the list has finished with this click.
        QMetaObject::invokeMethod(
            this, [this, nome = voce->text()] { caricaDaLista(nome); }, Qt::QueuedConnection);
    };
    // Both signals hand over the item, but the queued call keeps a copy of its text, because the
    // load clears the list and deletes the item.
    connect(Lista_File_LST, &QListWidget::itemDoubleClicked, this, carica);
    connect(Lista_File_LST, &QListWidget::itemActivated, this, carica);
}

// Shows a file dialog in the folder last used for the same kind of file and returns the chosen
// path, or an empty one. The caller's dialog is not changed, so the folder does not stick to it.
QString TMenuGEN::mostraDialogoNellaCartella(DialogoFile& dialogo)
{
    // The dialog keeps its set-up; only the folder it opens in is chosen here, for this showing.
    DialogoFile mostrato = dialogo;
    // Key of the remembered folder: direction plus filter. Exported maps and converted tables are
    // both saved but differ in filter, so each keeps its own folder.
    const QString genere =
        (dialogo.modo == DialogoFile::Modo::Salva ? QStringLiteral("save:") : QStringLiteral("open:")) +
        dialogo.filtro;
    // A folder set in the dialog itself comes first, then the remembered one, then the dataset's.
    if (mostrato.cartella.isEmpty())
        mostrato.cartella =
            cartelleDialoghi_.value(genere, QString::fromStdString(modello_.dataset.CartellaDelFile));
    const QString scelto = mostraDialogoFile(this, mostrato);
    // A cancelled dialog leaves the remembered folder as it was.
    if (!scelto.isEmpty())
        cartelleDialoghi_.insert(genere, QFileInfo(scelto).absolutePath());
    return scelto;
}

// Loads a file of the list by its bare name, which is joined to the folder of the current dataset.
void TMenuGEN::caricaDaLista(const QString& nome)
{
    // Tested here and not at the click, because the call arrives through the event queue and a
    // work may have started in between. Without a dataset folder the name could not be resolved.
    if (occupato_ || modello_.dataset.CartellaDelFile.empty())
        return;
    const QString percorso = QDir(QString::fromStdString(modello_.dataset.CartellaDelFile)).filePath(nome);
    modello_.AnalisiMultipla = false;
    if (modello_.dataset.TipoFileinput == core::FormatoTraiettorie::Ssam)
        caricaTraiettorieSsam(percorso);
    else
        caricaTraiettorieCorvina(percorso);
}

// Resets the window to the dataset now in modello_, with views of working area times `scala`. It
// empties the results table, so no analysis may be running.
void TMenuGEN::mostraNuovoDataset(double scala)
{
    const QSizeF dimensione(modello_.dataset.AreaLavoroX * scala, modello_.dataset.AreaLavoroY * scala);
    // Nothing of the previous dataset stays beside the new one: the table is emptied, both maps
    // start again at the new size with the network alone.
    modelloTabella_->sospendi();
    // The rows are cleared between sospendi and riprendi, so the view does not read them while
    // they go.
    modello_.risultati.tabella.clear();
    modelloTabella_->riprendi();
    // The dots belong to the old pictures; left in the register, a click could still find one that
    // is no longer drawn.
    puntiMappe_->svuota();
    Mappa_IMG->impostaDimensione(dimensione);
    dimensionaMappe(dimensione);
    mappe_.prepara(render::dimensioneMappe(modello_.dataset, scala));
    mappe_.disegnaRete(modello_.rete, scala);
    aggiornaMappe();
    barraStato_->mostraDataset(QString::fromStdString(modello_.dataset.NomeDelFile),
                               QString::fromStdString(modello_.dataset.CartellaDelFile));
    // The empty text removes the outcome of an analysis of the previous dataset.
    barraStato_->mostraEsito({});
    // Comes last because it compares the network with the new dataset.
    verificaRete();
}

void TMenuGEN::verificaRete()
{
    barraStato_->mostraRete(percorsoRete_);
    const QString avviso = avvisoRete(modello_.dataset, modello_.rete, percorsoRete_);
    // Passed on even when empty, which takes away an earlier warning; the console gets a line only
    // when there is something to say.
    barraStato_->mostraAvviso(avviso);
    if (!avviso.isEmpty())
        Console_TXT->aggiungiRiga(avviso);
}

// Shows a dot of the maps in the table and in the status bar. A dot without a row clears the
// selection, so no unrelated row seems to belong to it.
void TMenuGEN::mostraPunto(const PuntoRegistrato& punto)
{
    // The cast is unchecked: Tabella_TXT must have been created as a VistaTabellaCollisioni.
    auto* vista = static_cast<VistaTabellaCollisioni*>(Tabella_TXT);
    const int riga = rigaDelPunto(punto);
    if (riga >= 0)
        vista->selezionaRiga(riga);
    else
        vista->clearSelection();
    // Puts the description on one line for the status bar: "a\nb" becomes "a; b".
    QString testo = RegistroPunti::descrizione(punto).replace(QLatin1Char('\n'), QStringLiteral("; "));
    if (riga < 0)
        testo += QStringLiteral(" (no row in the table)");
    barraStato_->showMessage(testo, 5000);
}

// Finds the table row of a dot, or a negative number if there is none. The row is searched at each
// call and not stored with the dot, because the table is emptied and refilled while dots can
// remain.
int TMenuGEN::rigaDelPunto(const PuntoRegistrato& punto) const
{
    // The table holds the rows of the dataset analysed last; a combined run also shows the dots of
    // the datasets before it.
    if (punto.dataset != modello_.dataset.NomeDelFile)
        return -1;
    // Within the dataset a row is identified by its instant and the vehicle examined, both
    // compared as text.
    return static_cast<const VistaTabellaCollisioni*>(Tabella_TXT)
        ->rigaDi(QString::fromStdString(punto.istante), QString::fromStdString(punto.veicoloEsame));
}

// Adds the status bar's part to the callbacks of a run. avviaAnalisi calls it before moving
// `avvisi` into the host, since additions made later would not reach the run.
void TMenuGEN::preparaEsito(OspiteFinestra::Avvisi& avvisi)
{
    // Cleared so that a run which writes nothing does not show the folder of the one before.
    cartellaScritta_.clear();
    cronometroAnalisi_.start();
    barraStato_->mostraEsito(QStringLiteral("Analysis running..."));
    avvisi.punti = puntiMappe_.get();
    avvisi.risultatiScritti = [this](const QString& cartella) { cartellaScritta_ = cartella; };
}

// Reports the end of a run. Failure is tested before the stop flag, so a run that was stopped and
// also failed is shown as failed.
void TMenuGEN::mostraEsito(bool riuscita)
{
    // A multiple run leaves its last dataset loaded.
    barraStato_->mostraDataset(QString::fromStdString(modello_.dataset.NomeDelFile),
                               QString::fromStdString(modello_.dataset.CartellaDelFile));
    const QString tempo = secondi(cronometroAnalisi_.elapsed());
    if (!riuscita)
        barraStato_->mostraEsito(QStringLiteral("Analysis failed after ") + tempo + QLatin1Char('.'));
    else if (modello_.fermaAnalisi)
        barraStato_->mostraEsito(QStringLiteral("Analysis stopped after ") + tempo + QLatin1Char('.'));
    else if (cartellaScritta_.isEmpty())
        barraStato_->mostraEsito(QStringLiteral("Analysis finished in ") + tempo + QLatin1Char('.'));
    else
        barraStato_->mostraEsito(QStringLiteral("Analysis finished in ") + tempo +
                                     QStringLiteral(". Results written to"),
                                 cartellaScritta_);
}

void TMenuGEN::esportaMappaScelta(bool energia)
{
    aggiornaMappe();
    DialogoSalva.imposta(kSchemaEsportazione, kFiltroEsportazione);
    // For a dataset named "run1" this proposes "run1 - energy map" or "run1 - direction map".
    DialogoSalva.nomeProposto =
        QString::fromStdString(modello_.dataset.NomeDelFile) +
        (energia ? QStringLiteral(" - energy map") : QStringLiteral(" - direction map"));
    const QString percorso = sceltaFile(DialogoSalva);
    if (percorso.isEmpty())
        return;
    const QString errore = esportaMappaConLegenda(energia, percorso);
    if (!errore.isEmpty())
        mostraErrore(errore);
    else
        barraStato_->showMessage(QStringLiteral("Map written to ") + QDir::toNativeSeparators(percorso),
                                 5000);
}

// Writes one map with its legend to `percorso` and returns an empty string on success, otherwise a
// message that begins with the path. It opens no dialog itself.
QString TMenuGEN::esportaMappaConLegenda(bool energia, const QString& percorso)
{
    // Needed again although esportaMappaScelta has just done it: a running analysis may have drawn
    // more while the dialog was open.
    aggiornaMappe();
    render::MappaConLegenda m;
    const MapView* mappa = energia ? Disegno_IMG : Sbandamenti_IMG;
    const MapView* legenda = energia ? LegendaCollisioni_IMG : LegendaTipi_IMG;
    // Only the energy map has a separate background view.
    if (energia)
        m.sfondo = Mappa_IMG->immagine();
    m.mappa = mappa->immagine();
    m.dimensioneMappa = mappa->dimensione();
    m.legenda = legenda->immagine();
    m.posizioneLegenda = legenda->posizione();
    m.dimensioneLegenda = legenda->dimensione();
    // Tested before the file is opened, so an empty map touches nothing on disk.
    if (m.dimensione().isEmpty())
        return percorso + QStringLiteral(": there is no map to export yet.");

    // QSaveFile writes to a temporary file and replaces the target at commit(). The early returns
    // below therefore leave an existing file as it was.
    QSaveFile file(percorso);
    if (!file.open(QIODevice::WriteOnly))
        return percorso + QStringLiteral(": ") + file.errorString();
    // ".svg" in upper or lower case selects the drawing; another suffix, or none, gives a PNG.
    if (QFileInfo(percorso).suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0) {
        QSvgGenerator svg;
        // The generator does not own the device; `file` is declared outside this block and so
        // outlives it.
        svg.setOutputDevice(&file);
        svg.setSize(m.dimensione());
        // The view box equals the size, so one drawing unit is one pixel of the map.
        svg.setViewBox(QRect(QPoint(0, 0), m.dimensione()));
        svg.setTitle(QString::fromStdString(modello_.dataset.NomeDelFile));
        svg.setDescription(energia ? QStringLiteral("Collision map by energy")
                                   : QStringLiteral("Collision map by distraction direction"));
        QPainter pittore;
        if (!pittore.begin(&svg))
            return percorso + QStringLiteral(": the drawing could not be started.");
        render::disegnaMappaConLegenda(pittore, m);
        // The generator sends its output to the device when painting ends, so this has to happen
        // before commit().
        pittore.end();
    } else if (!render::immagineMappaConLegenda(m).save(&file, "PNG")) {
        file.cancelWriting();
        return percorso + QStringLiteral(": the picture could not be written.");
    }
    // Also fails if an earlier write did, which is how a full disk during the SVG output is
    // noticed.
    if (!file.commit())
        return percorso + QStringLiteral(": ") + file.errorString();
    return {};
}
