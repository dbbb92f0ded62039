/*
 * Carries progress, log lines and the stop request between a working thread and the widgets. Calls
 * from the worker touch only atomics and post lambdas to this object's thread; `azzera` writes to
 * the bar directly, so it belongs on the user-interface thread.
 */
#include "app/feedbackfinestra.h"

#include <algorithm>

#include <QCheckBox>
#include <QProgressBar>

#include "app/console.h"

namespace {

constexpr int kPassi = 1000;

} // namespace

FeedbackFinestra::FeedbackFinestra(QProgressBar* barra, QCheckBox* ferma, ConsoleEdit* console,
                                   QObject* parent)
    : QObject(parent), barra_(barra), console_(console)
{
    if (ferma) {
        // `toggled` reports changes only, so a box already ticked has to be read here.
        annullato_ = ferma->isChecked();
        connect(ferma, &QCheckBox::toggled, this, [this](bool checked) { annullato_ = checked; });
    }
}

void FeedbackFinestra::progress(std::int64_t done, std::int64_t total)
{
    // Scaled to thousandths: 250 of 2000 gives 125. A total of zero or less gives 0.
    const int valore =
        total > 0 ? static_cast<int>(std::clamp<std::int64_t>(done * kPassi / total, 0, kPassi)) : 0;
    // Storing and comparing in one atomic step, so a repeated value posts nothing.
    if (ultimoValore_.exchange(valore) == valore)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, valore] {
            // The bar may be destroyed before the queued call runs; the QPointer is null then.
            if (barra_) {
                barra_->setRange(0, kPassi);
                barra_->setValue(valore);
            }
        },
        Qt::QueuedConnection);
}

bool FeedbackFinestra::canceled() const
{
    return annullato_;
}

void FeedbackFinestra::message(core::Severity, std::string_view text)
{
    // Copied now, because the view's characters may be gone when the queued call runs.
    const QString riga = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QMetaObject::invokeMethod(
        this,
        [this, riga] {
            if (console_)
                console_->aggiungiRiga(riga);
        },
        Qt::QueuedConnection);
}

void FeedbackFinestra::azzera()
{
    // `progress` cannot produce -1, so the first report after a reset is posted even when it is 0.
    ultimoValore_ = -1;
    if (barra_) {
        barra_->setRange(0, kPassi);
        barra_->setValue(0);
    }
}
