/*
 * Checks that a manually advanced clock wakes sleepers by deadline, that a clock can be installed
 * globally and removed, and that the system clock really waits.
 */
#include "core/Clock.h"

#include "support/Await.h"
#include <QtTest>

class ClockTest : public QObject {
    Q_OBJECT
private slots:
    void manualClockEndsSleepsInDeadlineOrder() {
        ManualClock clock(1000);
        QStringList order;
        // The name is taken by value because it is read after the suspension, when a referenced
        // argument could be gone.
        auto sleeper = [&](int ms, QString name) -> QCoro::Task<> {
            co_await clock.sleep(std::chrono::milliseconds(ms));
            order << name + "@" + QString::number(clock.nowMs());
        };
        auto a = sleeper(4000, "a");
        auto b = sleeper(2000, "b");
        auto c = sleeper(2000, "c");
        QCOMPARE(clock.pendingSleeps(), 3);
        // Reaches 2999, one short of the 3000 deadline b and c share.
        clock.advance(std::chrono::milliseconds(1999));
        QVERIFY(order.isEmpty());
        clock.advance(std::chrono::milliseconds(1));
        QCOMPARE(order, QStringList({"b@3000", "c@3000"}));
        // Jumps from 3000 to 13000, yet a must see its own deadline, 5000, as the time.
        clock.advance(std::chrono::milliseconds(10000));
        QCOMPARE(order, QStringList({"b@3000", "c@3000", "a@5000"}));
        QCOMPARE(clock.nowMs(), 13000);
    }

    void installedClockIsTheInstance() {
        ManualClock clock(42);
        Clock::install(&clock);
        QCOMPARE(Clock::instance().nowMs(), 42);
        // Uninstalls the local clock before it goes out of scope; wall time must be back.
        Clock::install(nullptr);
        QVERIFY(qAbs(Clock::instance().nowMs() - QDateTime::currentMSecsSinceEpoch()) < 5000);
    }

    void systemClockSleeps() {
        SystemClock clock;
        QElapsedTimer timer;
        timer.start();
        awaitTask(clock.sleep(std::chrono::milliseconds(50)));
        // Leaves 5 ms of slack for a timer that fires early.
        QVERIFY(timer.elapsed() >= 45);
    }
};

QTEST_GUILESS_MAIN(ClockTest)
#include "tst_clock.moc"
