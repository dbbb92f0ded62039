/*
 * Checks an object that runs one piece of work at a time, on another thread or on the caller's,
 * and then hands its outcome to a completion on the caller's thread. Work and completion are
 * lambdas writing into locals of the test, so those locals must outlive both. Background
 * completions arrive through the event loop, which is why the tests wait with QTRY macros or qWait
 * instead of blocking.
 */
#include <atomic>
#include <optional>
#include <stdexcept>

#include <QSemaphore>
#include <QTest>
#include <QThread>

#include "app/backgroundtask.h"

using namespace Qt::StringLiterals;

class TestBackgroundTask : public QObject {
    Q_OBJECT

private slots:
    void outcomeAndThreads_data();
    void outcomeAndThreads();
    void refusesSecondWorkWhileRunning();
    void completionMayStartTheNextWork();
    void destructionWaitsAndDropsTheCompletion();
};

void TestBackgroundTask::outcomeAndThreads_data()
{
    QTest::addColumn<bool>("inBackground");
    QTest::addColumn<int>("lancia"); // 0 returns, 1 throws a standard exception, 2 throws anything else
    QTest::addColumn<bool>("riuscito");
    QTest::addColumn<QString>("errore");
    // Two modes by three endings give six rows; the expected outcome depends on the ending alone,
    // never on the mode.
    for (const bool inBackground : {true, false}) {
        const char* modo = inBackground ? "background" : "synchronous";
        QTest::addRow("%s, returns", modo) << inBackground << 0 << true << QString();
        QTest::addRow("%s, standard exception", modo)
            << inBackground << 1 << false << u"linea 3: valore non numerico"_s;
        QTest::addRow("%s, other exception", modo) << inBackground << 2 << false << u"Unexpected error."_s;
    }
}

void TestBackgroundTask::outcomeAndThreads()
{
    QFETCH(bool, inBackground);
    QFETCH(int, lancia);
    QFETCH(bool, riuscito);
    QFETCH(QString, errore);
    BackgroundTask task;
    QThread* threadLavoro = nullptr;
    QThread* threadFine = nullptr;
    // Starts true, so the check below passes only if the completion ran and found the task already
    // free.
    bool inCorsoAllaFine = true;
    std::optional<BackgroundTask::Outcome> esito;
    const auto lavoro = [&] {
        // A plain pointer is enough: the test reads it only after the completion, which follows
        // the work, has set the outcome.
        threadLavoro = QThread::currentThread();
        if (lancia == 1)
            throw std::runtime_error("linea 3: valore non numerico");
        if (lancia == 2)
            throw 42;
    };
    const auto fine = [&](const BackgroundTask::Outcome& o) {
        threadFine = QThread::currentThread();
        inCorsoAllaFine = task.isRunning();
        esito = o;
    };

    QVERIFY(inBackground ? task.start(lavoro, fine) : task.runSynchronously(lavoro, fine));
    // Only the background mode needs waiting; the synchronous one must have set the outcome by the
    // time it returns.
    if (inBackground)
        QTRY_VERIFY_WITH_TIMEOUT(esito.has_value(), 10000);

    QVERIFY(esito.has_value());
    QCOMPARE(esito->succeeded, riuscito);
    QCOMPARE(esito->error, errore);
    QVERIFY(!inCorsoAllaFine);
    QVERIFY(!task.isRunning());
    QCOMPARE(threadFine, QThread::currentThread());
    QCOMPARE(threadLavoro == QThread::currentThread(), !inBackground);
}

void TestBackgroundTask::refusesSecondWorkWhileRunning()
{
    BackgroundTask task;
    // The semaphore starts at zero, so the first work blocks until release() and the refusals are
    // tested while it surely runs, whatever the timing.
    QSemaphore via;
    int fini = 0;
    // Atomic because a work wrongly accepted could run on another thread; completions stay on this
    // one, so fini is a plain int.
    std::atomic<int> secondi{0};
    QVERIFY(task.start([&] { via.acquire(); }, [&](const BackgroundTask::Outcome&) { ++fini; }));
    QVERIFY(task.isRunning());

    QVERIFY(!task.start([&] { ++secondi; }, [&](const BackgroundTask::Outcome&) { ++fini; }));
    QVERIFY(!task.runSynchronously([&] { ++secondi; }, [&](const BackgroundTask::Outcome&) { ++fini; }));
    // Still running after the refusals: the first work has not been let go yet.
    QVERIFY(task.isRunning());
    via.release();
    QTRY_COMPARE_WITH_TIMEOUT(fini, 1, 10000);
    // Runs the event loop a little longer, so that a late second completion would still be
    // counted.
    QTest::qWait(20);
    QCOMPARE(fini, 1);
    QCOMPARE(secondi.load(), 0);
}

void TestBackgroundTask::completionMayStartTheNextWork()
{
    BackgroundTask task;
    QStringList passi;
    task.start([] {},
               [&](const BackgroundTask::Outcome&) {
                   passi << u"primo"_s;
                   // Accepted only if the task counts as finished before it calls the completion.
                   QVERIFY(task.start([] {}, [&](const BackgroundTask::Outcome&) { passi << u"secondo"_s; }));
               });
    QTRY_COMPARE_WITH_TIMEOUT(passi.size(), 2, 10000);
    QCOMPARE(passi, QStringList({u"primo"_s, u"secondo"_s}));
}

void TestBackgroundTask::destructionWaitsAndDropsTheCompletion()
{
    std::atomic<bool> finito{false};
    bool completato = false;
    {
        BackgroundTask task;
        task.start(
            [&] {
                QThread::msleep(100);
                finito = true;
            },
            [&](const BackgroundTask::Outcome&) { completato = true; });
    }
    // The work sleeps 100 ms before setting the flag, so finding it set right after the scope
    // shows that the destructor waited.
    QVERIFY(finito);
    // Gives a completion still queued the chance to run, which would set the flag.
    QTest::qWait(20);
    QVERIFY(!completato);
}

QTEST_MAIN(TestBackgroundTask)
#include "test_backgroundtask.moc"
