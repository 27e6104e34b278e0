#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <map>
#include <memory>

// Work a screen starts that goes on after a co_await (an answer from the portal, the database, a timer)
// may come back to a screen that has been closed, or find that a newer call of the same work has begun.
// Such work takes a ticket before it waits, and drops what it brought when the ticket has gone stale:
//
//     const auto ticket = scope().ticket();           // stale once the screen is closed or deleted
//     const auto ticket = scope().latest("reload");   // ... or once a newer "reload" has begun
//     co_await ...;
//     if (ticket.stale())
//         co_return;
//
// A ticket holds no pointer to the screen, so it may be asked after the screen has been deleted.
class ScreenScope {
    struct State {
        bool ended = false;
        std::map<QByteArray, quint64> latest; // lane -> number of its newest ticket
    };

public:
    class Ticket {
    public:
        bool stale() const;

    private:
        friend class ScreenScope;
        std::shared_ptr<const State> m_state;
        QByteArray m_lane; // empty: the ticket is not in a lane
        quint64 m_number = 0;
    };

    ScreenScope();
    ~ScreenScope();
    ScreenScope(const ScreenScope&) = delete;
    ScreenScope& operator=(const ScreenScope&) = delete;

    // Stale once the scope has ended.
    Ticket ticket() const;
    // Stale once the scope has ended or a newer ticket of the same lane has been taken: the latest call wins.
    Ticket latest(QByteArrayView lane);
    // A lane of its own for each object, e.g. one for each list of episodes on a page.
    Ticket latest(const void* subject);

    // Every ticket goes stale, those taken later too. The screen's scope ends when it is closed or deleted.
    void end();
    bool ended() const { return m_state->ended; }

private:
    Ticket inLane(QByteArray key);

    std::shared_ptr<State> m_state;
};
