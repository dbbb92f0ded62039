/*
 * Builds one dangerous-area window from its member's definition, shows the pictures it is handed
 * and saves them or the matching tables. `impostaImmagini` must come first: it keeps the pictures
 * and sets `disegnata_`, without which saving is refused. Both save methods go through `prepara`,
 * which checks that no work is running and that results exist, then fixes the folder and the two
 * texts for the file names. Pictures are written from the window's own set, tables from the model.
 * Exceptions thrown while checking the texts or writing are shown by `avvisa` and turned into
 * false.
 */
#include "app/areas/finestraaree.h"

#include <exception>
#include <tuple>

#include <QAction>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>

#include "app/mapview.h"

#include "core/analysis/esecuzioni.h"
#include "core/model/modello.h"
#include "core/support/error.h"

namespace {

const QString kMessaggioNessunaAnalisi =
    QStringLiteral("There are no dangerous areas to save yet: tick \"Analyze dangerous areas\" and run an "
                   "analysis first.");
const QString kMessaggioOccupato =
    QStringLiteral("An analysis or a load is running: save when it has ended.");

/// Design size of a map before the first analysis, and the legend's place and size.
constexpr QSizeF kMappaIniziale(100, 100);
constexpr QPointF kPosizioneLegenda(10, 30);
constexpr QSizeF kLegendaIniziale(280, 230);

/// What a pane's scroll area scrolls: the map, with the legend over it; at least as large as the
/// map so that the scroll bars reach all of it.
class TelaPannello : public QWidget {
public:
    explicit TelaPannello(QWidget* parent = nullptr) : QWidget(parent) {}
    // The map already has a size when it is handed over, so the minimum is set once here and then
    // again at each `ridimensionata`. With the canvas as context, Qt drops the connection when the
    // canvas is destroyed.
    void segui(MapView* mappa)
    {
        QObject::connect(mappa, &MapView::ridimensionata, this,
                         [this, mappa] { setMinimumSize(mappa->size()); });
        setMinimumSize(mappa->size());
    }
};

} // namespace

FinestraAree::FinestraAree(core::MembroAree membro, core::Modello& modello, QWidget* parent)
    : QWidget(parent, Qt::Window), membro_(membro), modello_(modello)
{
    const core::DefinizioneMembroAree& d = core::definizione(membro);
    setObjectName(QString::fromUtf8(d.classe));
    setWindowTitle(QString::fromUtf8(d.titolo));
    const QSize dimensione(d.larghezza, d.altezza);
    resize(dimensione);
    // Centres the window on the part of the screen that task bars leave free; with no primary
    // screen it is not moved.
    if (const QScreen* schermo = QGuiApplication::primaryScreen()) {
        QRect area(QPoint(0, 0), dimensione);
        area.moveCenter(schermo->availableGeometry().center());
        move(area.topLeft());
    }

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Salva_Immagini = PopupMenu1->addAction(QStringLiteral("Salva immagini"));
    Salva_Immagini->setObjectName(QStringLiteral("Salva_Immagini"));
    Salva_Matrici = PopupMenu1->addAction(QStringLiteral("Salva tabelle"));
    Salva_Matrici->setObjectName(QStringLiteral("Salva_Matrici"));
    connect(Salva_Immagini, &QAction::triggered, this, &FinestraAree::Salva_ImmaginiClick);
    connect(Salva_Matrici, &QAction::triggered, this, &FinestraAree::Salva_MatriciClick);

    GridPanelLayout_Mappe = new QGridLayout(this);
    GridPanelLayout_Mappe->setObjectName(QStringLiteral("GridPanelLayout_Mappe"));
    GridPanelLayout_Mappe->setContentsMargins(0, 0, 0, 0);
    GridPanelLayout_Mappe->setSpacing(0);
    // Vehicle-vehicle top left, vehicle-obstacle top right, total below left; a third row of
    // automatic height stays empty.
    const std::array<QPoint, 3> celle{QPoint(0, 0), QPoint(1, 0), QPoint(0, 1)};
    // The pane's value is its index into `celle` and into the three arrays of controls, so the
    // values must stay within 0 to 2.
    for (const core::PannelloAree p : core::PannelliAree) {
        const auto n = static_cast<std::size_t>(p);
        QString parola = QString::fromUtf8(core::parolaPannello(p)).trimmed().remove(u'-');
        // Created without a parent: `setWidget` below gives the canvas, with the map and the
        // legend in it, to the scroll area.
        auto* tela = new TelaPannello;
        auto* mappa = new MapView(tela);
        mappa->setObjectName(QString::fromUtf8(d.prefissoMappa) + u'_' + parola + QStringLiteral("_IMG"));
        mappa->impostaDimensione(kMappaIniziale);
        auto* legenda = new MapView(tela);
        legenda->setObjectName(QString::fromUtf8(d.prefissoLegenda) + u'_' + parola + QStringLiteral("_IMG"));
        legenda->impostaDimensione(kLegendaIniziale);
        legenda->impostaPosizione(kPosizioneLegenda);
        legenda->impostaTrascinabile(true);
        legenda->raise();
        tela->segui(mappa);
        for (MapView* immagine : {mappa, legenda}) {
            immagine->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(
                immagine, &QWidget::customContextMenuRequested, this,
                [this, immagine](const QPoint& punto) { PopupMenu1->popup(immagine->mapToGlobal(punto)); });
        }
        auto* scorrimento = new QScrollArea(this);
        scorrimento->setObjectName(QString::fromUtf8(d.prefissoMappa) + u'_' + parola +
                                   QStringLiteral("_SCR"));
        // Lets the canvas fill a pane larger than the map; when the map is larger, the minimum
        // size kept by `segui` brings the scroll bars.
        scorrimento->setWidgetResizable(true);
        scorrimento->setWidget(tela);
        scorrimento->setBackgroundRole(QPalette::Base);
        // `celle` holds the column in x and the row in y, while the grid takes the row first: the
        // total, (0, 1), goes to row 1, column 0.
        GridPanelLayout_Mappe->addWidget(scorrimento, celle[n].y(), celle[n].x());
        pannelli[n] = scorrimento;
        mappe[n] = mappa;
        legende[n] = legenda;
    }
    GridPanelLayout_Mappe->setColumnStretch(0, 1);
    GridPanelLayout_Mappe->setColumnStretch(1, 1);
    GridPanelLayout_Mappe->setRowStretch(0, 1);
    GridPanelLayout_Mappe->setRowStretch(1, 1);
    GridPanelLayout_Mappe->setRowStretch(2, 0);
}

void FinestraAree::impostaImmagini(const render::ImmaginiAree& immagini, QSizeF dimensioneMappe, double scala)
{
    immagini_ = immagini;
    disegnata_ = true;
    // The legends are laid out in units of half the drawing scale.
    const double a = scala / 2.0;
    // At scale 2 `a` is 1 and a legend measures 260 by 230; at scale 1 it measures 130 by 115.
    for (std::size_t n = 0; n < 3; ++n) {
        mappe[n]->impostaDimensione(dimensioneMappe);
        mappe[n]->impostaImmagine(immagini.mappe[n]);
        legende[n]->impostaDimensione(QSizeF(260.0 * a, 230.0 * a));
        legende[n]->impostaImmagine(immagini.legende[n]);
    }
}

// The hook gets the text unchanged; the fallback box turns CR LF into LF, and its `exec` returns
// only once the user has closed it.
void FinestraAree::avvisa(const QString& testo, QMessageBox::Icon icona)
{
    if (messaggio)
        messaggio(testo, icona);
    else
        QMessageBox(icona, QStringLiteral("Sonnambulo"),
                    QString(testo).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), QMessageBox::Ok,
                    this)
            .exec();
}

// The busy check comes first because the steps after it read the model, which a load or an
// analysis may be changing. `T` and `M` may already be filled when the text check fails, so
// callers use them only after true.
bool FinestraAree::prepara(const QString& SottoCartella, std::filesystem::path& cartella, std::string& T,
                           std::string& M)
{
    if (occupato && occupato()) {
        avvisa(kMessaggioOccupato, QMessageBox::Warning);
        return false;
    }
    // Both conditions count: the window must have been given pictures and the model must hold area
    // results at this moment.
    if (!disegnata_ || !modello_.risultati.aree.presenti()) {
        avvisa(kMessaggioNessunaAnalisi, QMessageBox::Warning);
        return false;
    }
    if (testiUscita) {
        std::tie(T, M) = testiUscita();
    } else {
        T = modello_.impostazioni.TempoDistrazione;
        M = modello_.impostazioni.LimiteEnergiaMinima;
    }
    // A scratch settings object carries just the two texts to `suffissoUscita`. Its result is
    // dropped: the call is made for the exception it throws.
    core::Impostazioni testi;
    testi.TempoDistrazione = T;
    testi.LimiteEnergiaMinima = M;
    try {
        core::suffissoUscita(testi); // texts that would lead a file name out of its folder
    } catch (const std::exception& e) {
        avvisa(QString::fromStdString(e.what()), QMessageBox::Critical);
        return false;
    }
    cartella = core::cartellaAree(modello_.dataset.CartellaDelFile, SottoCartella.toStdString());
    return true;
}

bool FinestraAree::SalvaImmagini(const QString& SottoCartella)
{
    std::filesystem::path cartella;
    std::string T, M;
    if (!prepara(SottoCartella, cartella, T, M))
        return false;
    try {
        render::salvaImmaginiAree(immagini_, membro_, cartella, T, M);
    } catch (const std::exception& e) {
        avvisa(QString::fromStdString(e.what()), QMessageBox::Critical);
        return false;
    }
    return true;
}

bool FinestraAree::SalvaMatrici(const QString& SottoCartella)
{
    std::filesystem::path cartella;
    std::string T, M;
    if (!prepara(SottoCartella, cartella, T, M))
        return false;
    try {
        core::SalvaMatrici(modello_, membro_, cartella, T, M);
    } catch (const std::exception& e) {
        avvisa(QString::fromStdString(e.what()), QMessageBox::Critical);
        return false;
    }
    return true;
}
