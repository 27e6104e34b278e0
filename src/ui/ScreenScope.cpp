/*
 * Decides when awaited work has gone stale. Each ticket shares the scope's State through a
 * shared_ptr, so it can still read the ended flag after the scope has been destroyed.
 */
#include "ScreenScope.h"

bool ScreenScope::Ticket::stale() const {
    if (!m_state || m_state->ended)
        return true;
    if (m_lane.isEmpty())
        return false;
    const auto newest = m_state->latest.find(m_lane);
    return newest == m_state->latest.end() || newest->second != m_number;
}

ScreenScope::ScreenScope() : m_state(std::make_shared<State>()) {}

ScreenScope::~ScreenScope() {
    end();
}

ScreenScope::Ticket ScreenScope::ticket() const {
    Ticket ticket;
    ticket.m_state = m_state;
    return ticket;
}

ScreenScope::Ticket ScreenScope::latest(QByteArrayView lane) {
    return inLane(QByteArray("name:").append(lane));
}

ScreenScope::Ticket ScreenScope::latest(const void* subject) {
    return inLane(QByteArray("object:") + QByteArray::number(reinterpret_cast<quintptr>(subject), 16));
}

// The key is never empty, which a ticket outside every lane has.
ScreenScope::Ticket ScreenScope::inLane(QByteArray key) {
    Ticket ticket = this->ticket();
    // A new lane starts at 0 in the map, so its first ticket gets 1; the next call makes the entry
    // 2, and ticket 1 no longer matches it.
    ticket.m_number = ++m_state->latest[key];
    ticket.m_lane = std::move(key);
    return ticket;
}

void ScreenScope::end() {
    m_state->ended = true;
}
