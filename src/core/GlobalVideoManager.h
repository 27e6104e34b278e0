#pragma once

#include <QString>
#include <functional>
#include <optional>

// Keeps at most one player playing: registering a player first pauses the one registered before.
// It never resumes a player. One instance for the process, used from the UI thread only.
class GlobalVideoManager {
public:
    static GlobalVideoManager& instance();

    // Pauses the registered player (if any), then remembers this one and how to pause it.
    void registerPlayer(const QString& playerId, std::function<void()> pauseAction);
    // Runs the registered pause action; the registration stays.
    void pauseCurrentPlayer();
    // Forgets the registration when `playerId` is the registered id. Ids are compared, not actions: of
    // two screens registered under one id, the first to leave clears the registration.
    void unregisterPlayer(const QString& playerId);

    const std::optional<QString>& currentPlayerId() const { return m_currentPlayerId; }

    GlobalVideoManager(const GlobalVideoManager&) = delete;
    GlobalVideoManager& operator=(const GlobalVideoManager&) = delete;

private:
    GlobalVideoManager() = default;
    static GlobalVideoManager* _instance;

    std::optional<QString> m_currentPlayerId;
    std::function<void()> m_pauseCallback;
};
