#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <map>
#include <memory>

// Work an object starts that goes on after a co_await (an answer from the portal, the database, a timer)
// may come back to an object that has been closed or deleted, or find that a newer call of the same work
// has begun. Every screen owns a scope (Screen::scope()), ended when the screen leaves the stack; an object
// a screen uses for such work owns one too. The work takes a ticket before it waits, and drops what it
// brought when the ticket has gone stale:
//
//     const auto ticket = scope().ticket();           // stale once the screen is closed or deleted
//     const auto ticket = scope().latest("reload");   // ... or once a newer "reload" has begun
//     co_await ...;
//     if (ticket.stale())
//         co_return;
//
// A ticket holds no pointer to its owner, so it may be asked after the owner has been deleted.
class WorkScope {
    struct State {
        bool ended = false;
        std::map<QByteArray, quint64> latest; // lane -> number of its newest ticket
    };

public:
    class Ticket {
    public:
        bool stale() const;

    private:
        friend class WorkScope;
        std::shared_ptr<const State> m_state;
        QByteArray m_lane; // empty: the ticket is not in a lane
        quint64 m_number = 0;
    };

    WorkScope();
    ~WorkScope();
    WorkScope(const WorkScope&) = delete;
    WorkScope& operator=(const WorkScope&) = delete;

    // Stale once the scope has ended.
    Ticket ticket() const;
    // Stale once the scope has ended or a newer ticket of the same lane has been taken: the latest call wins.
    Ticket latest(QByteArrayView lane);
    // A lane of its own for each object, e.g. one for each list of episodes on a page.
    Ticket latestFor(const void* subject);
    // The tickets of the lane taken so far go stale, as if a newer one had been taken (a timer stopped).
    void cancel(QByteArrayView lane);

    // Every ticket goes stale, those taken later too. A scope also ends when it is deleted.
    void end();
    bool ended() const { return m_state->ended; }

private:
    Ticket inLane(QByteArray key);
    static QByteArray laneKey(QByteArrayView lane);

    std::shared_ptr<State> m_state;
};
