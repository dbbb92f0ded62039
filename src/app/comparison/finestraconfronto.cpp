/*
 * Lets the user list folders of replications, compares them through a background task and shows
 * the result as a table and a box plot. avvia() copies its input out of the widgets before the
 * work starts; the work fills a result shared with the completion, which moves it into esito_ on
 * the window's thread. The table, the plot and the saving all read esito_, so a failed or stopped
 * run leaves the previous comparison in place. Changes to the list, the result or the running
 * state must be followed by aggiornaComandi(), which sets the enabled state of the buttons.
 */
#include "app/comparison/finestraconfronto.h"

#include <QBarCategoryAxis>
#include <QBoxPlotSeries>
#include <QBoxSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include "app/percorsi.h"
#include "app/windowfeedback.h"

#include "core/analysis/rapportoconfronto.h"
#include "core/support/error.h"
#include "core/text/numberformat.h"
#include "render/boxplot.h"
#include "render/mappedifferenze.h"

#include <cmath>
#include <exception>

namespace {

/// The numbers of a comparison as the batch command types and prints them: decimal comma.
core::NumberFormat numeriConfronto()
{
    // The run, the table and the saved files all take their format from here, so they share one
    // decimal separator.
    core::NumberFormat f;
    f.setDecimalSeparator(',');
    return f;
}

/// The name offered for the n-th alternative (from 0): "A", "B", ... "Z", then "A27"...
QString nomeProposto(int n)
{
    // n counts from 0 but the number from 1: n = 25 gives "Z" and n = 26 gives "A27".
    return n < 26 ? QString(QChar(u'A' + n)) : QStringLiteral("A%1").arg(n + 1);
}

// Leaving out the editable flag keeps the results read-only while their rows can still be
// selected. A marked cell is bold on a yellow ground.
QTableWidgetItem* cella(const QString& testo, bool segnata = false)
{
    auto* c = new QTableWidgetItem(testo);
    c->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (segnata) {
        QFont grassetto = c->font();
        grassetto.setBold(true);
        c->setFont(grassetto);
        c->setBackground(QColor(0xFF, 0xE8, 0xA0));
    }
    return c;
}

} // namespace

FinestraConfronto::FinestraConfronto(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FinestraConfronto"));
    setWindowTitle(QStringLiteral("Compare alternatives"));
    resize(1000, 700);

    auto* colonna = new QVBoxLayout(this);

    // The alternatives.
    Alternative_TAB = new QTableWidget(0, 2, this);
    Alternative_TAB->setObjectName(QStringLiteral("Alternative_TAB"));
    Alternative_TAB->setHorizontalHeaderLabels({QStringLiteral("Alternative"), QStringLiteral("Folder")});
    Alternative_TAB->horizontalHeader()->setStretchLastSection(true);
    Alternative_TAB->verticalHeader()->hide();
    Alternative_TAB->setMaximumHeight(150);
    colonna->addWidget(Alternative_TAB);

    auto* comandi = new QHBoxLayout;
    Aggiungi_BTN = new QPushButton(QStringLiteral("Add folder..."), this);
    Aggiungi_BTN->setObjectName(QStringLiteral("Aggiungi_BTN"));
    Rimuovi_BTN = new QPushButton(QStringLiteral("Remove"), this);
    Rimuovi_BTN->setObjectName(QStringLiteral("Rimuovi_BTN"));
    Rete_TXT = new QLineEdit(this);
    Rete_TXT->setObjectName(QStringLiteral("Rete_TXT"));
    Rete_TXT->setPlaceholderText(QStringLiteral("Network (.ost), optional"));
    Rete_BTN = new QPushButton(QStringLiteral("Network..."), this);
    Rete_BTN->setObjectName(QStringLiteral("Rete_BTN"));
    Confronta_BTN = new QPushButton(QStringLiteral("Compare"), this);
    Confronta_BTN->setObjectName(QStringLiteral("Confronta_BTN"));
    Ferma_CHK = new QCheckBox(QStringLiteral("Stop"), this);
    Ferma_CHK->setObjectName(QStringLiteral("Ferma_CHK"));
    Salva_BTN = new QPushButton(QStringLiteral("Save all..."), this);
    Salva_BTN->setObjectName(QStringLiteral("Salva_BTN"));
    comandi->addWidget(Aggiungi_BTN);
    comandi->addWidget(Rimuovi_BTN);
    comandi->addWidget(Rete_TXT, 1);
    comandi->addWidget(Rete_BTN);
    comandi->addWidget(Confronta_BTN);
    comandi->addWidget(Ferma_CHK);
    comandi->addWidget(Salva_BTN);
    colonna->addLayout(comandi);

    auto* avanzamento = new QHBoxLayout;
    Barra = new QProgressBar(this);
    Barra->setObjectName(QStringLiteral("Barra"));
    Barra->setRange(0, 1000);
    Barra->setValue(0);
    Barra->setTextVisible(false);
    Stato_LBL = new QLabel(this);
    Stato_LBL->setObjectName(QStringLiteral("Stato_LBL"));
    avanzamento->addWidget(Barra, 1);
    avanzamento->addWidget(Stato_LBL, 1);
    colonna->addLayout(avanzamento);

    // The figures, and the box plot of the one chosen.
    auto* divisore = new QSplitter(Qt::Horizontal, this);
    Risultati_TAB = new QTableWidget(0, 0, divisore);
    Risultati_TAB->setObjectName(QStringLiteral("Risultati_TAB"));
    Risultati_TAB->verticalHeader()->hide();
    Risultati_TAB->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* destra = new QWidget(divisore);
    auto* colonnaGrafico = new QVBoxLayout(destra);
    colonnaGrafico->setContentsMargins(0, 0, 0, 0);
    Figura_CMB = new QComboBox(destra);
    Figura_CMB->setObjectName(QStringLiteral("Figura_CMB"));
    // The entries follow the order of core::FigureDataset(), and mostraGrafico() relies on it by
    // using the list's index as the index of the figure.
    for (const core::FiguraDataset& f : core::FigureDataset())
        Figura_CMB->addItem(QString::fromUtf8(f.nome));
    grafico_ = new QChart;
    grafico_->legend()->hide();
    Grafico = new QChartView(grafico_, destra);
    Grafico->setObjectName(QStringLiteral("Grafico"));
    Grafico->setRenderHint(QPainter::Antialiasing);
    colonnaGrafico->addWidget(Figura_CMB);
    colonnaGrafico->addWidget(Grafico, 1);
    divisore->addWidget(Risultati_TAB);
    divisore->addWidget(destra);
    divisore->setStretchFactor(0, 3);
    divisore->setStretchFactor(1, 2);
    colonna->addWidget(divisore, 1);

    lavoro_ = new BackgroundTask(this);
    // Links a run to the window: it is given the progress bar and the Stop box here, and avvia()
    // passes it to the comparison.
    feedback_ = new WindowFeedback(Barra, Ferma_CHK, nullptr, this);

    connect(Aggiungi_BTN, &QPushButton::clicked, this, &FinestraConfronto::Aggiungi_BTNClick);
    connect(Rimuovi_BTN, &QPushButton::clicked, this, &FinestraConfronto::Rimuovi_BTNClick);
    connect(Rete_BTN, &QPushButton::clicked, this, &FinestraConfronto::Rete_BTNClick);
    connect(Confronta_BTN, &QPushButton::clicked, this, &FinestraConfronto::avvia);
    connect(Salva_BTN, &QPushButton::clicked, this, &FinestraConfronto::Salva_BTNClick);
    // Connected after the list is filled, so the index change caused by its first entry does not
    // call mostraGrafico().
    connect(Figura_CMB, &QComboBox::currentIndexChanged, this, &FinestraConfronto::mostraGrafico);
    // Choosing a row selects its figure in the list by name, and the change of index then redraws
    // the plot through the connection above. If that figure is already shown, nothing is redrawn.
    // Row -1, sent when no cell is current, is ignored.
    connect(Risultati_TAB, &QTableWidget::currentCellChanged, this, [this](int riga) {
        if (riga < 0 || static_cast<std::size_t>(riga) >= esito_.confronti.size())
            return;
        const int i = Figura_CMB->findText(QString::fromStdString(esito_.confronti[riga].figura));
        if (i >= 0)
            Figura_CMB->setCurrentIndex(i);
    });

    // The handlers reach dialogs and message boxes through these function objects, so replacing
    // one changes how the window asks or reports without touching the handlers.
    sceltaCartella = [this](const QString& titolo) {
        return QFileDialog::getExistingDirectory(this, titolo);
    };
    sceltaFile = [this](DialogoFile& dialogo) { return mostraDialogoFile(this, dialogo); };
    messaggio = [this](const QString& testo, QMessageBox::Icon icona) {
        QMessageBox box(icona, windowTitle(), testo, QMessageBox::Ok, this);
        box.exec();
    };
    // Comes last because it uses the buttons, the table and the task, which must all exist by now.
    aggiornaComandi();
}

// Stop is ticked first so that a running comparison can end early, then wait() blocks until the
// work has returned. This has to happen here: the work uses feedback_, a child that the base class
// deletes after this body. A completion still queued is dropped together with lavoro_.
FinestraConfronto::~FinestraConfronto()
{
    Ferma_CHK->setChecked(true);
    lavoro_->wait();
}

// Both cells keep the default flags and stay editable, so a name or folder can be corrected in the
// table; avvia() reads them only when a run starts.
void FinestraConfronto::aggiungiAlternativa(const QString& nome, const QString& cartella)
{
    const int r = Alternative_TAB->rowCount();
    Alternative_TAB->insertRow(r);
    Alternative_TAB->setItem(r, 0, new QTableWidgetItem(nome));
    Alternative_TAB->setItem(r, 1, new QTableWidgetItem(cartella));
    aggiornaComandi();
}

void FinestraConfronto::impostaRete(const QString& percorso)
{
    Rete_TXT->setText(percorso);
}

void FinestraConfronto::Aggiungi_BTNClick()
{
    const QString cartella = sceltaCartella(QStringLiteral("Folder of an alternative's replications"));
    // An empty answer means that the dialog was cancelled.
    if (!cartella.isEmpty())
        aggiungiAlternativa(nomeProposto(Alternative_TAB->rowCount()), cartella);
}

void FinestraConfronto::Rimuovi_BTNClick()
{
    // currentRow() is -1 when no cell is current, and then nothing is removed.
    const int r = Alternative_TAB->currentRow();
    if (r >= 0)
        Alternative_TAB->removeRow(r);
    aggiornaComandi();
}

void FinestraConfronto::Rete_BTNClick()
{
    DialogoFile dialogo;
    dialogo.modo = DialogoFile::Modo::Apri;
    dialogo.imposta(impostazioniDialogo::kSchemaOstacoli, impostazioniDialogo::kFiltroOstacoli);
    const QString percorso = sceltaFile(dialogo);
    if (!percorso.isEmpty())
        impostaRete(percorso);
}

void FinestraConfronto::avvia()
{
    // start() would refuse a second run anyway, but the steps below would already have cleared the
    // Stop box and reset the feedback of the run in progress.
    if (lavoro_->isRunning())
        return;
    // Without a provider the standard settings apply. They are read once, so all the alternatives
    // are analysed with the same ones.
    const core::Impostazioni testi = impostazioni ? impostazioni() : core::Impostazioni{};
    std::vector<core::Alternativa> alternative;
    for (int r = 0; r < Alternative_TAB->rowCount(); ++r) {
        core::Alternativa a;
        // item() returns null for a cell that was never filled; such a cell counts as empty text.
        const QTableWidgetItem* nome = Alternative_TAB->item(r, 0);
        const QTableWidgetItem* cartella = Alternative_TAB->item(r, 1);
        a.nome = nome ? nome->text().trimmed().toStdString() : std::string();
        a.cartella = percorsoNativo(cartella ? cartella->text() : QString());
        // The one network field serves every alternative; when it is blank, the alternative's own
        // default stays.
        if (!Rete_TXT->text().trimmed().isEmpty())
            a.rete = percorsoNativo(Rete_TXT->text().trimmed());
        a.impostazioni = testi;
        alternative.push_back(std::move(a));
    }
    core::OpzioniConfronto opzioni;
    opzioni.numeri = numeriConfronto();
    // Read while analysed, as the batch command does; the figures are the same either way.
    opzioni.vociPerFetta = 100'000;

    // A tick left over from an earlier stop must not reach the new run, so the box is cleared
    // before the work starts.
    Ferma_CHK->setChecked(false);
    feedback_->reset();
    Stato_LBL->setText(QStringLiteral("Comparing..."));
    // Shared because the work and the completion are separate function objects that outlive this
    // call. The completion reads it only after the work has ended, so the two need no lock.
    auto esito = std::make_shared<core::EsitoConfronto>();
    // Captures copies and the feedback pointer but not the window, so the worker does not read the
    // table or esito_ while the user goes on using them.
    auto lavoro = [alternative, opzioni, esito, feedback = feedback_] {
        *esito = core::EseguiConfronto(alternative, opzioni, *feedback);
    };
    // Called on the window's thread once the work has ended. An exception arrives as the error
    // text, while a stopped run returns normally with interrotto set, so success alone does not
    // mean that there is a result.
    auto fine = [this, esito](const BackgroundTask::Outcome& o) {
        if (!o.succeeded) {
            Stato_LBL->setText(QStringLiteral("Failed"));
            messaggio(o.error, QMessageBox::Critical);
        } else if (esito->interrotto) {
            Stato_LBL->setText(QStringLiteral("Stopped: nothing compared"));
        } else {
            // The work is over and nobody else reads the shared result, so it is moved instead of
            // copied.
            esito_ = std::move(*esito);
            Stato_LBL->setText(QStringLiteral("%1 alternatives compared").arg(esito_.alternative.size()));
            Barra->setValue(Barra->maximum());
            mostraRisultati();
        }
        // isRunning() is already false when the completion is called, so this turns the buttons
        // back on after each of the three endings.
        aggiornaComandi();
        emit concluso();
    };
    if (inBackground)
        lavoro_->start(std::move(lavoro), std::move(fine));
    else
        lavoro_->runSynchronously(std::move(lavoro), std::move(fine));
    // For a background run this disables the buttons, since the completion is still to come. After
    // a synchronous run the task is idle again and the call only repeats the one in the
    // completion.
    aggiornaComandi();
}

// Rebuilds the table with one row for each entry of esito_.confronti in the same order; the
// selection handler uses the row number as an index into that vector. There must be at least one
// alternative, as the first one is the reference.
void FinestraConfronto::mostraRisultati()
{
    const core::NumberFormat f = numeriConfronto();
    // Two alternatives give 11 columns. With three or more there are 14, as the Holm-adjusted p
    // values and the ANOVA are added.
    const bool piuDiDue = esito_.alternative.size() > 2;
    QStringList intestazioni = {QStringLiteral("Figure"),         QStringLiteral("Comparison"),
                                QStringLiteral("Mean (ref.)"),    QStringLiteral("Mean"),
                                QStringLiteral("Diff."),          QStringLiteral("CI 95% low"),
                                QStringLiteral("CI 95% high"),    QStringLiteral("p Welch"),
                                QStringLiteral("p Mann-Whitney"), QStringLiteral("Hedges g")};
    if (piuDiDue)
        intestazioni << QStringLiteral("p Welch Holm") << QStringLiteral("p Mann-Whitney Holm")
                     << QStringLiteral("p ANOVA Welch");
    intestazioni << QStringLiteral("n/a");
    // clear() drops the headers as well as the cells, so the labels have to be set again after it.
    Risultati_TAB->clear();
    Risultati_TAB->setColumnCount(static_cast<int>(intestazioni.size()));
    Risultati_TAB->setHorizontalHeaderLabels(intestazioni);
    Risultati_TAB->setRowCount(static_cast<int>(esito_.confronti.size()));
    const auto V = [&](double x) { return QString::fromStdString(core::testoValoreConfronto(x, f)); };
    // "decide" tells whether this p value counts for the verdict in the current layout. The
    // comparison is strict: a p equal to the level stays unmarked, and so does one that is not a
    // number.
    const auto P = [&](double p, bool decide) {
        const bool segnato = decide && p < core::LivelloSignificativita;
        return cella(QString::fromStdString(core::testoPConfronto(p, segnato, f)), segnato);
    };
    const std::string& riferimento = esito_.alternative.front().alternativa.nome;
    for (std::size_t i = 0; i < esito_.confronti.size(); ++i) {
        const core::ConfrontoFigura& c = esito_.confronti[i];
        const int r = static_cast<int>(i);
        // Counts the columns as they are filled, so the order of the setItem() calls must match
        // the headers above, including the optional block.
        int k = 0;
        Risultati_TAB->setItem(r, k++, cella(QString::fromStdString(c.figura)));
        Risultati_TAB->setItem(
            r, k++,
            cella(QString::fromStdString(esito_.alternative[c.alternativa].alternativa.nome + " - " +
                                         riferimento)));
        Risultati_TAB->setItem(r, k++, cella(V(c.a.media)));
        Risultati_TAB->setItem(r, k++, cella(V(c.b.media)));
        Risultati_TAB->setItem(r, k++, cella(V(c.welch.diff)));
        Risultati_TAB->setItem(r, k++, cella(V(c.welch.icBasso)));
        Risultati_TAB->setItem(r, k++, cella(V(c.welch.icAlto)));
        // The plain p values are marked only with two alternatives; with more they are still
        // shown, but the marks move to the adjusted values and the ANOVA below.
        Risultati_TAB->setItem(r, k++, P(c.welch.p, !piuDiDue));
        Risultati_TAB->setItem(r, k++, P(c.mannWhitney.p, !piuDiDue));
        Risultati_TAB->setItem(r, k++, cella(V(c.hedges.g)));
        if (piuDiDue) {
            Risultati_TAB->setItem(r, k++, P(c.pWelchHolm, true));
            Risultati_TAB->setItem(r, k++, P(c.pMannWhitneyHolm, true));
            Risultati_TAB->setItem(r, k++, P(c.anova.p, true));
        }
        Risultati_TAB->setItem(r, k++, cella(QString::fromStdString(c.nota)));
    }
    Risultati_TAB->resizeColumnsToContents();
    // The chosen figure may be the same as before, in which case no index change would redraw the
    // plot from the new result.
    mostraGrafico();
}

// Draws one box per alternative for the figure chosen in the list, starting again from an empty
// chart. Before the first result the chart simply stays empty.
void FinestraConfronto::mostraGrafico()
{
    grafico_->removeAllSeries();
    for (QAbstractAxis* asse : grafico_->axes())
        grafico_->removeAxis(asse);
    const int i = Figura_CMB->currentIndex();
    if (esito_.alternative.empty() || i < 0 || static_cast<std::size_t>(i) >= core::FigureDataset().size())
        return;
    const core::FiguraDataset& figura = core::FigureDataset()[static_cast<std::size_t>(i)];
    grafico_->setTitle(QString::fromUtf8(figura.nome));
    auto* serie = new QBoxPlotSeries;
    QStringList nomi;
    // These stay infinite when no alternative has a value for this figure; the vertical axis then
    // keeps its own default range.
    double minimo = INFINITY, massimo = -INFINITY;
    for (const core::AlternativaAnalizzata& a : esito_.alternative) {
        const QString nome = QString::fromStdString(a.alternativa.nome);
        nomi << nome;
        const std::vector<double> valori = a.valori(figura);
        auto* scatola = new QBoxSet(nome);
        if (!valori.empty()) {
            // The box of the saved pictures: whiskers within 1.5 interquartile ranges.
            const core::ScatolaBaffi s = core::scatolaBaffi(valori);
            scatola->setValue(QBoxSet::LowerExtreme, s.baffoBasso);
            scatola->setValue(QBoxSet::LowerQuartile, s.q1);
            scatola->setValue(QBoxSet::Median, s.mediana);
            scatola->setValue(QBoxSet::UpperQuartile, s.q3);
            scatola->setValue(QBoxSet::UpperExtreme, s.baffoAlto);
            // The range follows the values themselves, not just the whiskers, so the axis also
            // spans those that lie beyond them.
            for (const double v : valori) {
                minimo = std::min(minimo, v);
                massimo = std::max(massimo, v);
            }
        }
        // A set without values is appended too, so that the boxes stay in step with the names on
        // the horizontal axis.
        serie->append(scatola);
    }
    grafico_->addSeries(serie);
    auto* asseX = new QBarCategoryAxis;
    asseX->append(nomi);
    auto* asseY = new QValueAxis;
    if (std::isfinite(minimo)) {
        // A tenth of the spread is left free on both sides: values from 20 to 70 give a margin of
        // 5 and an axis from 15 to 75 before rounding. When all values are equal the margin comes
        // from their size, 4 for 40, and is at least 1, so that values of zero still get an axis
        // with some height.
        const double margine =
            massimo > minimo ? (massimo - minimo) * 0.1 : std::max(std::fabs(minimo) * 0.1, 1.0);
        asseY->setRange(minimo - margine, massimo + margine);
        asseY->applyNiceNumbers();
    }
    grafico_->addAxis(asseX, Qt::AlignBottom);
    grafico_->addAxis(asseY, Qt::AlignLeft);
    // An axis can be attached only once both it and the series belong to the chart, hence the
    // order of these calls.
    serie->attachAxis(asseX);
    serie->attachAxis(asseY);
}

// Writes the tables and both kinds of pictures into one folder, in turn. An exception from one
// step skips the rest and goes to the caller, and nothing here removes what the earlier steps
// wrote; Salva_BTNClick() turns it into a message.
void FinestraConfronto::salvaTutto(const QString& cartella) const
{
    const core::NumberFormat f = numeriConfronto();
    const std::filesystem::path dove = percorsoNativo(cartella);
    core::ScriviConfronto(esito_, dove, f);
    render::salvaGraficiConfronto(esito_, dove, f);
    render::salvaDifferenze(esito_, dove, f);
}

void FinestraConfronto::Salva_BTNClick()
{
    const QString cartella = sceltaCartella(QStringLiteral("Folder for the comparison's files"));
    if (cartella.isEmpty())
        return;
    try {
        salvaTutto(cartella);
        Stato_LBL->setText(QStringLiteral("Saved in %1").arg(cartella));
    } catch (const std::exception& e) {
        messaggio(QString::fromUtf8(e.what()), QMessageBox::Critical);
    }
}

// Derives the buttons' state from the task, the number of rows and the stored result. The table
// and the network field stay editable during a run, which works on the copies made by avvia().
void FinestraConfronto::aggiornaComandi()
{
    const bool libero = !lavoro_ || !lavoro_->isRunning();
    Aggiungi_BTN->setEnabled(libero);
    Rimuovi_BTN->setEnabled(libero && Alternative_TAB->rowCount() > 0);
    Rete_BTN->setEnabled(libero);
    // A comparison needs at least two alternatives, and the window keeps that rule through this
    // button.
    Confronta_BTN->setEnabled(libero && Alternative_TAB->rowCount() >= 2);
    // Depends on the stored result, not on the last run: after a failed or stopped run the earlier
    // comparison can still be saved.
    Salva_BTN->setEnabled(libero && !esito_.alternative.empty());
}
