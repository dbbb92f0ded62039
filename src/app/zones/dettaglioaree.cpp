/*
 * Builds the detail areas window and runs its commands on the zone list held in the model. Adding,
 * importing and editing zones end in RettificaPosizioneZone, which snaps the list to the grid
 * given in the edit boxes and redraws. An analysis copies zones, grid and options into one block,
 * locks the controls and hands the block to a background task. Interim rows and counts come back
 * as queued calls; the completion unlocks the controls, shows the final rows and emits the closing
 * signal. The rows in righe_ feed both the table and the two table export commands.
 */
#include "app/zones/dettaglioaree.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <tuple>

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/backgroundtask.h"
#include "app/menuge.h"
#include "app/percorsi.h"
#include "app/windowfeedback.h"
#include "app/zones/disegnozone.h"
#include "app/zones/proprietazona.h"

#include "core/io/filezone.h"
#include "core/model/modello.h"
#include "core/support/error.h"
#include "core/text/textfile.h"

namespace {

const QSize kDimensione(1024, 706);
constexpr int kAltezzaComandi = 66;
constexpr int kLatoPulsante = 42;
constexpr int kAltezzaTabella = 100;
// Colours are written 0xAARRGGBB. QColor::fromRgba takes the top byte as alpha, so the leading FF
// keeps them opaque.
constexpr QRgb kSfondoComandi = 0xFF393939u;
constexpr QRgb kBianco = 0xFFFFFFFFu;
constexpr QRgb kOro = 0xFFFFD700u;
constexpr QRgb kArancioScuro = 0xFFFF8C00u;
constexpr QRgb kVerde = 0xFF008000u;
/// A new zone is a square of this many cells a side.
constexpr double kCelleNuovaZona = 5.0;

const QString kSchemaGriglia = QStringLiteral("*.png");
const QString kFiltroGriglia = QStringLiteral("Grid network|*.png");
const QString kSchemaZone = QStringLiteral("*.zon");
const QString kFiltroZone = QStringLiteral("Network zones|*.zon");
const QString kSchemaTabella = QStringLiteral("*.txt");
const QString kFiltroTabella = QStringLiteral("Tabella come testo tabulato|*.txt");
const QString kFiltroQuadrivio = QStringLiteral("Tabella per Quadrivio|*.txt");
const QString kMessaggioGriglia =
    QStringLiteral("Seleziona il file di una griglia qualsiasi nella cartella \"Tabelle\"\r\n\r\n"
                   "Select any grid file in the \"Tabelle\" folder");

// Sets two palette roles because labels and check boxes draw their text with WindowText, tool
// buttons with ButtonText; one helper then serves all of them.
void coloraTesto(QWidget* w, QRgb colore)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, QColor::fromRgba(colore));
    p.setColor(QPalette::ButtonText, QColor::fromRgba(colore));
    w->setPalette(p);
}

// `parent` must not be null: its style supplies the icon, and it owns the button. The caller still
// has to put the button in a layout and keep the pointer.
QToolButton* pulsante(const char* nome, const char* testo, QStyle::StandardPixmap icona, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromUtf8(nome));
    b->setText(QString::fromUtf8(testo));
    b->setIcon(parent->style()->standardIcon(icona));
    b->setIconSize(QSize(kLatoPulsante / 2, kLatoPulsante / 2));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    coloraTesto(b, kBianco);
    return b;
}

/// An edit box with its caption above and, when given, its unit beside it.
QWidget* casella(QLineEdit*& campo, const char* nome, const char* testo, const char* didascalia, QRgb colore,
                 const char* unita, QWidget* parent)
{
    auto* gruppo = new QWidget(parent);
    auto* griglia = new QGridLayout(gruppo);
    griglia->setContentsMargins(2, 0, 2, 0);
    griglia->setVerticalSpacing(1);
    auto* titolo = new QLabel(QString::fromUtf8(didascalia), gruppo);
    coloraTesto(titolo, colore);
    griglia->addWidget(titolo, 0, 0, 1, 2);
    // `campo` is a reference to the caller's pointer, so this fills the window's member while the
    // function returns the surrounding group, which is what goes in the layout.
    campo = new QLineEdit(QString::fromUtf8(testo), gruppo);
    campo->setObjectName(QString::fromUtf8(nome));
    campo->setFixedWidth(56);
    griglia->addWidget(campo, 1, 0);
    if (unita) {
        auto* u = new QLabel(QString::fromUtf8(unita), gruppo);
        coloraTesto(u, colore);
        griglia->addWidget(u, 1, 1);
    }
    return gruppo;
}

QString daStd(const std::string& testo)
{
    return QString::fromStdString(testo);
}

} // namespace

TDettaglioAree::TDettaglioAree(core::Modello& modello, QWidget* parent)
    : QWidget(parent, Qt::Window), modello_(modello), righe_(1)
{
    setObjectName(QStringLiteral("TDettaglioAree"));
    setWindowTitle(QStringLiteral("Aree di dettaglio"));
    resize(kDimensione);
    // Centres the window on the part of the primary screen left free by panels; without a screen
    // the position is left to the system.
    if (const QScreen* schermo = QGuiApplication::primaryScreen()) {
        QRect area(QPoint(0, 0), kDimensione);
        area.moveCenter(schermo->availableGeometry().center());
        move(area.topLeft());
    }
    DialogoApri.modo = DialogoFile::Modo::Apri;
    DialogoSalva.modo = DialogoFile::Modo::Salva;

    // The main window answers the dialogs and messages, so that tests reach them in one place.
    if (auto* menu = qobject_cast<TMenuGEN*>(parent)) {
        // The lambdas keep the parent's pointer. The parent owns this window, so it outlives them.
        sceltaFile = [menu](DialogoFile& d) { return menu->sceltaFile(d); };
        messaggio = [menu](const QString& testo, QMessageBox::Icon icona) { menu->messaggio(testo, icona); };
        occupato = [menu] { return menu->occupato(); };
        testiUscita = [menu] {
            return std::make_pair(menu->TempoDistrazione_TXT->text().toStdString(),
                                  menu->LimiteEnergiaMinima_TXT->text().toStdString());
        };
    } else {
        // Without that parent the window shows its own dialogs. `occupato` and `testiUscita` are
        // not set on this path, which is why AnalizzaZone_IMGClick tests them before calling.
        sceltaFile = [this](DialogoFile& d) { return mostraDialogoFile(this, d); };
        messaggio = [this](const QString& testo, QMessageBox::Icon icona) {
            QString righe = testo;
            righe.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            QMessageBox box(icona, windowTitle(), righe, QMessageBox::Ok, this);
            box.exec();
        };
    }

    // The work goes before the feedback it uses, so that it is waited for first at teardown.
    lavoro_ = new BackgroundTask(this);
    // Has to run before the layout below, which takes Comandi_LAY, and before the feedback, which
    // takes the stop box.
    creaComandi();

    auto* colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(0, 0, 0, 0);
    colonna->setSpacing(0);
    colonna->addWidget(Comandi_LAY);

    auto* centro = new QHBoxLayout;
    centro->setSpacing(0);
    Divisore_SPL = new QSplitter(Qt::Vertical, this);
    Divisore_SPL->setObjectName(QStringLiteral("Divisore_SPL"));
    Divisore_SPL->setHandleWidth(5);
    Divisore_SPL->setChildrenCollapsible(false);
    Disegno_SCR = new QScrollArea(Divisore_SPL);
    Disegno_SCR->setObjectName(QStringLiteral("Disegno_SCR"));
    Disegno_SCR->setContentsMargins(3, 3, 3, 3);
    Disegno_SCR->setMinimumHeight(20);
    // The drawing is given the model's list once, here. Commands that change the list afterwards
    // only ask it to repaint.
    Disegno_IMG = new DisegnoZone(modello_.ListaZone, Disegno_SCR);
    Disegno_IMG->setObjectName(QStringLiteral("Disegno_IMG"));
    Disegno_SCR->setWidget(Disegno_IMG);
    Disegno_SCR->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Tabella_Zone_TXT = new QTableWidget(Divisore_SPL);
    Tabella_Zone_TXT->setObjectName(QStringLiteral("Tabella_Zone_TXT"));
    Tabella_Zone_TXT->setMinimumHeight(20);
    Tabella_Zone_TXT->setColumnCount(static_cast<int>(core::IntestazioniZone().size()));
    QStringList intestazioni;
    for (const char* t : core::IntestazioniZone())
        intestazioni << QString::fromUtf8(t);
    Tabella_Zone_TXT->setHorizontalHeaderLabels(intestazioni);
    Tabella_Zone_TXT->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tabella_Zone_TXT->verticalHeader()->setVisible(false);
    // Both widgets are already children of the splitter; adding them in this order fixes the
    // drawing above the table.
    Divisore_SPL->addWidget(Disegno_SCR);
    Divisore_SPL->addWidget(Tabella_Zone_TXT);
    Divisore_SPL->setStretchFactor(0, 1);
    // The drawing gets what the bar, the table and the handle leave: 706 - 66 - 100 - 5 = 535
    // pixels. With the stretch factor above, later growth in height goes to the drawing.
    Divisore_SPL->setSizes({kDimensione.height() - kAltezzaComandi - kAltezzaTabella - 5, kAltezzaTabella});
    centro->addWidget(Divisore_SPL, 1);

    barra = new QProgressBar(this);
    barra->setObjectName(QStringLiteral("barra"));
    barra->setOrientation(Qt::Vertical);
    barra->setTextVisible(false);
    barra->setFixedWidth(12);
    centro->addWidget(barra);
    colonna->addLayout(centro, 1);
    // No console is given, so messages from the work are dropped by the feedback's null check; the
    // notes of an analysis are shown at its end instead.
    feedback_ = new WindowFeedback(barra, FermaFlussi_CHK, nullptr, this);

    Menu_Zone_MEN = new QMenu(this);
    Menu_Zone_MEN->setObjectName(QStringLiteral("Menu_Zone_MEN"));
    Elimina_Zona_MEN = Menu_Zone_MEN->addAction(QStringLiteral("Delete zone"));
    Elimina_Zona_MEN->setObjectName(QStringLiteral("Elimina_Zona_MEN"));
    Ridimensiona_Zona_MEN = Menu_Zone_MEN->addAction(QStringLiteral("Set dimension"));
    Ridimensiona_Zona_MEN->setObjectName(QStringLiteral("Ridimensiona_Zona_MEN"));
    connect(Elimina_Zona_MEN, &QAction::triggered, this, &TDettaglioAree::Elimina_Zona_MENClick);
    connect(Ridimensiona_Zona_MEN, &QAction::triggered, this, &TDettaglioAree::Ridimensiona_Zona_MENClick);
    connect(Disegno_IMG, &DisegnoZone::menuZona, this, &TDettaglioAree::apriMenuZona);
    connect(Disegno_IMG, &DisegnoZone::zonaModificata, this, [this] { dopoModifica(); });

    // `righe_` starts with one element, so the table opens with one row before any analysis.
    mostraRighe();
}

TDettaglioAree::~TDettaglioAree()
{
    // The running work uses the feedback, and its observer and completion hold `this`. Waiting
    // here, before members and child widgets are destroyed, keeps those pointers valid until the
    // work ends.
    lavoro_->wait();
}

// Creates the command bar and connects its buttons. The object names match the member names, so a
// widget can be found by name with findChild.
void TDettaglioAree::creaComandi()
{
    Comandi_LAY = new QWidget(this);
    Comandi_LAY->setObjectName(QStringLiteral("Comandi_LAY"));
    Comandi_LAY->setFixedHeight(kAltezzaComandi);
    Comandi_LAY->setAutoFillBackground(true);
    QPalette sfondo = Comandi_LAY->palette();
    sfondo.setColor(QPalette::Window, QColor::fromRgba(kSfondoComandi));
    Comandi_LAY->setPalette(sfondo);
    auto* riga = new QHBoxLayout(Comandi_LAY);
    riga->setContentsMargins(4, 2, 4, 2);
    riga->setSpacing(2);

    using S = QStyle;
    ImpostaAnalisiPrecedente_IMG =
        pulsante("ImpostaAnalisiPrecedente_IMG", "Previous analysis", S::SP_DialogOpenButton, Comandi_LAY);
    ImportaZone_IMG = pulsante("ImportaZone_IMG", "Import zones", S::SP_FileDialogStart, Comandi_LAY);
    SalvaZone_IMG = pulsante("SalvaZone_IMG", "Save zones", S::SP_DialogSaveButton, Comandi_LAY);
    EliminaTutteLeZone_IMG = pulsante("EliminaTutteLeZone_IMG", "Clear zones", S::SP_TrashIcon, Comandi_LAY);
    AggiungiZona_IMG = pulsante("AggiungiZona_IMG", "Add zone", S::SP_FileDialogNewFolder, Comandi_LAY);
    for (QToolButton* b : {ImpostaAnalisiPrecedente_IMG, ImportaZone_IMG, SalvaZone_IMG,
                           EliminaTutteLeZone_IMG, AggiungiZona_IMG})
        riga->addWidget(b);

    AnalizzaFlussi_CHK = new QCheckBox(QStringLiteral("Flow Sum"), Comandi_LAY);
    AnalizzaFlussi_CHK->setObjectName(QStringLiteral("AnalizzaFlussi_CHK"));
    coloraTesto(AnalizzaFlussi_CHK, kVerde);
    riga->addWidget(AnalizzaFlussi_CHK);
    riga->addWidget(casella(LatoArea_TXT, "LatoArea_TXT", "5", "Grid size", kOro, "[m]", Comandi_LAY));
    riga->addWidget(
        casella(scala_TXT, "scala_TXT", "2", "Graphic drawing scale", kArancioScuro, nullptr, Comandi_LAY));

    RettificaZone_IMG = pulsante("RettificaZone_IMG", "Fix zone", S::SP_BrowserReload, Comandi_LAY);
    AnalizzaZone_IMG = pulsante("AnalizzaZone_IMG", "Analyze zones", S::SP_MediaPlay, Comandi_LAY);
    SalvaTabella_IMG = pulsante("SalvaTabella_IMG", "Save table", S::SP_DialogSaveButton, Comandi_LAY);
    EsportaPerQuadrivio_IMG =
        pulsante("EsportaPerQuadrivio_IMG", "Export", S::SP_FileDialogDetailedView, Comandi_LAY);
    for (QToolButton* b : {RettificaZone_IMG, AnalizzaZone_IMG, SalvaTabella_IMG, EsportaPerQuadrivio_IMG})
        riga->addWidget(b);
    riga->addWidget(casella(deltaTempo_TXT, "deltaTempo_TXT", "1", "dT", kOro, "[s]", Comandi_LAY));
    FermaFlussi_CHK = new QCheckBox(QStringLiteral("Stop"), Comandi_LAY);
    FermaFlussi_CHK->setObjectName(QStringLiteral("FermaFlussi_CHK"));
    // Enabled by impostaLavoro only while an analysis runs, as there is nothing to stop otherwise.
    FermaFlussi_CHK->setEnabled(false);
    coloraTesto(FermaFlussi_CHK, kBianco);
    riga->addWidget(FermaFlussi_CHK);
    riga->addStretch(1);

    connect(ImpostaAnalisiPrecedente_IMG, &QToolButton::clicked, this,
            &TDettaglioAree::ImpostaAnalisiPrecedente_IMGClick);
    connect(ImportaZone_IMG, &QToolButton::clicked, this, &TDettaglioAree::ImportaZone_IMGClick);
    connect(SalvaZone_IMG, &QToolButton::clicked, this, &TDettaglioAree::SalvaZone_IMGClick);
    connect(EliminaTutteLeZone_IMG, &QToolButton::clicked, this,
            &TDettaglioAree::EliminaTutteLeZone_IMGClick);
    connect(AggiungiZona_IMG, &QToolButton::clicked, this, &TDettaglioAree::AggiungiZona_IMGClick);
    connect(RettificaZone_IMG, &QToolButton::clicked, this, &TDettaglioAree::RettificaZone_IMGClick);
    connect(AnalizzaZone_IMG, &QToolButton::clicked, this, &TDettaglioAree::AnalizzaZone_IMGClick);
    connect(SalvaTabella_IMG, &QToolButton::clicked, this, &TDettaglioAree::SalvaTabella_IMGClick);
    connect(EsportaPerQuadrivio_IMG, &QToolButton::clicked, this,
            &TDettaglioAree::EsportaPerQuadrivio_IMGClick);
}

// ----- settings and zones -----

void TDettaglioAree::impostaGriglia(const QString& LatoArea, const QString& scala)
{
    // Only the texts change here: they are not checked and the zones do not move until a command
    // reads the boxes.
    LatoArea_TXT->setText(LatoArea);
    scala_TXT->setText(scala);
}

QString TDettaglioAree::LatoArea() const
{
    return LatoArea_TXT->text();
}

QString TDettaglioAree::scala() const
{
    return scala_TXT->text();
}

const core::NumberFormat& TDettaglioAree::formato() const
{
    return modello_.formato;
}

const std::vector<core::Zona>& TDettaglioAree::zone() const
{
    // A reference to the model's own list, not a copy: a later add, import or delete changes what
    // the caller sees and can invalidate its iterators.
    return modello_.ListaZone;
}

bool TDettaglioAree::inCorso() const
{
    return lavoro_->isRunning();
}

// Reads the three edit boxes. A text that cannot be read is reported here and gives nullopt, so
// callers just return and must not warn a second time.
std::optional<core::GrigliaZone> TDettaglioAree::grigliaCorrente()
{
    try {
        return core::leggiGrigliaZone({LatoArea_TXT->text().toStdString(), scala_TXT->text().toStdString(),
                                       deltaTempo_TXT->text().toStdString()},
                                      modello_.formato);
    } catch (const std::exception& e) {
        avvisa(daStd(e.what()));
        return std::nullopt;
    }
}

bool TDettaglioAree::RettificaPosizioneZone()
{
    // Only the cell side and the scale move zones; the time step is checked when it is used.
    try {
        // The texts are parsed before any zone is touched, so a bad cell side or scale leaves all
        // positions as they were. The "0" stands in for the time step box, which therefore cannot
        // block snapping.
        const core::GrigliaZone g = core::leggiGrigliaZone(
            {LatoArea_TXT->text().toStdString(), scala_TXT->text().toStdString(), "0"}, modello_.formato);
        core::RettificaPosizioneZone(modello_.ListaZone, g.LatoArea, g.scala);
    } catch (const std::exception& e) {
        avvisa(daStd(e.what()) + QStringLiteral("\r\nThe zones are not snapped to the grid."));
        Disegno_IMG->update();
        return false;
    }
    Disegno_IMG->update();
    return true;
}

void TDettaglioAree::dopoModifica()
{
    RettificaPosizioneZone();
}

// Replaces one zone and snaps it, so the stored position can differ from the one passed in. An
// index outside the list changes nothing and returns false; a failed snap still returns true,
// since the zone was stored and the warning already shown.
bool TDettaglioAree::modificaZona(int indice, const core::Zona& zona)
{
    if (indice < 0 || static_cast<std::size_t>(indice) >= modello_.ListaZone.size())
        return false;
    modello_.ListaZone[static_cast<std::size_t>(indice)] = zona;
    RettificaPosizioneZone();
    return true;
}

void TDettaglioAree::avvisa(const QString& testo, QMessageBox::Icon icona)
{
    if (messaggio)
        messaggio(testo, icona);
}

// ----- commands -----

void TDettaglioAree::ImpostaAnalisiPrecedente_IMGClick()
{
    DialogoApri.imposta(kSchemaGriglia, kFiltroGriglia);
    avvisa(kMessaggioGriglia, QMessageBox::Information);
    const QString percorso = sceltaFile(DialogoApri);
    if (percorso.isEmpty())
        return;
    // The picture is loaded before anything is stored: if it cannot be read, the previous folder
    // and picture stay in use.
    const QImage immagine(percorso);
    if (immagine.isNull()) {
        avvisa(QStringLiteral("%1: the picture cannot be read.").arg(percorso));
        return;
    }
    // AnalizzaZone_IMGClick reads the grid tables from this folder: choosing /dati/Tabelle/a.png
    // stores /dati/Tabelle.
    CartellaGriglie = QFileInfo(percorso).absolutePath();
    Disegno_IMG->impostaImmagine(immagine);
    // The grid tables beside the picture were saved after a trajectory load, with the decimal comma;
    // a session that has loaded nothing yet reads them, and the zone files, in the same format. (Written
    // only when it changes: an analysis running meanwhile already uses the comma.)
    if (modello_.formato.decimalSeparator != ',')
        modello_.formato.setDecimalSeparator(',');
}

void TDettaglioAree::AggiungiZona_IMGClick()
{
    const std::optional<core::GrigliaZone> g = grigliaCorrente();
    if (!g)
        return;
    core::Zona z;
    z.nome = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString();
    // The left edge at the middle of the visible part of the picture, the top edge at its top (a
    // picture narrower than the view would otherwise get its new zones beside it, out of sight).
    const int scorrimento = Disegno_SCR->horizontalScrollBar()->value();
    // Example: scrolled by 100 in an 800 pixel view of a 600 pixel wide picture, min(800, 500)
    // gives 500 visible pixels, and the left edge lands at 100 + 250 = 350.
    const int visibile = std::min(Disegno_SCR->viewport()->width(), Disegno_IMG->width() - scorrimento);
    z.X = static_cast<float>(scorrimento + 0.5 * visibile);
    z.Y = static_cast<float>(Disegno_SCR->verticalScrollBar()->value());
    // Cell side in metres times cells times drawing scale: with the starting texts 5 and 2 the
    // square is 5 * 5 * 2 = 50 pixels a side.
    z.Width = z.Height = static_cast<float>(g->LatoArea * kCelleNuovaZona * g->scala);
    modello_.ListaZone.push_back(std::move(z));
    dopoModifica();
}

void TDettaglioAree::ImportaZone_IMGClick()
{
    DialogoApri.imposta(kSchemaZone, kFiltroZone);
    const QString percorso = sceltaFile(DialogoApri);
    if (!percorso.isEmpty()) {
        // The whole file is read before anything changes: a faulty one leaves the zones as they were.
        core::FileZone file;
        std::vector<core::Zona> nuove;
        try {
            file = core::leggiFileZone(percorsoNativo(percorso), modello_.formato);
            nuove = core::zoneDelFile(file, modello_.formato);
        } catch (const std::exception& e) {
            avvisa(daStd(e.what()) + QStringLiteral("\r\nNothing was imported: the zones shown stay."),
                   QMessageBox::Critical);
            return;
        }
        // The boxes take the file's texts before the snap below, which reads them: the imported
        // zones are thus snapped to the grid they were saved with, not to the one shown before.
        LatoArea_TXT->setText(daStd(file.testi.LatoArea));
        scala_TXT->setText(daStd(file.testi.scala));
        deltaTempo_TXT->setText(daStd(file.testi.deltaTempo));
        modello_.ListaZone = std::move(nuove);
    }
    // Also reached when the dialog was cancelled; the present zones are then snapped to the
    // present grid.
    RettificaPosizioneZone();
}

void TDettaglioAree::SalvaZone_IMGClick()
{
    const QString percorso = sceltaSalvataggio(kSchemaZone, kFiltroZone);
    // Zones are snapped before they are written, and a failed snap stops the save. The path is
    // asked for first, so cancelling the dialog moves nothing.
    if (percorso.isEmpty() || !RettificaPosizioneZone())
        return;
    // The file must read back: its time step too has to be a number.
    const std::optional<core::GrigliaZone> g = grigliaCorrente();
    if (!g)
        return;
    try {
        core::SalvaFileZone(percorsoNativo(percorso), modello_.ListaZone,
                            {LatoArea_TXT->text().toStdString(), scala_TXT->text().toStdString(),
                             deltaTempo_TXT->text().toStdString()},
                            g->scala, modello_.formato);
    } catch (const std::exception& e) {
        avvisa(daStd(e.what()), QMessageBox::Critical);
    }
}

void TDettaglioAree::EliminaTutteLeZone_IMGClick()
{
    modello_.ListaZone.clear();
    Disegno_IMG->update();
}

void TDettaglioAree::RettificaZone_IMGClick()
{
    RettificaPosizioneZone();
}

void TDettaglioAree::apriMenuZona(int indice, QPoint globale)
{
    // popup() returns at once and the actions carry no zone, so the index is kept here until
    // Delete or Set dimension is triggered.
    zonaMenu_ = indice;
    Menu_Zone_MEN->popup(globale);
}

void TDettaglioAree::Elimina_Zona_MENClick()
{
    // The zone the menu was opened on, even when another has the same name.
    if (zonaMenu_ < 0 || static_cast<std::size_t>(zonaMenu_) >= modello_.ListaZone.size())
        return;
    modello_.ListaZone.erase(modello_.ListaZone.begin() + zonaMenu_);
    // Erasing moves each later zone down one place: after deleting index 2, the old zone 3 is at
    // 2. Clearing the index keeps a repeated trigger from removing that neighbour.
    zonaMenu_ = -1;
    Disegno_IMG->update();
}

void TDettaglioAree::Ridimensiona_Zona_MENClick()
{
    if (Proprieta && zonaMenu_ >= 0)
        Proprieta->apri(zonaMenu_);
}

// ----- analysis -----

void TDettaglioAree::AnalizzaZone_IMGClick()
{
    if (lavoro_->isRunning())
        return;
    QElapsedTimer orologio;
    // Started before the checks and copied into the completion, where the copy keeps the same
    // start; the time shown covers everything from the click on.
    orologio.start();
    if (!RettificaPosizioneZone())
        return;
    const std::optional<core::GrigliaZone> g = grigliaCorrente();
    if (!g)
        return;
    // The work gets its own copies of zones, grid and file names, so it does not read the model
    // while the window may be changing it.
    core::ZoneDaAnalizzare dati;
    dati.zone = modello_.ListaZone;
    dati.griglia = *g;
    // The folder is needed only when there are zones; an empty list goes on without one.
    if (!dati.zone.empty() && CartellaGriglie.isEmpty()) {
        avvisa(QStringLiteral("Choose a grid picture first (\"Previous analysis\"): the grid tables are read "
                              "from its folder."));
        return;
    }
    dati.CartellaGriglie = percorsoNativo(CartellaGriglie);
    if (testiUscita)
        std::tie(dati.TempoDistrazione, dati.LimiteEnergiaMinima) = testiUscita();
    dati.AnalizzaFlussi = AnalizzaFlussi_CHK->isChecked();
    if (dati.AnalizzaFlussi) {
        // The dataset is read only for the flow sum, so a busy main window blocks only that case.
        // The test comes before the file list is copied, because a load in progress could be
        // changing it.
        if (occupato && occupato()) {
            avvisa(QStringLiteral("The main window is loading or analysing a dataset: analyse the zones "
                                  "when it has finished, its file list is read then."));
            return;
        }
        const core::Dataset& d = modello_.dataset;
        for (const std::string& nome : d.Lista_File)
            dati.file.push_back(std::filesystem::path(d.CartellaDelFile) / nome);
        dati.TipoFileinput = d.TipoFileinput;
    }

    // The grid follows the work: its columns when they are filled, the files counted so far.
    core::OsservatoreZone osservatore;
    osservatore.colonnePronte = [this](const std::vector<core::RigaZone>& righe) {
        QMetaObject::invokeMethod(
            this,
            [this, righe] {
                // A queued call can be delivered after the work has ended; dropping it then keeps
                // interim rows from replacing the final ones.
                if (!lavoro_->isRunning())
                    return;
                righe_ = righe;
                mostraRighe();
            },
            Qt::QueuedConnection);
    };
    osservatore.fileContato = [this](std::size_t contati) {
        QMetaObject::invokeMethod(
            this,
            [this, contati] {
                if (!lavoro_->isRunning())
                    return;
                // Rows before RigheEtichetteZone keep their text. The count goes into the cells of
                // column index 14 only, not into `righe_`, so the next mostraRighe replaces it.
                for (int r = static_cast<int>(core::RigheEtichetteZone); r < Tabella_Zone_TXT->rowCount();
                     ++r)
                    if (QTableWidgetItem* cella = Tabella_Zone_TXT->item(r, 14))
                        cella->setText(QString::number(contati));
            },
            Qt::QueuedConnection);
    };
    // Shared by the work, which fills them, and the completion, which reads them afterwards;
    // shared ownership keeps them alive once this function has returned.
    auto righe = std::make_shared<std::vector<core::RigaZone>>();
    auto note = std::make_shared<std::vector<std::string>>();
    const core::NumberFormat formato = modello_.formato;
    // Unticking the box clears the feedback's cancel flag through the toggled signal. A tick left
    // from the last run would otherwise count as a request to stop this one.
    FermaFlussi_CHK->setChecked(false);
    feedback_->reset();
    impostaLavoro(true);
    BackgroundTask::Work lavoro = [dati = std::move(dati), righe, note, formato, osservatore,
                                   feedback = feedback_] {
        *note = core::AnalizzaZone(dati, *righe, formato, *feedback, osservatore);
    };
    BackgroundTask::Completion fine = [this, righe, note, orologio](const BackgroundTask::Outcome& esito) {
        // Controls are released before the message, which may wait for an answer, and the signal
        // comes last, when the table already shows the result.
        impostaLavoro(false);
        // Work that ended without producing rows leaves the earlier rows in place.
        if (!righe->empty())
            righe_ = *righe;
        mostraRighe();
        if (esito.succeeded) {
            QString testo =
                QStringLiteral("Work time: ") + QTime(0, 0)
                                                    .addMSecs(static_cast<int>(orologio.elapsed()))
                                                    .toString(QStringLiteral("HH:mm:ss"));
            for (const std::string& n : *note)
                testo += QStringLiteral("\r\n") + daStd(n);
            avvisa(testo, QMessageBox::Information);
        } else {
            avvisa(esito.error, QMessageBox::Critical);
        }
        emit analisiZoneConclusa(esito.succeeded);
    };
    // Both branches take the same work and completion; they differ only in whether this call
    // returns before the work is done.
    if (asincrono_)
        lavoro_->start(std::move(lavoro), std::move(fine));
    else
        lavoro_->runSynchronously(std::move(lavoro), std::move(fine));
}

// Locks the commands for the length of an analysis. The search finds the bar's tool buttons by
// type, so a new one is covered without a change here; edit boxes, check boxes and menu actions
// must be listed. The stop box goes the opposite way.
void TDettaglioAree::impostaLavoro(bool inCorso)
{
    for (QToolButton* b : Comandi_LAY->findChildren<QToolButton*>())
        b->setEnabled(!inCorso);
    for (QLineEdit* e : {LatoArea_TXT, scala_TXT, deltaTempo_TXT})
        e->setEnabled(!inCorso);
    AnalizzaFlussi_CHK->setEnabled(!inCorso);
    FermaFlussi_CHK->setEnabled(inCorso);
    Disegno_IMG->setEnabled(!inCorso);
    Elimina_Zona_MEN->setEnabled(!inCorso);
    Ridimensiona_Zona_MEN->setEnabled(!inCorso);
}

void TDettaglioAree::mostraRighe()
{
    // The row count is set first, because setItem ignores cells outside the table. Each setItem
    // hands the new item to the table, which deletes the one it replaces.
    Tabella_Zone_TXT->setRowCount(static_cast<int>(righe_.size()));
    for (std::size_t r = 0; r < righe_.size(); ++r)
        for (std::size_t c = 0; c < righe_[r].size(); ++c)
            Tabella_Zone_TXT->setItem(static_cast<int>(r), static_cast<int>(c),
                                      new QTableWidgetItem(daStd(righe_[r][c])));
}

// ----- results files -----

QString TDettaglioAree::sceltaSalvataggio(const QString& schema, const QString& filtro)
{
    DialogoSalva.imposta(schema, filtro);
    return sceltaFile(DialogoSalva);
}

// Asks for a path with DialogoSalva as it stands, so imposta has to be called first or the dialog
// would offer the previous command's file type. Cancelling writes nothing; a failed write is
// reported, not thrown.
void TDettaglioAree::scriviRighe(const std::vector<std::string>& righe)
{
    // Both set the same dialog up; the caller has.
    const QString percorso = sceltaFile(DialogoSalva);
    if (percorso.isEmpty())
        return;
    try {
        core::writeLatin1Lines(percorsoNativo(percorso), righe);
    } catch (const std::exception& e) {
        avvisa(daStd(e.what()), QMessageBox::Critical);
    }
}

void TDettaglioAree::SalvaTabella_IMGClick()
{
    DialogoSalva.imposta(kSchemaTabella, kFiltroTabella);
    scriviRighe(core::righeSalvaTabellaZone(righe_));
}

void TDettaglioAree::EsportaPerQuadrivio_IMGClick()
{
    DialogoSalva.imposta(kSchemaTabella, kFiltroQuadrivio);
    // Uses the same rows and the same *.txt pattern as SalvaTabella_IMGClick; only the filter
    // caption and the function that turns rows into lines differ.
    scriviRighe(core::righeEsportaZone(righe_));
}
