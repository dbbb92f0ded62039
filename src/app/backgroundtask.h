#pragma once

#include <functional>

#include <QObject>
#include <QString>

class QThread;

/// Runs one piece of long work at a time away from the user-interface thread, so that the windows
/// keep answering. An exception that leaves the work is caught and becomes the error text of the
/// outcome; the completion is then called on the thread this object lives on, once the work has
/// ended. The same work can also run synchronously, on the caller's thread, with the same outcome
/// and completion: the tests do so to follow a command step by step.
///
/// Whatever the work touches must outlive it: the owner calls `wait()` before tearing that down.
class BackgroundTask : public QObject {
    Q_OBJECT

public:
    /// How the work ended.
    struct Outcome {
        bool succeeded = false; ///< the work returned normally
        QString error;          ///< the text of the exception that stopped it, when it did not
    };
    using Work = std::function<void()>;
    using Completion = std::function<void(const Outcome& outcome)>;

    explicit BackgroundTask(QObject* parent = nullptr);
    /// Waits for work still running; its completion is not called any more.
    ~BackgroundTask() override;

    /// Starts `work` on a worker thread and returns at once; `completion` follows on this object's
    /// thread. Refused (false, nothing run) while other work is running.
    bool start(Work work, Completion completion);
    /// Runs `work` on the calling thread, then `completion`; refused as `start` is.
    bool runSynchronously(Work work, Completion completion);

    /// True from the start of the work until just before its completion is called, so that the
    /// completion may start the next work.
    bool isRunning() const { return running_; }
    /// Blocks until work started in the background has returned.
    void wait();

private:
    static Outcome execute(const Work& work);

    QThread* thread_ = nullptr;
    bool running_ = false;
};
