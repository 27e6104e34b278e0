/*
 * Carries one player through a one-way life of open(), registerPlayer() and end(), the last also
 * run by the destructor. m_ended is never cleared, so a finished session cannot be opened again.
 * Whether the display stays on is worked out afresh in updateScreenAwake() from the flags and the
 * player.
 */
#include "PlaybackSession.h"

#include "PlaybackEngine.h"
#include "core/AppError.h"
#include "core/GlobalVideoManager.h"

#include <QPointer>

PlaybackSession::PlaybackSession(QString playerName, QObject* parent)
    : QObject(parent), m_playerName(std::move(playerName)) {}

PlaybackSession::~PlaybackSession() {
    end();
}

MpvPlayer* PlaybackSession::open() {
    if (m_ended || m_player)
        throw AppError(QStringLiteral("The player has already been opened"));
    PlaybackEngine::initialize();
    m_player = std::make_unique<MpvPlayer>(MpvPlayer::outputForThisProcess());
    MpvPlayer* player = m_player.get();
    connect(player, &MpvPlayer::playingChanged, this, &PlaybackSession::updateScreenAwake);
    emit playerChanged(); // the view makes its VideoView for it
    return player;
}

void PlaybackSession::registerPlayer() {
    if (m_ended || !m_player || m_registered)
        return;
    // The QPointer turns null with the player, so a callback called late does nothing.
    GlobalVideoManager::instance().registerPlayer(m_playerName,
                                                  [player = QPointer<MpvPlayer>(m_player.get())] {
                                                      if (player)
                                                          player->pause();
                                                  });
    m_registered = true;
}

void PlaybackSession::firstBufferingEnded() {
    m_awakeAfterLoading = true;
    updateScreenAwake();
}

void PlaybackSession::failed() {
    m_awakeAfterLoading = false;
    updateScreenAwake();
}

void PlaybackSession::updateScreenAwake() {
    // After the first buffering a player with playing() false still gives true through
    // m_awakeAfterLoading; m_ended overrides both.
    m_screenAwake.setEnabled(!m_ended && (m_awakeAfterLoading || (m_player && m_player->playing())));
}

void PlaybackSession::end() {
    if (m_ended)
        return;
    m_ended = true;
    if (m_registered)
        GlobalVideoManager::instance().unregisterPlayer(m_playerName);
    if (m_player) {
        m_player->stop();
        // Moved out before the signal, so that listeners already see player() return null while
        // the object itself still exists.
        std::unique_ptr<MpvPlayer> player = std::move(m_player);
        emit playerChanged();
        player.reset();
    }
    m_awakeAfterLoading = false;
    updateScreenAwake();
}
