/*
 * Carries progress, messages and the stop request between a worker and a window: what the work
 * reports is posted to this object's thread as queued calls, while the stop box reaches the work
 * through an atomic flag.
 */
#include "app/windowfeedback.h"

#include <algorithm>

#include <QCheckBox>
#include <QProgressBar>

#include "app/console.h"

namespace {

constexpr int kSteps = 1000;

} // namespace

WindowFeedback::WindowFeedback(QProgressBar* bar, QCheckBox* stop, ConsoleEdit* console, QObject* parent)
    : QObject(parent), bar_(bar), console_(console)
{
    if (stop) {
        canceled_ = stop->isChecked();
        connect(stop, &QCheckBox::toggled, this, [this](bool checked) { canceled_ = checked; });
    }
}

void WindowFeedback::progress(std::int64_t done, std::int64_t total)
{
    // Once stopped, the bar stays where the work stopped.
    if (canceled_)
        return;
    const int value =
        total > 0 ? static_cast<int>(std::clamp<std::int64_t>(done * kSteps / total, 0, kSteps)) : 0;
    // Only whole steps count: 1 of 3 gives 333, and a further call that lands on 333 posts
    // nothing, so frequent reports don't flood the event queue.
    if (lastValue_.exchange(value) == value)
        return;
    const int generation = generation_.load();
    QMetaObject::invokeMethod(
        this,
        [this, value, generation] {
            if (bar_ && generation == generation_.load()) {
                bar_->setRange(0, kSteps);
                bar_->setValue(value);
            }
        },
        Qt::QueuedConnection);
}

bool WindowFeedback::canceled() const
{
    return canceled_;
}

void WindowFeedback::message(core::Severity, std::string_view text)
{
    const QString line = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QMetaObject::invokeMethod(
        this,
        [this, line] {
            if (console_)
                console_->aggiungiRiga(line);
        },
        Qt::QueuedConnection);
}

void WindowFeedback::reset()
{
    ++generation_;
    // -1 lies outside 0 to 1000, so the first value after a reset is posted even when it is 0.
    lastValue_ = -1;
    if (bar_) {
        bar_->setRange(0, kSteps);
        bar_->setValue(0);
    }
}
