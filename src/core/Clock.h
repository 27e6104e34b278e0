#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <coroutine>
#include <memory>

// The one source of time: wall-clock now and awaitable waits. Tests install a ManualClock and move
// time instead of sleeping through a 48-hour cache or a 10-second time limit.
class Clock {
public:
    virtual ~Clock() = default;

    virtual qint64 nowMs() const = 0; // milliseconds since the Unix epoch
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }

    // Resumes after `delay` of this clock's time.
    virtual QCoro::Task<> sleep(std::chrono::milliseconds delay) = 0;

    static Clock& instance();
    // Installs another clock for the process (tests). Passing nullptr restores the system clock.
    static void install(Clock* clock);
};

class SystemClock final : public Clock {
public:
    qint64 nowMs() const override;
    QCoro::Task<> sleep(std::chrono::milliseconds delay) override;
};

// Time that moves only when told to. Pending sleeps end, in deadline order, as advance() passes them;
// each sleeper resumes inside advance(), so a test sees its effects as soon as advance() returns.
class ManualClock final : public QObject, public Clock {
    Q_OBJECT
public:
    explicit ManualClock(qint64 startMs = 1'700'000'000'000);

    qint64 nowMs() const override { return m_nowMs; }
    QCoro::Task<> sleep(std::chrono::milliseconds delay) override;

    void setNowMs(qint64 ms) { m_nowMs = ms; }
    void advance(std::chrono::milliseconds by);
    int pendingSleeps() const { return int(m_waits.size()); }
    // Deadline of the earliest pending sleep, in this clock's milliseconds; -1 when none.
    qint64 nextDeadlineMs() const;

signals:
    void sleepStarted(qint64 delayMs);

private:
    struct Wait {
        qint64 deadline;
        quint64 order;
        std::coroutine_handle<> sleeper;
    };
    struct Awaiter;
    qint64 m_nowMs;
    quint64 m_order = 0;
    std::vector<Wait> m_waits;
};
