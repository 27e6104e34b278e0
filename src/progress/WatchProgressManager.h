#pragma once

#include "WatchProgress.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <chrono>
#include <coroutine>
#include <deque>
#include <memory>
#include <optional>

// The watch progress store: every record lives in the preference "watch_progress" as one JSON object
// keyed by content id. Nothing is kept in memory; each operation reads the value afresh, changes it and
// writes it back. Operations never throw: failures end as one console line.
//
// Operations run one after another, in the order they were started: a save started by the player
// without waiting and a removal from the home screen must not read the same old value and then
// overwrite each other's change.
class WatchProgressManager {
public:
    static WatchProgressManager& instance();

    struct SaveRequest {
        QString contentId;
        QString contentType; // "movie" or "episode"
        std::chrono::milliseconds position{0};
        std::chrono::milliseconds duration{0};
        QString title;
        std::optional<QString> seasonNumber;
        std::optional<QString> episodeNumber;
        std::optional<QString> imageUrl;
        std::optional<QString> extension;
    };

    // Writes nothing before 30 seconds, nor past 90 % of a known duration (an existing record stays).
    QCoro::Task<> saveProgress(SaveRequest request);
    QCoro::Task<std::optional<WatchProgress>> getProgress(QString contentId);
    // Records in progress (more than 5 % and less than 90 % watched), newest first, at most 20.
    QCoro::Task<QList<WatchProgress>> getAllProgress();
    QCoro::Task<> removeProgress(QString contentId);

    static constexpr int kMaxRecords = 100;
    static constexpr int kMaxListed = 20;

    // Where the JSON text is kept. The preferences store unless a test installs another.
    class Storage {
    public:
        virtual ~Storage() = default;
        virtual std::optional<QString> read() = 0;
        virtual QCoro::Task<> write(QString json) = 0;
    };
    // Tests: nullptr goes back to the preferences store. The storage must outlive its use.
    void setStorage(Storage* storage) { m_storage = storage; }

    WatchProgressManager(const WatchProgressManager&) = delete;
    WatchProgressManager& operator=(const WatchProgressManager&) = delete;

private:
    WatchProgressManager() = default;

    // First-come, first-served turns on the UI thread: `co_await nextTurn()` waits for the turn, and the
    // Turn made right after it ends the turn when it goes away.
    class Turn {
    public:
        explicit Turn(WatchProgressManager* owner) : m_owner(owner) {}
        Turn(Turn&& other) noexcept : m_owner(std::exchange(other.m_owner, nullptr)) {}
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        Turn& operator=(Turn&&) = delete;
        ~Turn();

    private:
        WatchProgressManager* m_owner;
    };
    struct TurnAwaiter;
    TurnAwaiter nextTurn();
    void endTurn();

    Storage& storage();

    Storage* m_storage = nullptr;
    bool m_busy = false;
    std::deque<std::coroutine_handle<>> m_waiting;
};
