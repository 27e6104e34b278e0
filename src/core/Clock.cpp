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

// A one-shot event a sleeping coroutine waits on.
class WakeSignal : public QObject {
    Q_OBJECT
signals:
    void fired();
};
} // namespace

Clock& Clock::instance() { return g_clock ? *g_clock : systemClock(); }

void Clock::install(Clock* clock) { g_clock = clock; }

qint64 SystemClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }

QCoro::Task<> SystemClock::sleep(std::chrono::milliseconds delay) {
    co_await QCoro::sleepFor(delay);
}

ManualClock::ManualClock(qint64 startMs) : m_nowMs(startMs) {}

QCoro::Task<> ManualClock::sleep(std::chrono::milliseconds delay) {
    auto* wake = new WakeSignal;
    m_waits.push_back({m_nowMs + delay.count(), m_order++, wake});
    emit sleepStarted(delay.count());
    co_await qCoro(wake, &WakeSignal::fired);
    wake->deleteLater();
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
        QPointer<QObject> signal = due->signal;
        m_waits.erase(due);
        if (signal)
            QMetaObject::invokeMethod(signal, "fired");
    }
    m_nowMs = target;
}

#include "Clock.moc"
