#pragma once

#include "core/Channel.h"
#include "playback/MpvPlayer.h"
#include "playback/PlaybackSession.h"
#include "ui/Screen.h"

#include <QCoroTask>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// Plays one programme chosen in the catch-up guide (an archived one through its timeshift address, the
// one on air through the live address) in a plain full-window player. It keeps no watch progress and
// does not retry: an error stays on screen until the user goes back and picks the programme again.
class CatchupVideoPlayerScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the catch-up guide")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QVariant channel READ channelValue CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadStateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY loadStateChanged)
    Q_PROPERTY(bool isFullScreen READ isFullScreen NOTIFY fullScreenChanged)
    Q_PROPERTY(MpvPlayer* player READ player NOTIFY playerChanged)

public:
    CatchupVideoPlayerScreen(Channel channel, QString videoUrl, bool autoPlay, QObject* parent = nullptr);
    ~CatchupVideoPlayerScreen() override;
    QUrl viewUrl() const override;

    static const QString kPlayerId;        // "catchup_player"
    static const QString kPlaybackError;   // any error report of the engine
    static const QString kInitializeError; // creating, configuring or opening the player failed
    static constexpr int kSeekStepSeconds = 10;

    const Channel& channel() const { return m_channel; }
    QString title() const { return m_channel.name; }
    QVariant channelValue() const { return QVariant::fromValue(m_channel); }
    const QString& videoUrl() const { return m_videoUrl; }
    bool autoPlay() const { return m_autoPlay; }
    bool isLoading() const { return m_isLoading; }
    QString errorMessage() const { return m_errorMessage; }
    bool isFullScreen() const { return m_isFullScreen; }
    MpvPlayer* player() const { return m_playback.player(); }
    // Whether the display is kept awake: after buffering ended the loading, or while the player plays.
    bool keepsScreenAwake() const { return m_playback.keepsScreenAwake(); }

    void start() override;

    QCoro::Task<> _initializePlayer();

    // View actions.
    Q_INVOKABLE void close();
    Q_INVOKABLE void playOrPause();
    Q_INVOKABLE void _seekRelative(int seconds);
    Q_INVOKABLE void _toggleFullScreen();
    // Escape: leaves full screen first, then goes back to the guide.
    Q_INVOKABLE void _handleEscape();
    Q_INVOKABLE QString _formatPosition(double seconds) const;

signals:
    void loadStateChanged(); // isLoading and errorMessage
    void fullScreenChanged();
    void playerChanged();

protected:
    // Unregisters from the player registry, releases the player (and with it the video output), then
    // lets the display sleep again.
    void dispose() override;

private:
    void onPlayerError(const QString& error);
    void onBuffering(bool buffering);

    const Channel m_channel;
    const QString m_videoUrl;
    const bool m_autoPlay;

    bool m_isLoading = true;
    QString m_errorMessage;
    bool m_isFullScreen = false;
    bool m_started = false;
    PlaybackSession m_playback;
};
