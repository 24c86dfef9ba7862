// Threads that are stopped and joined, the recursive lock, and the clock and
// sleep that pace the polling loops.

#include "platform/recursivemutex.h"
#include "platform/recursivemutexlocker.h"
#include "platform/steadyclock.h"
#include "platform/thread.h"
#include "tests/support/testmain.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <atomic>
#include <memory>

class TestThreadLock : public QObject
{
    Q_OBJECT

private slots:
    void startStopJoin();
    void destructorStopsAndJoins();
    void waitForStopWakesAtOnce();
    void waitForStopTimesOut();
    void failedStart();
    void startWhileRunningIsRefused();
    void restartAfterJoin();
    void joinFromOwnThreadRefused();
    void recursiveLock();
    void lockExcludesOtherThreads();
    void lockerReleasesOnScopeExit();
    void clockIsSteadyAndSleepWaits();
};

// Once join returns, the loop can no longer run, so turns stays fixed through the following 10 ms.
void TestThreadLock::startStopJoin()
{
    Thread thread;
    QVERIFY(!thread.isStarted());
    std::atomic_int turns{0};
    QVERIFY(thread.start([&] {
        while (!thread.stopRequested()) {
            ++turns;
            SteadyClock::sleepMs(1);
        }
    }));
    QVERIFY(thread.isStarted());
    // Polls until the body has run at least once, so the stop interrupts a running loop.
    QTRY_VERIFY(turns > 0);
    thread.requestStop();
    QVERIFY(thread.join());
    QVERIFY(!thread.isStarted());
    const int after = turns;
    SteadyClock::sleepMs(10);
    QCOMPARE(turns.load(), after);
}

void TestThreadLock::destructorStopsAndJoins()
{
    std::atomic_bool finished{false};
    std::atomic_int timedOut{0};
    {
        // The block scope makes the Thread's destructor run at the closing brace. finished being
        // true afterwards shows that the destructor both stopped the body and waited for it.
        // timedOut being 0 shows the wait ended on the stop, not after 60000 ms.
        auto thread = std::make_unique<Thread>();
        Thread *self = thread.get();
        QVERIFY(thread->start([self, &finished, &timedOut] {
            // A long pacing sleep, as the refresh loop's, must not hold up
            // the owner's destruction: the stop ends it, not its time.
            while (!self->waitForStop(60000))
                ++timedOut;
            finished = true;
        }));
    }
    QVERIFY(finished);
    QCOMPARE(timedOut.load(), 0);
}

void TestThreadLock::waitForStopWakesAtOnce()
{
    Thread thread;
    std::atomic_bool woken{false};
    std::atomic_bool waiting{false};
    QVERIFY(thread.start([&] {
        waiting = true;
        woken = thread.waitForStop(60000);
    }));
    // Ensures the body has begun before the stop is requested.
    QTRY_VERIFY(waiting);
    thread.requestStop();
    thread.join();
    // True: ended by the stop, not by its minute running out.
    QVERIFY(woken);
}

void TestThreadLock::waitForStopTimesOut()
{
    // Never started. Its waitForStop still waits out its whole time and returns false.
    Thread thread;
    // Its time runs out first, then it returns.
    const QDeadlineTimer wait(30);
    QVERIFY(!thread.waitForStop(30));
    QVERIFY(wait.hasExpired());
}

void TestThreadLock::failedStart()
{
    // Makes the next two start calls fail. runs ending at 1 shows that the bodies of failed starts
    // never run.
    Thread::failStartsForTesting(2);
    std::atomic_int runs{0};
    Thread first;
    Thread second;
    Thread third;
    QVERIFY(!first.start([&] { ++runs; }));
    QVERIFY(!first.isStarted());
    QVERIFY(!second.start([&] { ++runs; }));
    QVERIFY(third.start([&] { ++runs; }));
    third.join();
    first.join(); // nothing to join: harmless
    QCOMPARE(runs.load(), 1);
    // A null function is refused.
    QVERIFY(!Thread().start(nullptr));
}

void TestThreadLock::startWhileRunningIsRefused()
{
    Thread thread;
    std::atomic_int runs{0};
    QVERIFY(thread.start([&] {
        ++runs;
        thread.waitForStop(60000);
    }));
    // Refused while the first body is still waiting, and its function never runs, so runs is 1,
    // not 11.
    QVERIFY(!thread.start([&] { runs += 10; }));
    thread.requestStop();
    thread.join();
    QCOMPARE(runs.load(), 1);
}

void TestThreadLock::restartAfterJoin()
{
    // A stop asked for in the first run must not stop the second at once.
    Thread thread;
    QVERIFY(thread.start([&] { thread.waitForStop(60000); }));
    thread.requestStop();
    thread.join();
    std::atomic_bool stoppedAtStart{true};
    // A new start clears the earlier stop request, so stopRequested reads false at once.
    QVERIFY(thread.start([&] { stoppedAtStart = thread.stopRequested(); }));
    thread.join();
    QVERIFY(!stoppedAtStart);
}

void TestThreadLock::joinFromOwnThreadRefused()
{
    Thread thread;
    std::atomic_int joined{-1};
    std::atomic_bool current{false};
    std::atomic_bool go{false};
    // The body waits for go so that the main thread checks isCurrentThread while the thread is
    // alive.
    QVERIFY(thread.start([&] {
        while (!go) {
            SteadyClock::sleepMs(1);
        }
        current = thread.isCurrentThread();
        // A join from inside the thread itself returns false (joined is 0), while the owner's join
        // succeeds.
        joined = thread.join() ? 1 : 0;
    }));
    QVERIFY(!thread.isCurrentThread());
    go = true;
    QVERIFY(thread.join());
    QVERIFY(current);
    QCOMPARE(joined.load(), 0);
}

void TestThreadLock::recursiveLock()
{
    // Three holds in all (lock, lock, tryLock); two unlocks leave one.
    RecursiveMutex mutex;
    QVERIFY(mutex.isValid());
    QVERIFY(mutex.lock());
    QVERIFY(mutex.lock());
    QVERIFY(mutex.tryLock());
    mutex.unlock();
    mutex.unlock();
    // Still held once: another thread cannot take it yet.
    std::atomic_int otherGot{-1};
    Thread other;
    QVERIFY(other.start([&] {
        const bool got = mutex.tryLock();
        if (got)
            mutex.unlock();
        otherGot = got ? 1 : 0;
    }));
    other.join();
    QCOMPARE(otherGot.load(), 0);
    mutex.unlock();
    // The same Thread object is started again after its join. With the last hold released, another
    // thread's tryLock succeeds.
    QVERIFY(other.start([&] {
        const bool got = mutex.tryLock();
        if (got)
            mutex.unlock();
        otherGot = got ? 1 : 0;
    }));
    other.join();
    QCOMPARE(otherGot.load(), 1);
}

void TestThreadLock::lockExcludesOtherThreads()
{
    RecursiveMutex mutex;
    // A plain int guarded only by the mutex: 4 × 20000 = 80000 comes out exact only if no
    // increment was lost.
    int counter = 0;
    constexpr int PerThread = 20000;
    Thread threads[4];
    for (Thread &t : threads) {
        QVERIFY(t.start([&] {
            for (int i = 0; i < PerThread; ++i) {
                if (mutex.lock()) {
                    ++counter;
                    mutex.unlock();
                }
            }
        }));
    }
    for (Thread &t : threads)
        t.join();
    QCOMPARE(counter, 4 * PerThread);
}

void TestThreadLock::lockerReleasesOnScopeExit()
{
    RecursiveMutex mutex;
    // Probes from a new thread, because a tryLock in the owning thread would succeed recursively.
    auto heldElsewhere = [&mutex] {
        std::atomic_bool got{false};
        Thread probe;
        probe.start([&] {
            got = mutex.tryLock();
            if (got)
                mutex.unlock();
        });
        probe.join();
        return !got;
    };
    {
        RecursiveMutexLocker outer(mutex);
        QVERIFY(outer.isLocked());
        {
            // Ending the inner locker's scope releases one level only; the outer still holds the
            // lock.
            RecursiveMutexLocker inner(mutex);
            QVERIFY(inner.isLocked());
        }
        QVERIFY(heldElsewhere());
        outer.unlock();
        QVERIFY(!outer.isLocked());
        QVERIFY(!heldElsewhere());
    }
    QVERIFY(!heldElsewhere());
}

void TestThreadLock::clockIsSteadyAndSleepWaits()
{
    QElapsedTimer enclosing;
    enclosing.start();
    const std::int64_t start = SteadyClock::nowNs();
    const std::int64_t startMs = SteadyClock::nowMs();
    SteadyClock::sleepMs(20);
    const double elapsed = SteadyClock::elapsedMs(start);
    const double enclosingMs = double(enclosing.nsecsElapsed()) / 1e6;
    QVERIFY2(elapsed >= 20.0, qPrintable(QString::number(elapsed)));
    // Milliseconds, as Qt's monotonic clock counts them over a span that
    // holds this one, however long the machine took.
    QVERIFY2(elapsed <= enclosingMs, qPrintable(QString("%1 > %2").arg(elapsed).arg(enclosingMs)));
    // 19 rather than 20 allows for both readings being whole milliseconds.
    QVERIFY(SteadyClock::nowMs() - startMs >= 19);
    SteadyClock::sleepMs(0);
    // Zero and negative durations do not wait.
    SteadyClock::sleepMs(-5); // returns at once
    QVERIFY(SteadyClock::nowNs() >= start);
}

ORV_TEST_MAIN_CORE(TestThreadLock)
#include "tst_threadlock.moc"
