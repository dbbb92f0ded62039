/*
 * Builds the main window around the program's one model and connects its parts. The constructor
 * creates the settings bar, the central panes, the commands and the navigation, then the feedback,
 * worker and map timer that depend on them, and finally copies the controls into the model's
 * settings. Tool windows are linked later and call back into this window for messages, file
 * choices and settings. Dialogs and messages pass through replaceable hooks, looked up at the
 * moment of use. The destructor stops a running analysis and waits for the worker before the
 * members go.
 */
#include "app/menuge.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "app/areas/finestraaree.h"
#include "app/backgroundtask.h"
#include "app/barraimpostazioni.h"
#include "app/comparison/finestraconfronto.h"
#include "app/console.h"
#include "app/finestramessaggio.h"
#include "app/finestrascalalegenda.h"
#include "app/frequency/finestrafrequenze.h"
#include "app/informazioni.h"
#include "app/logo.h"
#include "app/mapview.h"
#include "app/modellotabellacollisioni.h"
#include "app/navigazionemappe.h"
#include "app/ospitefinestra.h"
#include "app/registropunti.h"
#include "app/segnaleacustico.h"
#include "app/vistatabellacollisioni.h"
#include "app/windowfeedback.h"

#include "core/analysis/scalalegenda.h"

const QString TMenuGEN::kTitoloIniziale = QStringLiteral("Driving distraction analysis - Ardenza");
const QString TMenuGEN::kPrefissoTitoloDataset =
    QStringLiteral("Analisi distrazione alla guida - Ardenza - ");

namespace {

// Size of the area between menu bar and status bar; the constructor adds the heights of those two
// when it sizes the window.
constexpr int kLarghezzaClient = 979;
constexpr int kAltezzaClient = 570;
// The side panes have fixed starting widths and the energy map takes the rest: 979 - 105 - 354 =
// 520 pixels.
constexpr int kLarghezzaListaFile = 105;
constexpr int kLarghezzaPannelloDestro = 354;
constexpr int kAltezzaConsole = 212;
constexpr int kAltezzaTabella = 60;
/// How often the maps are copied to the screen while an analysis draws them.
constexpr int kIntervalloMappeMs = 150;

/// The surface a scroll box scrolls: the stacked map images and the legend above them. It is at
/// least as large as the maps, and fills the scroll box when they are smaller.
class TelaMappe : public QWidget {
public:
    explicit TelaMappe(QWidget* parent = nullptr) : QWidget(parent) {}

    // Makes a map count towards the minimum size, at once and after each later resize. The legends
    // are not registered, so dragging one about does not change the scrollable area.
    void segui(MapView* mappa)
    {
        mappe_.push_back(mappa);
        // Passing `this` as context ends the connection when the surface is destroyed, so the
        // lambda cannot run on a dead object.
        QObject::connect(mappa, &MapView::ridimensionata, this, [this] { adatta(); });
        adatta();
    }

private:
    // Takes the largest width and the largest height separately, starting from zero: maps of 800 ×
    // 300 and 500 × 600 give a minimum of 800 × 600. Recomputing from all maps lets the minimum
    // shrink again when they do.
    void adatta()
    {
        QSize minima(0, 0);
        for (const MapView* mappa : mappe_)
            minima = minima.expandedTo(mappa->size());
        setMinimumSize(minima);
    }

    // Not owned here: the maps are children of this widget, and Qt deletes them with it.
    std::vector<MapView*> mappe_;
};

MapView* immagine(const char* nome, QWidget* parent)
{
    auto* mappa = new MapView(parent);
    mappa->setObjectName(QString::fromUtf8(nome));
    return mappa;
}

// Position is relative to the parent surface, so a legend scrolls along with the map beneath it.
MapView* legenda(const char* nome, QPointF posizione, QWidget* parent)
{
    MapView* l = immagine(nome, parent);
    l->impostaDimensione(QSizeF(240, 230));
    l->impostaPosizione(posizione);
    l->impostaTrascinabile(true);
    return l;
}

// The box is never shown by this function but starts ticked, and `leggiImpostazioni` reads its
// state, so drawing of the corresponding map is on by default. `colore` is laid out as 0xAARRGGBB:
// 0xFF008000 is an opaque dark green.
QCheckBox* casellaNascosta(const char* nome, const char* testo, QRgb colore, QWidget* parent)
{
    auto* check = new QCheckBox(QString::fromUtf8(testo), parent);
    check->setObjectName(QString::fromUtf8(nome));
    check->setChecked(true);
    QPalette palette = check->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(colore));
    check->setPalette(palette);
    check->hide();
    return check;
}

QScrollArea* scorrimento(const char* nome, QWidget* tela, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setObjectName(QString::fromUtf8(nome));
    // The surface grows to fill the viewport but not below its minimum size; once the maps exceed
    // the viewport, that minimum is what brings up the scroll bars.
    area->setWidgetResizable(true);
    // The scroll area takes ownership of the surface, which is why callers create it without a
    // parent.
    area->setWidget(tela);
    return area;
}

} // namespace

// The order of the steps matters: the control pointers start null and are filled by the creation
// methods, and later steps dereference them.
TMenuGEN::TMenuGEN(core::Modello& modello, bool mostraSplash, QWidget* parent)
    : QMainWindow(parent), modello_(modello)
{
    setObjectName(QStringLiteral("TMenuGEN"));
    setWindowTitle(kTitoloIniziale);
    setWindowIcon(iconaLogo());

    DialogoApri.modo = DialogoFile::Modo::Apri;
    DialogoApri.imposta(impostazioniDialogo::kSchemaTraiettorie, impostazioniDialogo::kFiltroTraiettorie);
    DialogoSalva.modo = DialogoFile::Modo::Salva;
    DialogoSalva.imposta(QStringLiteral("*.png"), QStringLiteral("Immagine PNG|*.png"));
    DialogoApriImmagine.modo = DialogoFile::Modo::Apri;
    DialogoApriImmagine.imposta(QStringLiteral("*.jpg;*.png"), QStringLiteral("immagine|*.jpg;*.png"));

    // Default hooks. Assigning another function afterwards replaces the behaviour everywhere,
    // because callers go through these members.
    sceltaFile = [this](DialogoFile& dialogo) { return mostraDialogoNellaCartella(dialogo); };
    messaggio = [this](const QString& testo, QMessageBox::Icon icona) {
        mostraMessaggio(this, testo, icona);
    };
    apriIndirizzo = [](const QUrl& indirizzo) { return QDesktopServices::openUrl(indirizzo); };
    segnaleCompletamento = [] { suonaSegnaleCompletamento(); };

    auto* centrale = new QWidget(this);
    auto* colonna = new QVBoxLayout(centrale);
    colonna->setContentsMargins(0, 0, 0, 0);
    colonna->setSpacing(0);
    setCentralWidget(centrale);
    barraImpostazioni_ = new BarraImpostazioni(centrale);
    colonna->addWidget(barraImpostazioni_);
    // Shortcuts to controls that the settings bar creates; both names refer to the same widget.
    TempoDistrazione_TXT = barraImpostazioni_->TempoDistrazione_TXT;
    scala_TXT = barraImpostazioni_->scala_TXT;
    LatoArea_TXT = barraImpostazioni_->LatoArea_TXT;
    LimiteEnergiaMinima_TXT = barraImpostazioni_->LimiteEnergiaMinima_TXT;
    ArrotondaOccorrenze_LST = barraImpostazioni_->ArrotondaOccorrenze_LST;
    Angolo_TXT = barraImpostazioni_->Angolo_TXT;
    creaAreaCentrale();
    creaComandi();
    creaNavigazione();

    // Needs the progress bar, stop box and console, so it has to come after `creaAreaCentrale`.
    feedback_ = new WindowFeedback(barra, FermaAnalisi_CHK, Console_TXT, this);
    // Ticking the box stops the scan through the feedback at once; the model's flag keeps every
    // later dataset of a multiple run short even if the box is unticked again.
    connect(FermaAnalisi_CHK, &QCheckBox::toggled, this, [this](bool spuntata) {
        if (spuntata)
            modello_.fermaAnalisi = true;
    });
    lavoro_ = new BackgroundTask(this);
    temporizzatoreMappe_ = new QTimer(this);
    // Sets the interval without starting the timer; no copying happens until something starts it.
    temporizzatoreMappe_->setInterval(kIntervalloMappeMs);
    connect(temporizzatoreMappe_, &QTimer::timeout, this, &TMenuGEN::aggiornaMappe);

    modello_.AnalisiMultipla = false;
    modello_.legenda = core::scalaPredefinita();
    modello_.risultati.EnergiaMassimaDiCollisioneRilevata = 0.0;
    // Reads the option actions as well as the text boxes, so it must follow `creaComandi`.
    leggiImpostazioni();

    resize(kLarghezzaClient,
           kAltezzaClient + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    if (const QScreen* schermo = QGuiApplication::primaryScreen()) {
        // Before the window is shown its frame may not be known, so the rectangle is made at least
        // as large as the window itself. Centring uses the available geometry, which leaves out
        // task bars and docks.
        QRect area(QPoint(0, 0), frameGeometry().size().expandedTo(size()));
        area.moveCenter(schermo->availableGeometry().center());
        move(area.topLeft());
    }

    if (mostraSplash) {
        // A separate, short-lived information window; the persistent one serves "Information".
        auto* splash = new Tinformazioni(this);
        // Deferred deletion, since the signal comes from the splash itself, which may still be
        // executing its own code.
        connect(splash, &Tinformazioni::nascosta, splash, &QObject::deleteLater);
        splash->mostraPer(Tinformazioni::kDurataMs);
    }
}

// `ospite_` exists while an analysis runs, so the stop requests apply to that case; a load is
// simply waited for.
TMenuGEN::~TMenuGEN()
{
    // A load or an analysis still running writes into the model, which outlives this window only
    // briefly: stop what can be stopped, then wait.
    if (ospite_) {
        ospite_->interrompi();
        // Set directly as well as through the box: ticking a box that is already ticked emits no
        // signal, so the handler could not be relied on to raise the flag.
        modello_.fermaAnalisi = true;
        FermaAnalisi_CHK->setChecked(true);
    }
    // Must finish inside the destructor body. The members, such as the maps, are destroyed right
    // after it, while `lavoro_` is a child object and still valid here.
    lavoro_->wait();
}

// The callbacks capture this window and call its hooks by name instead of copying them, so a hook
// replaced after linking still takes effect in the tool windows. Windows that are null are
// skipped.
void TMenuGEN::collegaFinestre(const FinestreStrumenti& finestre)
{
    finestre_ = finestre;
    if (finestre_.ScalaLegenda)
        finestre_.ScalaLegenda->messaggio = [this](const QString& testo, QMessageBox::Icon icona) {
            messaggio(testo, icona);
        };
    // The frequency viewer answers through the main window's dialogs and saves with its save dialog.
    if (auto* frequenze = qobject_cast<TFrequenze*>(finestre_.Frequenze)) {
        frequenze->messaggio = [this](const QString& testo, QMessageBox::Icon icona) {
            messaggio(testo, icona);
        };
        frequenze->sceltaFile = [this](DialogoFile& dialogo) { return sceltaFile(dialogo); };
        // A shared pointer to the dialog set-up, not a copy: changes made by either window are
        // seen by the other.
        frequenze->DialogoSalva = &DialogoSalva;
    }
    // The comparison answers through the main window's dialogs and takes its settings bar's texts.
    if (auto* confronto = qobject_cast<FinestraConfronto*>(finestre_.Confronto)) {
        confronto->messaggio = [this](const QString& testo, QMessageBox::Icon icona) {
            messaggio(testo, icona);
        };
        confronto->sceltaFile = [this](DialogoFile& dialogo) { return sceltaFile(dialogo); };
        // Evaluated on every call, so the comparison gets the texts as they stand at that moment.
        confronto->impostazioni = [this] { return barraImpostazioni_->testi(); };
    }
    for (const core::DefinizioneMembroAree& d : core::MembriAree()) {
        FinestraAree* aree = finestraAree(finestre_, d.membro);
        if (!aree)
            continue;
        aree->messaggio = [this](const QString& testo, QMessageBox::Icon icona) { messaggio(testo, icona); };
        aree->occupato = [this] { return occupato_; };
        // Takes the texts from the run that produced the results, not from boxes edited since, so
        // output names match the data shown.
        aree->testiUscita = [this] {
            const core::Impostazioni testi = impostazioniRisultati();
            return std::make_pair(testi.TempoDistrazione, testi.LimiteEnergiaMinima);
        };
    }
}

// Nested splitters: file list, energy map and right-hand pane side by side, with the table beneath
// them. It needs the central widget and its layout to exist already.
void TMenuGEN::creaAreaCentrale()
{
    auto* verticale = new QSplitter(Qt::Vertical, centralWidget());
    verticale->setObjectName(QStringLiteral("Principale_SPL"));
    verticale->setChildrenCollapsible(false);
    auto* orizzontale = new QSplitter(Qt::Horizontal, verticale);
    orizzontale->setChildrenCollapsible(false);

    // Left: the dataset files of the folder.
    Lista_File_LST = new QListWidget(orizzontale);
    Lista_File_LST->setObjectName(QStringLiteral("Lista_File_LST"));
    Lista_File_LST->setMinimumWidth(40);

    // Centre: background map, energy map above it, and the energy legend over both.
    auto* telaEnergia = new TelaMappe;
    Mappa_IMG = immagine("Mappa_IMG", telaEnergia);
    Disegno_IMG = immagine("Disegno_IMG", telaEnergia);
    LegendaCollisioni_IMG = legenda("LegendaCollisioni_IMG", QPointF(10, 15), telaEnergia);
    DisegnaCollisioni_energia_CHK = casellaNascosta("DisegnaCollisioni_energia_CHK",
                                                    "Mappa collisioni (energia)", 0xFF008000, telaEnergia);
    // Both maps are followed because they are stacked on one surface, which must hold the larger
    // of them.
    telaEnergia->segui(Mappa_IMG);
    telaEnergia->segui(Disegno_IMG);
    Disegno_SCR = scorrimento("Disegno_SCR", telaEnergia, orizzontale);
    Disegno_SCR->setBackgroundRole(QPalette::Base);

    // Right: direction map with its legend, then console, stop box and progress bar.
    auto* destro = new QSplitter(Qt::Vertical, orizzontale);
    destro->setObjectName(QStringLiteral("Destro_SPL"));
    destro->setChildrenCollapsible(false);
    auto* telaSbandamenti = new TelaMappe;
    Sbandamenti_IMG = immagine("Sbandamenti_IMG", telaSbandamenti);
    LegendaTipi_IMG = legenda("LegendaTipi_IMG", QPointF(20, 20), telaSbandamenti);
    DisegnaCollisioni_Sbandamento_CHK = casellaNascosta(
        "DisegnaCollisioni_Sbandamento_CHK", "Mappa collisioni (sband.)", 0xFF6495ED, telaSbandamenti);
    telaSbandamenti->segui(Sbandamenti_IMG);
    Sbandamenti_SCR = scorrimento("Sbandamenti_SCR", telaSbandamenti, destro);
    Sbandamenti_SCR->setBackgroundRole(QPalette::Base);

    auto* basso = new QWidget(destro);
    auto* pila = new QVBoxLayout(basso);
    pila->setContentsMargins(0, 0, 0, 0);
    pila->setSpacing(2);
    Console_TXT = new ConsoleEdit(basso);
    Console_TXT->setObjectName(QStringLiteral("Console_TXT"));
    pila->addWidget(Console_TXT, 1);
    FermaAnalisi_CHK = new QCheckBox(QStringLiteral("Stop analysis"), basso);
    FermaAnalisi_CHK->setObjectName(QStringLiteral("FermaAnalisi_CHK"));
    QPalette rosso = FermaAnalisi_CHK->palette();
    rosso.setColor(QPalette::WindowText, Qt::red);
    FermaAnalisi_CHK->setPalette(rosso);
    pila->addWidget(FermaAnalisi_CHK);
    barra = new QProgressBar(basso);
    barra->setObjectName(QStringLiteral("barra"));
    barra->setRange(0, 100);
    barra->setValue(0);
    barra->setTextVisible(false);
    barra->setFixedHeight(14);
    pila->addWidget(barra);
    // The final 4 is the two 2-pixel gaps between the three stacked widgets.
    const int altezzaBasso = kAltezzaConsole + FermaAnalisi_CHK->sizeHint().height() + barra->height() + 4;

    // Bottom: the individual collisions table.
    auto* vistaTabella = new VistaTabellaCollisioni(verticale);
    // The public member has the base type; the local variable keeps the derived one, needed for
    // `impostaSorgente`.
    Tabella_TXT = vistaTabella;
    Tabella_TXT->setObjectName(QStringLiteral("Tabella_TXT"));
    modelloTabella_ = new ModelloTabellaCollisioni(modello_.risultati.tabella, this);
    vistaTabella->impostaSorgente(modelloTabella_);
    Tabella_TXT->setAlternatingRowColors(true);
    Tabella_TXT->setSelectionBehavior(QAbstractItemView::SelectRows);
    Tabella_TXT->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Tabella_TXT->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tabella_TXT->horizontalHeader()->setSectionsMovable(true);
    Tabella_TXT->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Tabella_TXT->verticalHeader()->setDefaultSectionSize(Tabella_TXT->fontMetrics().height() + 4);
    // Runs after the source is set, because a header ignores widths for columns it does not have
    // yet.
    for (std::size_t c = 0; c < kLarghezzeTabella.size(); ++c)
        Tabella_TXT->setColumnWidth(static_cast<int>(c), kLarghezzeTabella[c] + 10);
    Tabella_TXT->setMinimumHeight(30);

    const int altezzaCentro = kAltezzaClient - BarraImpostazioni::kAltezza - kAltezzaTabella;
    orizzontale->setSizes({kLarghezzaListaFile,
                           kLarghezzaClient - kLarghezzaListaFile - kLarghezzaPannelloDestro,
                           kLarghezzaPannelloDestro});
    // Extra width goes to the energy map when the window grows; the file list and right-hand pane
    // keep theirs.
    orizzontale->setStretchFactor(0, 0);
    orizzontale->setStretchFactor(1, 1);
    orizzontale->setStretchFactor(2, 0);
    // The direction map asks for at least 60 pixels even if the console block would use up the
    // whole height.
    destro->setSizes({std::max(60, altezzaCentro - altezzaBasso), altezzaBasso});
    destro->setStretchFactor(0, 1);
    destro->setStretchFactor(1, 0);
    verticale->setSizes({altezzaCentro, kAltezzaTabella});
    verticale->setStretchFactor(0, 1);
    verticale->setStretchFactor(1, 0);
    centralWidget()->layout()->addWidget(verticale);

    // Stacking order on the shared surface: background at the bottom, energy map above it, legend
    // on top so that it stays visible and can be grabbed.
    Mappa_IMG->lower();
    Disegno_IMG->raise();
    LegendaCollisioni_IMG->raise();
    LegendaTipi_IMG->raise();
}

// Starts from the bar's texts, adds the option flags, then replaces the model's settings as a
// whole. A new option must be copied here too, or each call resets it to whatever `testi()`
// supplies.
void TMenuGEN::leggiImpostazioni()
{
    core::Impostazioni i = barraImpostazioni_->testi();
    i.NonMostrareLaTabella = NonMostrareLaTabella_CHK->isChecked();
    i.AnalizzaFileSingolarmente = AnalizzaFileSingolarmente_CHK->isChecked();
    i.AnalisiAree = AnalisiAree_CHK->isChecked();
    i.ValutaOccorrenze = ValutaOccorrenze_CHK->isChecked();
    i.DisegnaCollisioniEnergia = DisegnaCollisioni_energia_CHK->isChecked();
    i.DisegnaCollisioniSbandamento = DisegnaCollisioni_Sbandamento_CHK->isChecked();
    modello_.impostazioni = i;
}

// Rebuilds the whole text from the model; with no lines the console is cleared.
void TMenuGEN::mostraConsole()
{
    QStringList righe;
    righe.reserve(static_cast<qsizetype>(modello_.risultati.console.size()));
    for (const std::string& riga : modello_.risultati.console)
        righe << QString::fromStdString(riga);
    Console_TXT->setPlainText(righe.join(QLatin1Char('\n')));
}

// Also brings forward a window that is already open but covered. A null pointer, as for a tool
// window not linked, does nothing.
void TMenuGEN::mostraFinestra(QWidget* finestra)
{
    if (!finestra)
        return;
    finestra->show();
    finestra->raise();
    finestra->activateWindow();
}

// Goes through the `messaggio` hook, so a replaced hook receives errors too.
void TMenuGEN::mostraErrore(const QString& testo)
{
    messaggio(testo, QMessageBox::Critical);
}
