/*
 * Loads a table of values and occurrences, charts it, sorts the occurrences into threshold classes
 * and draws these as a pyramid. `apri` fills `dati_`, which both the chart and the analysis read.
 * `Analisi_BTNClick` takes the thresholds from the grid, writes counts and percentages beside them
 * and passes the unrounded percentages to `DisegnaPiramide`, whose picture is also the one saved.
 * Numbers become text and back through the model's shared `formato`, and dialogs and messages go
 * through the replaceable hooks `sceltaFile` and `messaggio`.
 */
#include "app/frequency/finestrafrequenze.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include "app/percorsi.h"

#include "core/support/error.h"
#include "core/text/textfile.h"
#include "render/mappecollisioni.h"
#include "render/piramide.h"

namespace {

const QSize kDimensioneClient(900, 560);
constexpr int kAltezzaComandi = 31;
constexpr int kLarghezzaColonnaDestra = 400;
constexpr int kAltezzaSoglie = 211;
constexpr int kAltezzaGriglia = 181;
constexpr int kRigheIniziali = 6;
// Of the three grid columns the threshold is the input; the analysis overwrites the other two.
constexpr int kColonnaConteggio = 0, kColonnaPercentuale = 1, kColonnaSoglia = 2;
constexpr int kLatoMarcatore = 6;

const QString kSchemaTabella = QStringLiteral("*.txt");
const QString kFiltroFrequenze = QStringLiteral("Tabella delle frequenze|*.txt");
const QString kSchemaPng = QStringLiteral("*.png");
const QString kFiltroPng = QStringLiteral("Immagine PNG|*.png");
const QString kFiltroTabella = QStringLiteral("Tabella|*.txt");

const QString kMessaggioNessunaRiga = QStringLiteral("The thresholds table has no row: add at least one.");
const QString kMessaggioTotaleNullo =
    QStringLiteral("The loaded occurrences add up to 0: there are no percentages to compute.");

QPushButton* pulsante(const char* nome, const char* testo, QWidget* parent)
{
    auto* p = new QPushButton(QString::fromUtf8(testo), parent);
    p->setObjectName(QString::fromUtf8(nome));
    p->setAutoDefault(false);
    return p;
}

QString daStd(const std::string& testo)
{
    return QString::fromStdString(testo);
}

} // namespace

// ----- the pyramid's control -----

ImmaginePiramide::ImmaginePiramide(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(false);
}

void ImmaginePiramide::impostaImmagine(const QImage& immagine)
{
    // `update` only schedules the painting, so the picture is kept for `paintEvent` to draw, then
    // and at each later repaint.
    immagine_ = immagine;
    update();
}

void ImmaginePiramide::paintEvent(QPaintEvent*)
{
    if (immagine_.isNull())
        return;
    QPainter p(this);
    // Drawn from the top left corner without scaling: a control resized later shows the same
    // picture until an analysis draws one at the new size.
    p.drawImage(QPointF(0, 0), immagine_);
}

// ----- the window -----

TFrequenze::TFrequenze(core::Modello& modello, QWidget* parent)
    : QWidget(parent, Qt::Window), DialogoSalva(&dialogoSalvaProprio_), modello_(modello)
{
    setObjectName(QStringLiteral("TFrequenze"));
    setWindowTitle(QStringLiteral("Frequenze"));
    resize(kDimensioneClient);
    if (const QScreen* schermo = QGuiApplication::primaryScreen()) {
        QRect area(QPoint(0, 0), kDimensioneClient);
        area.moveCenter(schermo->availableGeometry().center());
        move(area.topLeft());
    }
    // Default hooks, which a caller may replace after construction. The window's own code opens
    // file dialogs and messages through these two alone, so replacing them is enough to run it
    // without a modal window.
    sceltaFile = [this](DialogoFile& dialogo) { return mostraDialogoFile(this, dialogo); };
    messaggio = [this](const QString& testo, QMessageBox::Icon icona) {
        QString righe = testo;
        // The texts may hold CR LF breaks, and the message box is given plain LF.
        righe.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QMessageBox box(icona, windowTitle(), righe, QMessageBox::Ok, this);
        box.exec();
    };
    DialogoApri.imposta(kSchemaTabella, kFiltroFrequenze);
    dialogoSalvaProprio_.modo = DialogoFile::Modo::Salva;

    auto* colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(0, 0, 0, 0);
    colonna->setSpacing(0);
    // Creates `Comandi_LAY`, so it must come before the line that adds that widget to the layout.
    creaComandi();
    colonna->addWidget(Comandi_LAY);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(6);
    Splitter1->setChildrenCollapsible(false);
    Piramide_IMG = new ImmaginePiramide(Splitter1);
    Piramide_IMG->setObjectName(QStringLiteral("Piramide_IMG"));
    Piramide_IMG->setMinimumWidth(20);
    // Needs `Splitter1`, the parent of the panel it builds, and leaves that panel in `Grafico_LAY`
    // for the splitter below.
    creaColonnaDestra();
    Splitter1->addWidget(Piramide_IMG);
    Splitter1->addWidget(Grafico_LAY);
    // Extra width goes to the pyramid, while the right column keeps its own. At the start the
    // pyramid gets 900 - 400 - 6 = 494 pixels, the 6 being the splitter's handle.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setSizes({kDimensioneClient.width() - kLarghezzaColonnaDestra - 6, kLarghezzaColonnaDestra});
    colonna->addWidget(Splitter1, 1);

    MenuGraficiTabella = new QMenu(this);
    MenuGraficiTabella->setObjectName(QStringLiteral("MenuGraficiTabella"));
    Salva_Grafici_MEM = MenuGraficiTabella->addAction(QStringLiteral("Salva Grafici"));
    Salva_Grafici_MEM->setObjectName(QStringLiteral("Salva_Grafici_MEM"));
    Salva_Tabella_MEM = MenuGraficiTabella->addAction(QStringLiteral("Salva Tabella"));
    Salva_Tabella_MEM->setObjectName(QStringLiteral("Salva_Tabella_MEM"));
    Salva_Tutto_MEM = MenuGraficiTabella->addAction(QStringLiteral("Salva Tutto"));
    Salva_Tutto_MEM->setObjectName(QStringLiteral("Salva_Tutto_MEM"));
    connect(Salva_Grafici_MEM, &QAction::triggered, this, &TFrequenze::Salva_Grafici_MEMClick);
    connect(Salva_Tabella_MEM, &QAction::triggered, this, &TFrequenze::Salva_Tabella_MEMClick);
    connect(Salva_Tutto_MEM, &QAction::triggered, this, &TFrequenze::Salva_Tutto_MEMClick);
    // The three widgets share one menu and must all exist by now. The request carries a local
    // point, while `popup` wants screen coordinates, hence the mapping.
    for (QWidget* w : std::initializer_list<QWidget*>{Piramide_IMG, Soglie_TAB, Grafico}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& punto) { MenuGraficiTabella->popup(w->mapToGlobal(punto)); });
    }
}

// Places the controls at fixed positions, without a layout: a wider control means moving those to
// its right by hand. The open button, for example, starts at 5 and is 150 wide, so it ends at 155,
// and the next label starts at 158.
void TFrequenze::creaComandi()
{
    Comandi_LAY = new QWidget(this);
    Comandi_LAY->setObjectName(QStringLiteral("Comandi_LAY"));
    Comandi_LAY->setFixedHeight(kAltezzaComandi);
    auto colloca = [](QWidget* w, int x, int larghezza) { w->setGeometry(x, 5, larghezza, 22); };

    Apri_BTN = pulsante("Apri_BTN", "Open frequencies dataset", Comandi_LAY);
    colloca(Apri_BTN, 5, 150);
    auto etichetta = [&](const char* testo, int x) {
        auto* l = new QLabel(QString::fromUtf8(testo), Comandi_LAY);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        colloca(l, x, 28);
    };
    // The box starts at "0", a text that converts to a number, so `SoglieUniformi_BTNClick` can
    // read the maximum before a file has been opened.
    auto casella = [&](const char* nome, const QColor& colore, int x) {
        auto* e = new QLineEdit(QStringLiteral("0"), Comandi_LAY);
        e->setObjectName(QString::fromUtf8(nome));
        QPalette tavolozza = e->palette();
        tavolozza.setColor(QPalette::Text, colore);
        e->setPalette(tavolozza);
        colloca(e, x, 60);
        return e;
    };
    etichetta("Max", 158);
    Max_TXT = casella("Max_TXT", QColor(0x00, 0x80, 0x00), 190);
    etichetta("Min", 253);
    Min_TXT = casella("Min_TXT", QColor(0xFF, 0x8C, 0x00), 285);
    Analisi_BTN = pulsante("Analisi_BTN", "Analyze", Comandi_LAY);
    colloca(Analisi_BTN, 350, 76);
    SoglieUniformi_BTN = pulsante("SoglieUniformi_BTN", "Uniform thresholds", Comandi_LAY);
    colloca(SoglieUniformi_BTN, 430, 120);
    SoglieBase_BNT = pulsante("SoglieBase_BNT", "Default thresholds", Comandi_LAY);
    colloca(SoglieBase_BNT, 555, 120);

    connect(Apri_BTN, &QPushButton::clicked, this, &TFrequenze::Apri_BTNClick);
    connect(Analisi_BTN, &QPushButton::clicked, this, &TFrequenze::Analisi_BTNClick);
    connect(SoglieUniformi_BTN, &QPushButton::clicked, this, &TFrequenze::SoglieUniformi_BTNClick);
    connect(SoglieBase_BNT, &QPushButton::clicked, this, &TFrequenze::SoglieBase_BNTClick);
}

// Builds the thresholds table above the chart. The order matters toward the end: the series and
// both axes must be in place before the closing call to `DisegnaGraficoFrequenze`, which uses them
// all.
void TFrequenze::creaColonnaDestra()
{
    Grafico_LAY = new QWidget(Splitter1);
    Grafico_LAY->setObjectName(QStringLiteral("Grafico_LAY"));
    auto* colonna = new QVBoxLayout(Grafico_LAY);
    colonna->setContentsMargins(0, 0, 0, 0);
    colonna->setSpacing(0);

    Soglie_LAY = new QWidget(Grafico_LAY);
    Soglie_LAY->setObjectName(QStringLiteral("Soglie_LAY"));
    // Of these 211 pixels the grid takes 181, the spacing 4 and the bottom margin 4, which leaves
    // 22 for the row of buttons. A change to one height has to be balanced in the other.
    Soglie_LAY->setFixedHeight(kAltezzaSoglie);
    auto* soglie = new QVBoxLayout(Soglie_LAY);
    soglie->setContentsMargins(0, 0, 0, 4);
    soglie->setSpacing(4);
    Soglie_TAB = new QTableWidget(kRigheIniziali, 3, Soglie_LAY);
    Soglie_TAB->setObjectName(QStringLiteral("Soglie_TAB"));
    Soglie_TAB->setFixedHeight(kAltezzaGriglia);
    Soglie_TAB->setHorizontalHeaderLabels(
        {QStringLiteral("Frequenza"), QStringLiteral("% Frequenza"), QStringLiteral("Soglia")});
    Soglie_TAB->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Soglie_TAB->verticalHeader()->hide();
    Soglie_TAB->verticalHeader()->setDefaultSectionSize(Soglie_TAB->fontMetrics().height() + 6);
    Soglie_TAB->setSelectionMode(QAbstractItemView::SingleSelection);
    // The cells start with empty items. Rows may still lack some later, which is why
    // `impostaCella` and `testoCella` check for null.
    for (int r = 0; r < kRigheIniziali; ++r)
        for (int c = 0; c < 3; ++c)
            Soglie_TAB->setItem(r, c, new QTableWidgetItem);
    soglie->addWidget(Soglie_TAB);

    auto* pulsanti = new QHBoxLayout;
    pulsanti->setContentsMargins(4, 0, 4, 0);
    Aggiungi_BTN = pulsante("Aggiungi_BTN", "Add row", Soglie_LAY);
    Pulisci_BTN = pulsante("Pulisci_BTN", "Clean table", Soglie_LAY);
    Copia_BTN = pulsante("Copia_BTN", "Copy table", Soglie_LAY);
    EliminaRiga_BTN = pulsante("EliminaRiga_BTN", "Delete row", Soglie_LAY);
    for (QPushButton* p : {Aggiungi_BTN, Pulisci_BTN, Copia_BTN, EliminaRiga_BTN})
        pulsanti->addWidget(p);
    soglie->addLayout(pulsanti);
    colonna->addWidget(Soglie_LAY);
    connect(Aggiungi_BTN, &QPushButton::clicked, this, &TFrequenze::Aggiungi_BTNClick);
    connect(Pulisci_BTN, &QPushButton::clicked, this, &TFrequenze::Pulisci_BTNClick);
    connect(Copia_BTN, &QPushButton::clicked, this, &TFrequenze::Copia_BTNClick);
    connect(EliminaRiga_BTN, &QPushButton::clicked, this, &TFrequenze::EliminaRiga_BTNClick);

    grafico_ = new QChart;
    grafico_->setTitle(QStringLiteral("Frequency"));
    grafico_->legend()->hide();
    LineaGRF = new QLineSeries(grafico_);
    LineaGRF->setObjectName(QStringLiteral("LineaGRF"));
    grafico_->addSeries(LineaGRF);
    asseX_ = new QValueAxis(grafico_);
    asseX_->setTitleText(QStringLiteral("Values"));
    asseX_->setLabelFormat(QStringLiteral("%.10g"));
    asseY_ = new QValueAxis(grafico_);
    asseY_->setTitleText(QStringLiteral("Frequency"));
    asseY_->setLabelFormat(QStringLiteral("%.10g"));
    // The chart must hold an axis before a series can be attached to it, so both are added first.
    grafico_->addAxis(asseX_, Qt::AlignBottom);
    grafico_->addAxis(asseY_, Qt::AlignLeft);
    LineaGRF->attachAxis(asseX_);
    LineaGRF->attachAxis(asseY_);
    // The plot area changes with the window's size and also with the width of the axis labels;
    // either way the points have to be chosen again for the new number of pixels.
    connect(grafico_, &QChart::plotAreaChanged, this, [this] { mostraPunti(); });
    // A small square at every point, in the series' colour.
    QImage quadrato(kLatoMarcatore, kLatoMarcatore, QImage::Format_ARGB32_Premultiplied);
    // Read after `addSeries`, because the chart's theme gives a series its colour when it is
    // added.
    quadrato.fill(LineaGRF->color());
    LineaGRF->setLightMarker(quadrato);
    LineaGRF->setMarkerSize(kLatoMarcatore);

    Grafico = new QChartView(grafico_, Grafico_LAY);
    Grafico->setObjectName(QStringLiteral("Grafico"));
    Grafico->setRenderHint(QPainter::Antialiasing, true);
    colonna->addWidget(Grafico, 1);
    Grafico_LAY->resize(kLarghezzaColonnaDestra, kDimensioneClient.height() - kAltezzaComandi);
    // No data is loaded yet, so this leaves an empty chart with both axes starting from the range
    // 0 to 1.
    DisegnaGraficoFrequenze();
}

// ----- open and chart -----

void TFrequenze::Apri_BTNClick()
{
    // From now on the whole program reads and writes numbers with the decimal comma. (Written only
    // when it changes: an analysis running meanwhile already uses the comma.)
    if (modello_.formato.decimalSeparator != ',')
        modello_.formato.setDecimalSeparator(',');
    // The decimal comma is in force from here on, even when the user cancels the dialog.
    const QString percorso = sceltaFile(DialogoApri);
    if (!percorso.isEmpty())
        apri(percorso);
}

bool TFrequenze::apri(const QString& percorso)
{
    // Read into a local first: if the loading throws, `dati_`, the two boxes and the chart keep
    // what they had and the caller gets false.
    core::DatiFrequenze letti;
    try {
        letti = core::caricaFrequenze(percorsoNativo(percorso), modello_.formato);
    } catch (const std::exception& e) {
        messaggio(QString::fromUtf8(e.what()), QMessageBox::Critical);
        return false;
    }
    // Every open starts from an empty table: nothing of the file opened before survives.
    dati_ = std::move(letti);
    Min_TXT->setText(daStd(modello_.formato.general(dati_.Min)));
    Max_TXT->setText(daStd(modello_.formato.general(dati_.Max)));
    DisegnaGraficoFrequenze();
    // Comes last because the hook may block until the user closes the message; by then the boxes
    // and the chart already show the new data.
    messaggio(QStringLiteral("Caricati %1 valori").arg(dati_.VettoreEnergia.size()),
              QMessageBox::Information);
    return true;
}

void TFrequenze::DisegnaGraficoFrequenze()
{
    // The two columns are paired by index, so the shorter one sets how many points there are.
    const std::size_t n = std::min(dati_.VettoreEnergia.size(), dati_.VettoreFrequenza.size());
    double xmin = 0, xmax = 1, ymin = 0, ymax = 1;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = dati_.VettoreEnergia[i];
        const auto y = static_cast<double>(dati_.VettoreFrequenza[i]);
        // The first point replaces the default range of 0 to 1. Otherwise values between 200 and
        // 300 would get an axis from 0 to 300. Without points the default stands.
        if (i == 0)
            xmin = xmax = x, ymin = ymax = y;
        xmin = std::min(xmin, x), xmax = std::max(xmax, x);
        ymin = std::min(ymin, y), ymax = std::max(ymax, y);
    }
    // Automatic ranges on both axes, widened to round steps. The ranges are set before the
    // points: the chart lays a series out again at every change.
    LineaGRF->clear();
    // Forgets the view last shown. If the new file led to the same ranges and plot area,
    // `mostraPunti` would take it as already drawn and leave the series just cleared empty. All
    // zeros match no real view, since an axis range here has some width.
    puntiMostrati_ = {};
    // The plot area follows the axis labels: the points go in once both ranges are set.
    impostandoAssi_ = true;
    // A single value would give a range without width, so it is opened by a tenth on each side: 50
    // becomes 45 to 55, and 0 becomes -1 to 1. Rounding to even steps comes after that and may
    // widen it further.
    auto rangeAutomatico = [](QValueAxis* asse, double minimo, double massimo) {
        if (minimo == massimo) {
            const double margine = minimo == 0.0 ? 1.0 : std::abs(minimo) * 0.1;
            minimo -= margine, massimo += margine;
        }
        asse->setRange(minimo, massimo);
        asse->applyNiceNumbers();
    };
    rangeAutomatico(asseX_, xmin, xmax);
    rangeAutomatico(asseY_, ymin, ymax);
    // Lowered before the explicit call, which would return at once otherwise. The call is needed
    // because new ranges do not have to change the plot area, and then no signal asks for the
    // points.
    impostandoAssi_ = false;
    mostraPunti();
}

void TFrequenze::mostraPunti()
{
    // The chart lays its series out point by point, slowly for a long table: it gets the points
    // that change what its plot area shows, in the file's order (never sorted), again whenever the
    // plot area changes size.
    if (impostandoAssi_)
        return;
    const QRectF area = grafico_->plotArea();
    // These six numbers identify a view: the ranges of both axes and the plot area in whole
    // pixels. Rounding keeps shifts of a fraction of a pixel from counting as a new view.
    const std::array<double, 6> vista = {asseX_->min(),
                                         asseX_->max(),
                                         asseY_->min(),
                                         asseY_->max(),
                                         std::round(area.width()),
                                         std::round(area.height())};
    if (vista == puntiMostrati_)
        return;
    // Recorded before the series is filled, so a signal raised meanwhile for the same view stops
    // at the test above and does not start the work again.
    puntiMostrati_ = vista;
    const std::vector<std::size_t> scelti =
        core::puntiVisibili(dati_.VettoreEnergia, dati_.VettoreFrequenza, vista[0], vista[1], vista[2],
                            vista[3], static_cast<int>(vista[4]), static_cast<int>(vista[5]));
    QList<QPointF> punti;
    punti.reserve(static_cast<qsizetype>(scelti.size()));
    // The choice comes back as indices, valid for both columns, so each point is put together from
    // the two vectors at the same position.
    for (const std::size_t i : scelti)
        punti.append(QPointF(dati_.VettoreEnergia[i], static_cast<double>(dati_.VettoreFrequenza[i])));
    // Swaps all points in one step, so the chart lays the series out once and not at every point
    // added.
    LineaGRF->replace(punti);
}

// ----- classes and pyramid -----

void TFrequenze::Analisi_BTNClick()
{
    const int R = Soglie_TAB->rowCount();
    if (R == 0) {
        messaggio(kMessaggioNessunaRiga, QMessageBox::Warning);
        return;
    }
    // One text per row, in row order. A blank or missing cell gives an empty text and is left to
    // `leggiSoglie` to judge.
    std::vector<std::string> testi;
    for (int r = 0; r < R; ++r)
        testi.push_back(testoCella(r, kColonnaSoglia).toStdString());
    core::ClassificazioneFrequenze classi;
    // Reading the thresholds and classifying both happen before any cell is written, so a failure
    // leaves the previous counts, percentages and pyramid on the screen.
    try {
        classi = core::classificaFrequenze(dati_, core::leggiSoglie(testi, modello_.formato));
    } catch (const std::exception& e) {
        messaggio(QString::fromUtf8(e.what()), QMessageBox::Critical);
        return;
    }
    // Class r belongs to row r: the indexing here and below relies on a result with at least one
    // entry per threshold passed in.
    for (int r = 0; r < R; ++r)
        impostaCella(r, kColonnaConteggio, QString::number(classi.conteggi[static_cast<std::size_t>(r)]));
    // The counts are already in the table at this point and stay there; only the percentages are
    // blanked.
    if (classi.totale == 0) {
        // No percentages without occurrences, and no pyramid to go with them.
        for (int r = 0; r < R; ++r)
            impostaCella(r, kColonnaPercentuale, QString());
        DisegnaPiramide({});
        messaggio(kMessaggioTotaleNullo, QMessageBox::Warning);
        return;
    }
    for (int r = 0; r < R; ++r)
        impostaCella(
            r, kColonnaPercentuale,
            daStd(modello_.formato.pattern(classi.percentuali[static_cast<std::size_t>(r)], "0.000")));
    DisegnaPiramide(classi.percentuali);
}

void TFrequenze::DisegnaPiramide(const std::vector<double>& percentuali)
{
    // The bands take the computed percentages, not the rounded texts of the table: six classes of
    // one occurrence each read back as 16,667 % would add up to 100,002 %.
    piramide_ = render::immaginePiramide(QSizeF(Piramide_IMG->size()), percentuali);
    // The picture also stays in `piramide_`, from which `salvaGrafici` writes it. It has the size
    // the control had when it was drawn, not the size at the time of saving.
    Piramide_IMG->impostaImmagine(piramide_);
}

void TFrequenze::SoglieUniformi_BTNClick()
{
    const int R = Soglie_TAB->rowCount();
    // Nothing is spread over a single row or an empty table: the button then leaves everything as
    // it is, without a message.
    if (R <= 1)
        return;
    double massimo = 0.0;
    try {
        // The maximum is read from the box and not from `dati_.Max`, so a value typed by the user
        // counts. Text that does not convert is reported before any threshold changes.
        massimo = modello_.formato.toDouble(Max_TXT->text().toStdString());
    } catch (const std::exception& e) {
        messaggio(QString::fromUtf8(e.what()), QMessageBox::Critical);
        return;
    }
    const std::vector<double> soglie = core::soglieUniformi(massimo, R);
    // Only the threshold column changes. The counts and percentages beside it still belong to the
    // previous thresholds until the next analysis.
    for (int r = 0; r < R; ++r)
        impostaCella(r, kColonnaSoglia, daStd(modello_.formato.general(soglie[static_cast<std::size_t>(r)])));
}

void TFrequenze::SoglieBase_BNTClick()
{
    const std::vector<std::string> soglie = core::soglieBase();
    // The smaller number wins: with more rows than standard thresholds the extra rows keep their
    // own, with fewer rows only the first ones are used.
    const int righe = std::min(Soglie_TAB->rowCount(), static_cast<int>(soglie.size()));
    // These thresholds arrive as ready texts and go into the cells unchanged, without passing
    // through the number format.
    for (int r = 0; r < righe; ++r)
        impostaCella(r, kColonnaSoglia, daStd(soglie[static_cast<std::size_t>(r)]));
}

// ----- table editing -----

void TFrequenze::Aggiungi_BTNClick()
{
    // The row count is also the index of the row about to be appended, so it is taken before the
    // insertion.
    const int r = Soglie_TAB->rowCount();
    Soglie_TAB->insertRow(r);
    for (int c = 0; c < Soglie_TAB->columnCount(); ++c)
        Soglie_TAB->setItem(r, c, new QTableWidgetItem);
}

void TFrequenze::Pulisci_BTNClick()
{
    // Removes the rows with their items, while the column headers stay. Until a row is added
    // again, "Analyze" answers with a message.
    Soglie_TAB->setRowCount(0);
}

void TFrequenze::EliminaRiga_BTNClick()
{
    // Without a selected row there is nothing to delete.
    const int s = Soglie_TAB->currentRow();
    // `currentRow` is -1 when no cell is current.
    if (s < 0 || s >= Soglie_TAB->rowCount())
        return;
    Soglie_TAB->removeRow(s);
}

// Creates the item when the cell has none and hands it to the table, which owns it from then on;
// an item already there is kept and only its text changes.
void TFrequenze::impostaCella(int riga, int colonna, const QString& testo)
{
    QTableWidgetItem* cella = Soglie_TAB->item(riga, colonna);
    if (!cella) {
        cella = new QTableWidgetItem;
        Soglie_TAB->setItem(riga, colonna, cella);
    }
    cella->setText(testo);
}

QString TFrequenze::testoCella(int riga, int colonna) const
{
    const QTableWidgetItem* cella = Soglie_TAB->item(riga, colonna);
    return cella ? cella->text() : QString();
}

// The clipboard and both kinds of saved table take their lines from here, so they agree with one
// another. The cells are read as shown, rounded percentages included.
std::vector<std::string> TFrequenze::righeTabella() const
{
    std::vector<std::vector<std::string>> celle;
    for (int r = 0; r < Soglie_TAB->rowCount(); ++r) {
        std::vector<std::string> riga;
        for (int c = 0; c < Soglie_TAB->columnCount(); ++c)
            riga.push_back(testoCella(r, c).toStdString());
        celle.push_back(std::move(riga));
    }
    return core::righeTabellaSoglie(celle);
}

void TFrequenze::Copia_BTNClick()
{
    QString testo;
    // Every line ends with a line break, the last one too.
    for (const std::string& riga : righeTabella())
        testo += daStd(riga) + QLatin1Char('\n');
    QGuiApplication::clipboard()->setText(testo);
}

// ----- saving -----

QString TFrequenze::sceltaSalvataggio(const QString& schema, const QString& filtro, const QString& nome)
{
    // The pointer starts at the window's own set-up and can be redirected to another one. Mode,
    // pattern, filter and name are therefore all written again before each use; only the folder
    // stays as the set-up holds it.
    DialogoFile& dialogo = *DialogoSalva;
    dialogo.modo = DialogoFile::Modo::Salva;
    dialogo.imposta(schema, filtro);
    dialogo.nomeProposto = nome;
    return sceltaFile(dialogo);
}

// `base` is a path without extension, and the file names are built from it: "Grafico" gives
// "Grafico piramide.png", "Grafico frequenze.png" and, with `tabella`, "Grafico soglie.txt". A
// failure is thrown to the caller, and the files written before it remain.
void TFrequenze::salvaGrafici(const QString& base, bool tabella)
{
    // A pyramid never drawn is saved as the blank picture the control shows.
    QImage piramide = piramide_;
    if (piramide.isNull()) {
        // At least one pixel each way, since an image with a zero side would be null and have
        // nothing to write.
        piramide = QImage(Piramide_IMG->size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        piramide.fill(Qt::white);
    }
    render::scriviPng(piramide, percorsoNativo(base + QStringLiteral(" piramide.png")));
    // Takes the chart as the widget renders it at its present size, so a larger window gives a
    // larger picture.
    render::scriviPng(Grafico->grab().toImage(), percorsoNativo(base + QStringLiteral(" frequenze.png")));
    if (tabella)
        core::writeLatin1Lines(percorsoNativo(base + QStringLiteral(" soglie.txt")), righeTabella());
}

void TFrequenze::Salva_Grafici_MEMClick()
{
    const QString percorso = sceltaSalvataggio(kSchemaPng, kFiltroPng, QStringLiteral("Grafico"));
    if (percorso.isEmpty())
        return;
    try {
        // Cuts four characters, the length of ".png", so "Grafico.png" becomes the base "Grafico".
        salvaGrafici(percorso.left(percorso.size() - 4), false);
    } catch (const std::exception& e) {
        messaggio(QString::fromUtf8(e.what()), QMessageBox::Critical);
    }
}

void TFrequenze::Salva_Tabella_MEMClick()
{
    const QString percorso = sceltaSalvataggio(kSchemaTabella, kFiltroTabella, QStringLiteral("Soglie"));
    if (percorso.isEmpty())
        return;
    try {
        // The table goes to exactly the path chosen, with nothing cut or added, unlike the
        // pictures.
        core::writeLatin1Lines(percorsoNativo(percorso), righeTabella());
    } catch (const std::exception& e) {
        messaggio(QString::fromUtf8(e.what()), QMessageBox::Critical);
    }
}

void TFrequenze::Salva_Tutto_MEMClick()
{
    const QString percorso = sceltaSalvataggio(kSchemaPng, kFiltroPng, QStringLiteral("Grafico"));
    if (percorso.isEmpty())
        return;
    try {
        // The same base name as for the pictures alone, with the thresholds table written beside
        // them.
        salvaGrafici(percorso.left(percorso.size() - 4), true);
    } catch (const std::exception& e) {
        messaggio(QString::fromUtf8(e.what()), QMessageBox::Critical);
    }
}
