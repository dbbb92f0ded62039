/*
 * Edits the model's energy thresholds as texts in a one-column grid. The three buttons hand the
 * work to core functions: two of them only refill the grid, and `ImpostaSoglie_BTNClick` alone
 * writes the scale back to the model. The constructor leaves the rows blank, so
 * `CaricaValoriAttuali` has to run before the dialog is shown if the user is to see the thresholds
 * in force.
 */
#include "app/finestrascalalegenda.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/analysis/scalalegenda.h"

namespace {

// The grid is built with this many rows, and `celle` and `impostaCelle` loop over the same number,
// so the three stay in step.
constexpr int kRighe = 9;
constexpr int kMargine = 5;
constexpr int kAltezzaPulsante = 22;
const QSize kDimensioneClient(116, 333);

QPushButton* pulsante(const char* nome, const char* testo, QWidget* parent)
{
    auto* p = new QPushButton(QString::fromUtf8(testo), parent);
    p->setObjectName(QString::fromUtf8(nome));
    p->setFixedHeight(kAltezzaPulsante);
    // Qt makes push buttons in a dialog auto-default, and Enter pressed while typing a threshold
    // could then click one.
    p->setAutoDefault(false);
    return p;
}

} // namespace

// The model is held by reference and must outlive the dialog.
TScalaLegenda::TScalaLegenda(core::Modello& modello, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), modello_(modello)
{
    setObjectName(QStringLiteral("TScalaLegenda"));
    setWindowTitle(QStringLiteral("Legend scale"));
    setModal(true);

    auto* colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(kMargine, kMargine, kMargine, kMargine);
    colonna->setSpacing(kMargine);

    Soglie_TAB = new QTableWidget(kRighe, 1, this);
    Soglie_TAB->setObjectName(QStringLiteral("Soglie_TAB"));
    auto* intestazione = new QTableWidgetItem(QStringLiteral("Thresholds"));
    Soglie_TAB->setHorizontalHeaderItem(0, intestazione);
    Soglie_TAB->horizontalHeader()->setStretchLastSection(true);
    Soglie_TAB->verticalHeader()->hide();
    Soglie_TAB->verticalHeader()->setDefaultSectionSize(Soglie_TAB->fontMetrics().height() + 8);
    Soglie_TAB->setSelectionMode(QAbstractItemView::SingleSelection);
    Soglie_TAB->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Each row gets its item here, which lets `impostaCelle` use `item(r, 0)` without a null
    // check.
    for (int r = 0; r < kRighe; ++r)
        Soglie_TAB->setItem(r, 0, new QTableWidgetItem);
    colonna->addWidget(Soglie_TAB, 1);

    ImpostaSoglie_BTN = pulsante("ImpostaSoglie_BTN", "Set thresholds", this);
    ValoriStandard_BTN = pulsante("ValoriStandard_BTN", "Standard values", this);
    UniformaSoglie_BTN = pulsante("UniformaSoglie_BTN", "Uniform thresholds", this);
    for (QPushButton* p : {ImpostaSoglie_BTN, ValoriStandard_BTN, UniformaSoglie_BTN})
        colonna->addWidget(p);
    connect(ImpostaSoglie_BTN, &QPushButton::clicked, this, &TScalaLegenda::ImpostaSoglie_BTNClick);
    connect(ValoriStandard_BTN, &QPushButton::clicked, this, &TScalaLegenda::ValoriStandard_BTNClick);
    connect(UniformaSoglie_BTN, &QPushButton::clicked, this, &TScalaLegenda::UniformaSoglie_BTNClick);

    resize(kDimensioneClient);
    if (const QScreen* schermo = QGuiApplication::primaryScreen()) {
        QRect area(QPoint(0, 0), kDimensioneClient);
        area.moveCenter(schermo->availableGeometry().center());
        move(area.topLeft());
    }
}

std::vector<std::string> TScalaLegenda::celle() const
{
    std::vector<std::string> testi;
    // Yields one text per row whatever the grid holds, so an index in the result is a row number;
    // a missing item counts as empty text.
    for (int r = 0; r < kRighe; ++r) {
        const QTableWidgetItem* cella = Soglie_TAB->item(r, 0);
        testi.push_back(cella ? cella->text().toStdString() : std::string());
    }
    return testi;
}

void TScalaLegenda::impostaCelle(const std::vector<std::string>& testi)
{
    for (int r = 0; r < kRighe; ++r) {
        const auto i = static_cast<std::size_t>(r);
        // A list shorter than the grid blanks the remaining rows, and texts beyond the last row
        // are ignored.
        Soglie_TAB->item(r, 0)->setText(i < testi.size() ? QString::fromStdString(testi[i]) : QString());
    }
}

void TScalaLegenda::CaricaValoriAttuali()
{
    impostaCelle(core::CaricaValoriAttuali(modello_.legenda.ScalaEnergie, modello_.formato));
}

void TScalaLegenda::ImpostaSoglie_BTNClick()
{
    const core::EsitoImpostaSoglie esito =
        core::ImpostaSoglie(modello_.legenda.ScalaEnergie, celle(), modello_.formato);
    // Stored before the outcome is tested, so the model takes the returned scale even when a row
    // failed; only a complete one closes the dialog.
    modello_.legenda.ScalaEnergie = esito.ScalaEnergie;
    if (esito.completo) {
        accept();
        return;
    }
    // The hook is empty until somebody sets it, and calling an empty std::function throws.
    if (messaggio)
        messaggio(QString::fromStdString(esito.errore), QMessageBox::Critical);
}

void TScalaLegenda::ValoriStandard_BTNClick()
{
    impostaCelle(core::SoglieStandard());
}

void TScalaLegenda::UniformaSoglie_BTNClick()
{
    const core::EsitoSoglieUniformi esito =
        core::SoglieUniformi(modello_.risultati.EnergiaMassimaDiCollisioneRilevata);
    // A message comes in place of thresholds: the grid keeps its texts, and the return holds even
    // when no hook is set to show it.
    if (!esito.messaggio.empty()) {
        if (messaggio)
            messaggio(QString::fromStdString(esito.messaggio), QMessageBox::Information);
        return;
    }
    impostaCelle(esito.celle);
}
