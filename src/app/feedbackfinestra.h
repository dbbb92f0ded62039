#pragma once

#include <atomic>
#include <cstdint>

#include <QObject>
#include <QPointer>

#include "core/support/feedback.h"

class QCheckBox;
class QProgressBar;
class ConsoleEdit;

/// Adapts the core's feedback to the main window: progress moves `barra`, ticking
/// "Stop analysis" cancels, messages go to the console. Safe to call from a worker thread:
/// the widgets are only touched on the user-interface thread, through queued calls, and the
/// progress bar only when the shown value changes.
class FeedbackFinestra : public QObject, public core::Feedback {
    Q_OBJECT

public:
    FeedbackFinestra(QProgressBar* barra, QCheckBox* ferma, ConsoleEdit* console, QObject* parent = nullptr);

    void progress(std::int64_t done, std::int64_t total) override;
    bool canceled() const override;
    void message(core::Severity severity, std::string_view text) override;

    /// Empties the progress bar before new work starts; the cancel request stays with the check box,
    /// which the commands untick themselves before a run.
    void azzera();

private:
    QPointer<QProgressBar> barra_;
    QPointer<ConsoleEdit> console_;
    std::atomic<bool> annullato_{false};
    std::atomic<int> ultimoValore_{-1};
};
