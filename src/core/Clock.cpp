#include "Clock.h"

#include <QMutex>
#include <QTimer>
#include <algorithm>
#include <unordered_set>

namespace {
SystemClock& systemClock() {
    static SystemClock clock;
    return clock;
}
Clock* g_clock = nullptr;

// Every sleeper that has not been resumed yet. A sleep still pending when the process ends (a time
// limit, a hide timer) is never resumed; listed here, its frame stays reachable instead of being
// reported as lost by the leak checker of checked builds. Never destroyed, so it outlives every sleep.
struct PendingSleepers {
    QMutex mutex;
    std::unordered_set<void*> frames;
};
PendingSleepers& pendingSleepers() {
    static auto* pending = new PendingSleepers;
    return *pending;
}
void addPending(std::coroutine_handle<> sleeper) {
    PendingSleepers& pending = pendingSleepers();
    const QMutexLocker lock(&pending.mutex);
    pending.frames.insert(sleeper.address());
}
void removePending(std::coroutine_handle<> sleeper) {
    PendingSleepers& pending = pendingSleepers();
    const QMutexLocker lock(&pending.mutex);
    pending.frames.erase(sleeper.address());
}

struct SystemSleep {
    std::chrono::milliseconds delay;
    bool await_ready() const noexcept { return delay.count() <= 0; }
    void await_suspend(std::coroutine_handle<> sleeper) {
        addPending(sleeper);
        // Resumed on the thread that sleeps, from its event loop.
        QTimer::singleShot(delay, Qt::PreciseTimer, [sleeper] {
            removePending(sleeper);
            sleeper.resume();
        });
    }
    void await_resume() const noexcept {}
};

} // namespace

Clock& Clock::instance() {
    return g_clock ? *g_clock : systemClock();
}

void Clock::install(Clock* clock) {
    g_clock = clock;
}

qint64 SystemClock::nowMs() const {
    return QDateTime::currentMSecsSinceEpoch();
}

QCoro::Task<> SystemClock::sleep(std::chrono::milliseconds delay) {
    co_await SystemSleep{delay};
}

ManualClock::ManualClock(qint64 startMs) : m_nowMs(startMs) {}

struct ManualClock::Awaiter {
    ManualClock* clock;
    qint64 deadline;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> sleeper) {
        addPending(sleeper);
        clock->m_waits.push_back({deadline, clock->m_order++, sleeper});
    }
    void await_resume() const noexcept {}
};

QCoro::Task<> ManualClock::sleep(std::chrono::milliseconds delay) {
    emit sleepStarted(delay.count());
    co_await Awaiter{this, m_nowMs + delay.count()};
}

qint64 ManualClock::nextDeadlineMs() const {
    qint64 next = -1;
    for (const auto& w : m_waits)
        if (next < 0 || w.deadline < next)
            next = w.deadline;
    return next;
}

void ManualClock::advance(std::chrono::milliseconds by) {
    const qint64 target = m_nowMs + by.count();
    for (;;) {
        auto due = std::min_element(m_waits.begin(), m_waits.end(), [](const Wait& a, const Wait& b) {
            return a.deadline != b.deadline ? a.deadline < b.deadline : a.order < b.order;
        });
        if (due == m_waits.end() || due->deadline > target)
            break;
        m_nowMs = std::max(m_nowMs, due->deadline);
        const std::coroutine_handle<> sleeper = due->sleeper;
        m_waits.erase(due);
        removePending(sleeper);
        sleeper.resume();
    }
    m_nowMs = target;
}
