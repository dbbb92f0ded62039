/*
 * Steps the main window's collision map through the instants of the loaded trajectories and puts a
 * background picture under it. The forward and back buttons, the play timer and a double click on
 * the results table all end in `mostraQuadro`, which paints a frame and keeps it in `quadro_`. The
 * current position lives as text in the time box: a step reads it, looks for the neighbouring
 * instant and writes back the time it lands on. Boxes are converted before anything is painted,
 * and a step that fails reports through `avvisa` and switches play off. `passoRiproduzione` reads
 * `quadro_` after a step to tell whether the last instant is showing.
 */
#include "app/animation/animazione.h"

#include <QAbstractProxyModel>
#include <QGridLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "app/mapview.h"
#include "app/menuge.h"

#include "core/support/error.h"
#include "render/animazione.h"
#include "render/mappecollisioni.h"

const QString TAnimazione::kCasellaIstante = QStringLiteral("Animation: time [s]");

namespace {

// The labels of the main window's boxes that a step reads.
constexpr std::string_view kCasellaScala = "Graphic drawing scale";
constexpr std::string_view kCasellaAngolo = "Angle";
constexpr std::string_view kCasellaDurata = "Maximum distraction time [s]";

QPushButton* pulsante(const char* nome, const char* testo, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromUtf8(testo), parent);
    b->setObjectName(QString::fromUtf8(nome));
    return b;
}

// The box starts at "0", so a step made before the user types a time has a number to convert and
// searches from time 0.
QLineEdit* casella(const char* nome, QWidget* parent)
{
    auto* e = new QLineEdit(QStringLiteral("0"), parent);
    e->setObjectName(QString::fromUtf8(nome));
    e->setAlignment(Qt::AlignCenter);
    return e;
}

// Changes a copy of the button's palette, so the other colour roles stay as they are. `colore` is
// 0xAARRGGBB: 0xFFFFA500 is opaque with red 255, green 165 and blue 0.
void coloraTesto(QPushButton* b, QRgb colore)
{
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, QColor::fromRgba(colore));
    b->setPalette(p);
}

std::string testo(const QLineEdit* e)
{
    return e->text().toStdString();
}

/// The file patterns of every picture format Qt reads besides JPEG and PNG, ";"-separated.
QString altriFormati()
{
    QStringList schemi;
    // The list depends on the image plugins Qt finds at run time. If only "bmp" and "gif" were
    // left, the result would be "*.bmp;*.gif".
    for (const QByteArray& f : QImageReader::supportedImageFormats()) {
        const QString s = QString::fromLatin1(f).toLower();
        if (s != QStringLiteral("jpg") && s != QStringLiteral("png"))
            schemi << QStringLiteral("*.") + s;
    }
    return schemi.join(QLatin1Char(';'));
}

} // namespace

// Both arguments are kept as references, so the model must outlive this window. The main window's
// table must already exist, because its double click is connected here.
TAnimazione::TAnimazione(TMenuGEN& principale, core::Modello& modello)
    : QWidget(&principale, Qt::Tool | Qt::WindowStaysOnTopHint), principale_(principale), modello_(modello)
{
    setObjectName(QStringLiteral("TAnimazione"));
    setWindowTitle(QStringLiteral("Animation"));

    indietro_BNT = pulsante("indietro_BNT", "back", this);
    coloraTesto(indietro_BNT, 0xFFFFA500);
    istante_TXT = casella("istante_TXT", this);
    avanti_BTN = pulsante("avanti_BTN", "forward", this);
    coloraTesto(avanti_BTN, 0xFF008000);
    Riproduci_BTN = pulsante("Riproduci_BTN", "play", this);
    Riproduci_BTN->setCheckable(true);
    CaricaSfondo_IMG = pulsante("CaricaSfondo_IMG", "Load background", this);
    sinistra_BTN = pulsante("sinistra_BTN", "left", this);
    destra_BTN = pulsante("destra_BTN", "right", this);
    su_BTN = pulsante("su_BTN", "up", this);
    giu_TXT = pulsante("giu_TXT", "down", this);
    x_TXT = casella("x_TXT", this);
    y_TXT = casella("y_TXT", this);
    // They show where the background is; nothing reads them back.
    x_TXT->setReadOnly(true);
    y_TXT->setReadOnly(true);

    auto* griglia = new QGridLayout(this);
    griglia->setContentsMargins(4, 4, 4, 4);
    griglia->setSpacing(2);
    griglia->addWidget(indietro_BNT, 0, 0);
    griglia->addWidget(istante_TXT, 0, 1);
    griglia->addWidget(avanti_BTN, 0, 2);
    griglia->addWidget(Riproduci_BTN, 1, 0, 1, 3);
    griglia->addWidget(CaricaSfondo_IMG, 2, 0, 1, 3);
    griglia->addWidget(su_BTN, 3, 1);
    griglia->addWidget(sinistra_BTN, 4, 0);
    griglia->addWidget(giu_TXT, 4, 1);
    griglia->addWidget(destra_BTN, 4, 2);
    griglia->addWidget(x_TXT, 5, 0);
    griglia->addWidget(y_TXT, 5, 2);
    resize(QSize(175, 156).expandedTo(sizeHint()));

    riproduzione_ = new QTimer(this);
    riproduzione_->setInterval(kIntervalloRiproduzioneMs);
    connect(riproduzione_, &QTimer::timeout, this, &TAnimazione::passoRiproduzione);
    // `toggled` also fires on `setChecked`, which `clicked` does not, so the timer follows the
    // button when `fermaRiproduzione` releases it.
    connect(Riproduci_BTN, &QPushButton::toggled, this, [this](bool acceso) {
        if (acceso)
            riproduzione_->start();
        else
            riproduzione_->stop();
    });

    connect(avanti_BTN, &QPushButton::clicked, this, &TAnimazione::avanti_BTNClick);
    connect(indietro_BNT, &QPushButton::clicked, this, &TAnimazione::indietro_BNTClick);
    connect(CaricaSfondo_IMG, &QPushButton::clicked, this, &TAnimazione::CaricaSfondo_IMGClick);
    connect(sinistra_BTN, &QPushButton::clicked, this, &TAnimazione::sinistra_BTNClick);
    connect(destra_BTN, &QPushButton::clicked, this, &TAnimazione::destra_BTNClick);
    connect(su_BTN, &QPushButton::clicked, this, &TAnimazione::su_BTNClick);
    connect(giu_TXT, &QPushButton::clicked, this, &TAnimazione::giu_TXTClick);
    connect(principale_.Tabella_TXT, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& indice) {
                // The view may show the rows sorted: the table's own row is the source's.
                QModelIndex sorgente = indice;
                if (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(indice.model()))
                    sorgente = proxy->mapToSource(indice);
                if (sorgente.isValid())
                    mostraRiga(sorgente.row());
            });
}

bool TAnimazione::inRiproduzione() const
{
    return riproduzione_->isActive();
}

void TAnimazione::avanti_BTNClick()
{
    passo(true);
}

void TAnimazione::indietro_BNTClick()
{
    passo(false);
}

// Both refusals switch play off before the message; a timer left running would bring the same
// refusal again at its next timeout, 200 ms later.
bool TAnimazione::pronto()
{
    // A load or an analysis may be writing the table on its own thread.
    if (principale_.occupato()) {
        fermaRiproduzione();
        avvisa(QStringLiteral("A load or an analysis is running: the animation waits until it ends."));
        return false;
    }
    if (const std::string motivo = core::motivoSenzaAnimazione(modello_.dataset.traiettorie);
        !motivo.empty()) {
        fermaRiproduzione();
        avvisa(QString::fromStdString(motivo));
        return false;
    }
    return true;
}

// A back step converts the scale alone, since its frame uses neither angle nor distraction time.
// Text that does not convert in those two boxes therefore stops forward steps only.
core::ImpostazioniAnimazione TAnimazione::impostazioni(bool avanti) const
{
    const core::NumberFormat& f = modello_.formato;
    core::ImpostazioniAnimazione imp;
    imp.scala = core::numeroDellaCasella(f, testo(principale_.scala_TXT), kCasellaScala);
    if (avanti) {
        imp.angolo = core::numeroDellaCasella(f, testo(principale_.Angolo_TXT), kCasellaAngolo);
        imp.durata = core::numeroDellaCasella(f, testo(principale_.TempoDistrazione_TXT), kCasellaDurata);
    }
    return imp;
}

TAnimazione::Esito TAnimazione::passo(bool avanti)
{
    if (!pronto())
        return Esito::Fallito;
    const core::Traiettorie& tr = modello_.dataset.traiettorie;
    double v = 0.0;
    core::ImpostazioniAnimazione imp;
    try {
        // Every box is converted before anything is painted: a step that cannot go leaves the map
        // as it was.
        v = core::numeroDellaCasella(modello_.formato, testo(istante_TXT), kCasellaIstante.toStdString());
        imp = impostazioni(avanti);
    } catch (const core::Error& e) {
        fermaRiproduzione();
        avvisa(QString::fromStdString(e.message()));
        return Esito::Fallito;
    }
    const core::Approdo approdo = avanti ? core::approdoAvanti(tr, v) : core::approdoIndietro(tr, v);
    // With no instant to land on, the box keeps its text, yet the frame is still painted below and
    // the step returns `NonTrovato`, which ends play without a message.
    if (approdo.trovato)
        istante_TXT->setText(QString::fromStdString(
            modello_.formato.general(core::tempoIstante(tr, static_cast<std::size_t>(approdo.istante)))));
    mostraQuadro(avanti ? core::quadroAvanti(tr, modello_.rete.Ostacoli, approdo.istante, imp)
                        : core::quadroIndietro(approdo.istante),
                 imp.scala);
    return approdo.trovato ? Esito::Approdato : Esito::NonTrovato;
}

// `quadro` is moved into `quadro_` only after `disegna` has used it; moved earlier, the painter
// would get an emptied frame. The shown size is the working area times the scale, unrounded: a
// width of 300.5 at scale 1.5 gives 450.75.
void TAnimazione::mostraQuadro(core::QuadroAnimazione quadro, double scala)
{
    const core::Dataset& d = modello_.dataset;
    const QImage immagine =
        pittore_.disegna(d.traiettorie, modello_.rete, quadro, render::dimensioneMappe(d, scala), scala);
    principale_.Disegno_IMG->impostaDimensione(QSizeF(d.AreaLavoroX * scala, d.AreaLavoroY * scala));
    principale_.Disegno_IMG->impostaImmagine(immagine);
    quadro_ = std::move(quadro);
}

// Stops on the step that shows the last instant: with 50 instants, landing on index 49 gives 49 +
// 1 >= 50. The outcome is tested first, so `quadro_` is read only after a step that landed and has
// just stored its frame.
void TAnimazione::passoRiproduzione()
{
    if (passo(true) != Esito::Approdato ||
        static_cast<std::size_t>(quadro_.istante) + 1 >= modello_.dataset.traiettorie.size())
        fermaRiproduzione();
}

// `setChecked` emits `toggled` only if the button was down, so the timer is also stopped directly.
// With play already off, this changes nothing.
void TAnimazione::fermaRiproduzione()
{
    riproduzione_->stop();
    Riproduci_BTN->setChecked(false);
}

// Play stops first, or the next timeout would step away from the replayed collision. A row outside
// the table returns without a message.
void TAnimazione::mostraRiga(int riga)
{
    fermaRiproduzione();
    const auto& tabella = modello_.risultati.tabella;
    if (riga < 0 || static_cast<std::size_t>(riga) >= tabella.size() || !pronto())
        return;
    const core::Traiettorie& tr = modello_.dataset.traiettorie;
    core::ReplayDellaRiga replay;
    core::ImpostazioniAnimazione imp;
    // Both calls finish before the time box and the map are touched, so an error leaves the last
    // frame in place.
    try {
        replay = core::replayDellaRiga(tr, modello_.formato, tabella[static_cast<std::size_t>(riga)]);
        imp = impostazioni(true);
    } catch (const core::Error& e) {
        avvisa(QString::fromStdString(e.message()));
        return;
    }
    istante_TXT->setText(QString::fromStdString(
        modello_.formato.general(core::tempoIstante(tr, static_cast<std::size_t>(replay.istante)))));
    mostraQuadro(core::quadroAvanti(tr, modello_.rete.Ostacoli, replay.istante, imp, &replay.esaminata),
                 imp.scala);
    show();
    raise();
}

// The map layer is touched only at the end: an empty path, a scale that does not convert or an
// unreadable picture leaves the old background where it was. The picture takes the size of the
// working area, whatever its own: 300 by 200 at scale 2 shows as 600 by 400.
void TAnimazione::CaricaSfondo_IMGClick()
{
    DialogoFile& dialogo = principale_.DialogoApriImmagine;
    dialogo.imposta(QStringLiteral("*.jpg;*.png"),
                    QStringLiteral("immagine|*.jpg;*.png|tutte le immagini|") + altriFormati());
    const QString percorso = principale_.sceltaFile(dialogo);
    if (percorso.isEmpty())
        return;
    double scala = 0.0;
    try {
        scala = core::numeroDellaCasella(modello_.formato, testo(principale_.scala_TXT), kCasellaScala);
    } catch (const core::Error& e) {
        avvisa(QString::fromStdString(e.message()));
        return;
    }
    QImageReader lettore(percorso);
    const QImage sfondo = lettore.read();
    if (sfondo.isNull()) {
        avvisa(QStringLiteral("The picture \"%1\" cannot be read (%2). The background stays as it was.")
                   .arg(percorso, lettore.errorString()));
        return;
    }
    MapView* mappa = principale_.Mappa_IMG;
    mappa->impostaImmagine(sfondo);
    mappa->impostaDimensione(
        QSizeF(modello_.dataset.AreaLavoroX * scala, modello_.dataset.AreaLavoroY * scala));
    // The boxes are reset together with the position, because `sposta` rewrites only the box of
    // the axis that moves.
    mappa->impostaPosizione(QPointF(0, 0));
    x_TXT->setText(QStringLiteral("0"));
    y_TXT->setText(QStringLiteral("0"));
}

// Starts from the layer's own position, not from the boxes, so their number format cannot affect
// the movement. "left" from (0, 0) gives (-1, 0): the x box shows -1 and the y box is not
// rewritten.
void TAnimazione::sposta(double dx, double dy)
{
    MapView* mappa = principale_.Mappa_IMG;
    const QPointF p = mappa->posizione() + QPointF(dx, dy);
    mappa->impostaPosizione(p);
    if (dx != 0.0)
        x_TXT->setText(QString::fromStdString(modello_.formato.general(p.x())));
    if (dy != 0.0)
        y_TXT->setText(QString::fromStdString(modello_.formato.general(p.y())));
}

void TAnimazione::sinistra_BTNClick()
{
    sposta(-1.0, 0.0);
}

void TAnimazione::destra_BTNClick()
{
    sposta(1.0, 0.0);
}

void TAnimazione::su_BTNClick()
{
    sposta(0.0, -1.0);
}

void TAnimazione::giu_TXTClick()
{
    sposta(0.0, 1.0);
}

void TAnimazione::avvisa(const QString& testo)
{
    principale_.messaggio(testo, QMessageBox::Warning);
}
