#include "app/backgroundtask.h"

#include <exception>
#include <memory>

#include <QThread>

BackgroundTask::BackgroundTask(QObject* parent) : QObject(parent) {}

BackgroundTask::~BackgroundTask()
{
    wait();
    // The completion was queued to this object and goes with it.
    delete thread_;
}

bool BackgroundTask::start(Work work, Completion completion)
{
    if (running_)
        return false;
    running_ = true;
    auto outcome = std::make_shared<Outcome>();
    thread_ = QThread::create([work = std::move(work), outcome] { *outcome = execute(work); });
    // The thread announces its end from the worker side; the connection queues the completion here.
    connect(thread_, &QThread::finished, this, [this, outcome, completion = std::move(completion)] {
        thread_->deleteLater();
        thread_ = nullptr;
        running_ = false;
        if (completion)
            completion(*outcome);
    });
    thread_->start();
    return true;
}

bool BackgroundTask::runSynchronously(Work work, Completion completion)
{
    if (running_)
        return false;
    running_ = true;
    const Outcome outcome = execute(work);
    running_ = false;
    if (completion)
        completion(outcome);
    return true;
}

void BackgroundTask::wait()
{
    if (thread_)
        thread_->wait();
}

BackgroundTask::Outcome BackgroundTask::execute(const Work& work)
{
    Outcome outcome;
    try {
        work();
        outcome.succeeded = true;
    } catch (const std::exception& e) {
        outcome.error = QString::fromStdString(e.what());
    } catch (...) {
        // Nothing may escape a worker thread: the program would end on the spot.
        outcome.error = QStringLiteral("Unexpected error.");
    }
    return outcome;
}
