/*
 * Shows a message of any length in a window that fits the screen. `mostraMessaggio` asks
 * `troppoLungo` and gives short texts to a plain message box, the others to the dialog, whose
 * constructor measures the text in the editor's font to set the tab stops and choose its size.
 * Both ways pass the text through `righeUnix`, so splitting at LF leaves no CR at the end of a
 * line.
 */
#include "app/finestramessaggio.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

namespace {

// Both limits are still allowed in a message box: 16 lines of 100 characters fit, a 17th line or a
// 101st character calls for the dialog.
constexpr int kRigheMassime = 16;
constexpr int kCaratteriMassimi = 100;

QString righeUnix(QString testo)
{
    testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return testo;
}

// Icons other than the three named fall back to the information sign; the constructor skips the
// call for NoIcon.
QStyle::StandardPixmap pittogramma(QMessageBox::Icon icona)
{
    switch (icona) {
    case QMessageBox::Warning:
        return QStyle::SP_MessageBoxWarning;
    case QMessageBox::Critical:
        return QStyle::SP_MessageBoxCritical;
    case QMessageBox::Question:
        return QStyle::SP_MessageBoxQuestion;
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

} // namespace

FinestraMessaggio::FinestraMessaggio(const QString& testo, QMessageBox::Icon icona, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FinestraMessaggio"));
    setWindowTitle(QStringLiteral("Sonnambulo"));
    auto* colonna = new QVBoxLayout(this);
    auto* riga = new QHBoxLayout;
    colonna->addLayout(riga, 1);
    if (icona != QMessageBox::NoIcon) {
        auto* simbolo = new QLabel(this);
        const int lato = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        simbolo->setPixmap(style()->standardIcon(pittogramma(icona), nullptr, this).pixmap(lato, lato));
        simbolo->setAlignment(Qt::AlignTop);
        riga->addWidget(simbolo);
    }
    testo_ = new QPlainTextEdit(righeUnix(testo), this);
    testo_->setObjectName(QStringLiteral("Testo"));
    testo_->setReadOnly(true);
    testo_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    testo_->setFrameShape(QFrame::NoFrame);
    // The editor takes the window's background colour, so the text reads as a label and not as an
    // input field.
    QPalette sfondo = testo_->palette();
    sfondo.setColor(QPalette::Base, palette().color(QPalette::Window));
    testo_->setPalette(sfondo);
    riga->addWidget(testo_, 1);
    auto* pulsanti = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(pulsanti, &QDialogButtonBox::accepted, this, &QDialog::accept);
    colonna->addWidget(pulsanti);

    // Columns separated by tabs stay on one line each, every column as wide as its widest cell,
    // and the box scrolls sideways; plain text wraps, anywhere if a word is too long.
    const QFontMetrics misure(testo_->font());
    const QStringList righe = righeUnix(testo).split(QLatin1Char('\n'));
    QList<int> colonne;
    int larghezza = 0;
    for (const QString& r : righe) {
        const QStringList celle = r.split(QLatin1Char('\t'));
        // The last cell of a line has no tab after it and so widens no column; a line without tabs
        // adds none.
        for (qsizetype c = 0; c + 1 < celle.size(); ++c) {
            if (colonne.size() <= c)
                colonne.append(0);
            colonne[c] =
                std::max(colonne[c], misure.horizontalAdvance(celle[c]) + 2 * misure.averageCharWidth());
        }
    }
    QList<QTextOption::Tab> fermate;
    int x = 0;
    // Positions are running sums: columns of 40 and 60 pixels put the stops at 40 and 100.
    for (int w : colonne)
        fermate.append(QTextOption::Tab(x += w, QTextOption::LeftTab));
    for (const QString& r : righe) {
        const QStringList celle = r.split(QLatin1Char('\t'));
        const qsizetype n = celle.size() - 1;
        // After n tabs the last cell starts at stop n - 1. That stop exists because the first loop
        // made a column for every tab of every line. Adding the cell's own width gives the full
        // width of the line.
        const int inizio = n > 0 ? fermate[n - 1].position : 0;
        larghezza = std::max(larghezza, inizio + misure.horizontalAdvance(celle.last()));
    }
    // Wrapping would break the columns, so it is turned off in both the document and the editor.
    // Without tabs the text may wrap, and the width is capped at 70 average characters.
    if (!fermate.isEmpty()) {
        QTextOption opzione = testo_->document()->defaultTextOption();
        opzione.setTabs(fermate);
        opzione.setWrapMode(QTextOption::NoWrap);
        testo_->document()->setDefaultTextOption(opzione);
        testo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    } else {
        larghezza = std::min(larghezza, 70 * misure.averageCharWidth());
    }
    // The text's size plus fixed allowances, cut to 85% of the free screen area. The 320 by 160
    // minimum is applied last, so it wins over that cut.
    QSize voluta(larghezza + 120, misure.lineSpacing() * static_cast<int>(righe.size() + 1) + 80);
    if (const QScreen* schermo = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QSize disponibile = schermo->availableGeometry().size() * 0.85;
        voluta = voluta.boundedTo(disponibile);
    }
    resize(voluta.expandedTo(QSize(320, 160)));
}

QString FinestraMessaggio::testo() const
{
    return testo_->toPlainText();
}

bool FinestraMessaggio::troppoLungo(const QString& testo)
{
    const QStringList righe = righeUnix(testo).split(QLatin1Char('\n'));
    if (righe.size() > kRigheMassime)
        return true;
    return std::any_of(righe.begin(), righe.end(),
                       [](const QString& r) { return r.size() > kCaratteriMassimi; });
}

void mostraMessaggio(QWidget* parent, const QString& testo, QMessageBox::Icon icona)
{
    if (FinestraMessaggio::troppoLungo(testo)) {
        FinestraMessaggio finestra(testo, icona, parent);
        finestra.exec();
        return;
    }
    QMessageBox box(icona, QStringLiteral("Sonnambulo"), righeUnix(testo), QMessageBox::Ok, parent);
    box.exec();
}
