#pragma once

#include "KeepScreenAwake.h"
#include "MpvPlayer.h"

#include <QObject>
#include <QString>
#include <memory>

// A player as a player screen holds it. open() starts the engine and makes the player; registerPlayer()
// enters it in the player registry under the screen's player name, which pauses the player registered
// before it (and lets the next one pause it). The display is kept awake while
// the player plays, and from the end of the first buffering (also through a pause for the cache) until
// a failure is shown. end() takes it all down in one order: out of the registry, the stream stopped, the
// player released (playerChanged first, so the view lets go of it), and only then the display let go.
class PlaybackSession : public QObject {
    Q_OBJECT
public:
    explicit PlaybackSession(QString playerName, QObject* parent = nullptr);
    ~PlaybackSession() override;

    // Throws AppError when the engine cannot start. Once per session.
    MpvPlayer* open();
    void registerPlayer();
    MpvPlayer* player() const { return m_player.get(); }

    // The first buffering after the open has ended: the display stays awake from here on.
    void firstBufferingEnded();
    // A failure is shown instead of the picture: no reason to keep the display on.
    void failed();
    bool keepsScreenAwake() const { return m_screenAwake.isEnabled(); }

    void end();

signals:
    void playerChanged();

private:
    void updateScreenAwake();

    const QString m_playerName;
    std::unique_ptr<MpvPlayer> m_player;
    KeepScreenAwake m_screenAwake;
    bool m_awakeAfterLoading = false;
    bool m_registered = false;
    bool m_ended = false;
};
