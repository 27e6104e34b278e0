#include "GlobalVideoManager.h"

#include <QtDebug>

GlobalVideoManager* GlobalVideoManager::_instance = nullptr;

GlobalVideoManager& GlobalVideoManager::instance() {
    // Never destroyed: player screens keep the reference for as long as they live.
    if (!_instance)
        _instance = new GlobalVideoManager();
    return *_instance;
}

void GlobalVideoManager::registerPlayer(const QString& playerId, std::function<void()> pauseAction) {
    pauseCurrentPlayer();
    m_currentPlayerId = playerId;
    m_pauseCallback = std::move(pauseAction);
    qInfo().noquote() << QStringLiteral("✅ Video Manager: Registered player \"%1\"").arg(playerId);
}

void GlobalVideoManager::pauseCurrentPlayer() {
    if (!m_pauseCallback)
        return;
    qInfo().noquote() << QStringLiteral("⏸️ Video Manager: Pausing current player \"%1\"")
                             .arg(m_currentPlayerId.value_or(QString()));
    // A copy: the action may register or unregister a player while it runs.
    const std::function<void()> pause = m_pauseCallback;
    pause();
}

void GlobalVideoManager::unregisterPlayer(const QString& playerId) {
    if (!m_currentPlayerId || *m_currentPlayerId != playerId)
        return;
    qInfo().noquote() << QStringLiteral("❌ Video Manager: Unregistered player \"%1\"").arg(playerId);
    m_currentPlayerId.reset();
    m_pauseCallback = nullptr;
}
