#pragma once

#include <atomic>
#include <cstdint>

#include <QObject>
#include <QPointer>

#include "core/support/feedback.h"

class QCheckBox;
class QProgressBar;
class ConsoleEdit;

/// Adapts the core's feedback to a window: progress moves a progress bar, ticking a stop box
/// cancels (the bar then stays where it was), messages go to a console. Safe to call from a worker thread:
/// the widgets are only touched on the user-interface thread, through queued calls, and the progress bar only
/// when the shown value changes.
class WindowFeedback : public QObject, public core::Feedback {
    Q_OBJECT

public:
    WindowFeedback(QProgressBar* bar, QCheckBox* stop, ConsoleEdit* console, QObject* parent = nullptr);

    void progress(std::int64_t done, std::int64_t total) override;
    bool canceled() const override;
    void message(core::Severity severity, std::string_view text) override;

    /// Empties the progress bar before new work starts (updates of earlier work still queued are
    /// dropped); the cancel request stays with the stop box, which the commands untick themselves
    /// before a run.
    void reset();

private:
    QPointer<QProgressBar> bar_;
    QPointer<ConsoleEdit> console_;
    std::atomic<bool> canceled_{false};
    std::atomic<int> lastValue_{-1};
    std::atomic<int> generation_{0}; ///< counts the resets: a queued update of an older one is dropped
};
