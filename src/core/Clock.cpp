#include "Clock.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <algorithm>

namespace {
SystemClock& systemClock() {
    static SystemClock clock;
    return clock;
}
Clock* g_clock = nullptr;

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
    co_await QCoro::sleepFor(delay);
}

ManualClock::ManualClock(qint64 startMs) : m_nowMs(startMs) {}

struct ManualClock::Awaiter {
    ManualClock* clock;
    qint64 deadline;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> sleeper) {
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
        sleeper.resume();
    }
    m_nowMs = target;
}
