#include "app/finestramessaggio.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kRigheMassime = 16;
constexpr int kCaratteriMassimi = 100;

QString righeUnix(QString testo)
{
    testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return testo;
}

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
    QPalette sfondo = testo_->palette();
    sfondo.setColor(QPalette::Base, palette().color(QPalette::Window));
    testo_->setPalette(sfondo);
    riga->addWidget(testo_, 1);
    auto* pulsanti = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(pulsanti, &QDialogButtonBox::accepted, this, &QDialog::accept);
    colonna->addWidget(pulsanti);

    // As large as the text wants, but never past the screen: the text scrolls instead.
    const QFontMetrics misure(testo_->font());
    const QStringList righe = righeUnix(testo).split(QLatin1Char('\n'));
    int larghezza = 0;
    for (const QString& r : righe)
        larghezza = std::max(larghezza, misure.horizontalAdvance(r));
    QSize voluta(std::min(larghezza + 40, 70 * misure.averageCharWidth()) + 80,
                 misure.lineSpacing() * static_cast<int>(righe.size() + 1) + 80);
    if (const QScreen* schermo = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QSize disponibile = schermo->availableGeometry().size() * 0.8;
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
