#pragma once

#include "EpgListing.h"
#include "PlayerControls.h"
#include "core/Channel.h"
#include "playback/MpvPlayer.h"
#include "playback/PlaybackSession.h"
#include "ui/Screen.h"

#include <QCoroTask>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>
#include <optional>

// Plays one live channel, movie or episode: builds its stream URL, plays it through libmpv, reconnects
// after playback errors, and hands a movie's or episode's progress to the watch progress store. The
// player itself is a PlaybackSession, the state of the on-screen controls a PlayerControls; its view
// (VideoPlayerScreenView.qml) only binds to them.
class VideoPlayerScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the screens that open a player")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString streamType READ streamType CONSTANT)
    Q_PROPERTY(bool isLive READ isLive CONSTANT)
    Q_PROPERTY(QVariant channel READ channelValue CONSTANT)
    Q_PROPERTY(qint64 streamId READ streamId CONSTANT)
    Q_PROPERTY(QString contentId READ contentId CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadStateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY loadStateChanged)
    Q_PROPERTY(double totalDuration READ totalDuration NOTIFY durationChanged)
    Q_PROPERTY(int retryCount READ retryCount NOTIFY loadStateChanged)
    Q_PROPERTY(int maxRetries READ maxRetries CONSTANT)
    Q_PROPERTY(bool isStreamOffline READ isStreamOffline NOTIFY loadStateChanged)
    Q_PROPERTY(MpvPlayer* player READ player NOTIFY playerChanged)
    Q_PROPERTY(PlayerControls* controls READ controls CONSTANT)
    // The live channel's short programme guide.
    Q_PROPERTY(EpgListingModel* epgListings READ epgListings CONSTANT)
    Q_PROPERTY(bool isLoadingEpg READ isLoadingEpg NOTIFY epgLoadingChanged)

public:
    VideoPlayerScreen(Channel channel, std::optional<std::chrono::milliseconds> startPosition,
                      bool playAfterResume, QObject* parent = nullptr);
    ~VideoPlayerScreen() override;
    QUrl viewUrl() const override;

    static constexpr int kMaxRetries = 10;
    // A stream that ends this soon after it was opened ended while loading. The first such ends reopen
    // at once; from the fourth in a row reopening waits 1, 2, 4 ... up to 30 s, and the tenth is final.
    static constexpr auto kQuickEnd = std::chrono::seconds(5);
    static constexpr int kQuickEndsReopenedAtOnce = 3;
    static constexpr int kMaxQuickEnds = 10;
    static constexpr auto kLongestReopenWait = std::chrono::seconds(30);
    static constexpr auto kPlayAfterSeekDelay = std::chrono::milliseconds(500);
    static const QString kPlayerId; // "main_player"

    const Channel& channel() const { return m_channel; }
    qint64 streamId() const { return m_channel.streamId; }
    QString title() const { return m_channel.name; }
    QString streamType() const { return m_channel.streamType.value_or(QString()); }
    bool isLive() const { return streamType() == QLatin1String("live"); }
    QVariant channelValue() const { return QVariant::fromValue(m_channel); }
    QString contentId() const { return m_contentId; }
    bool isLoading() const { return m_isLoading; }
    QString errorMessage() const { return m_errorMessage; }
    double totalDuration() const { return m_totalDuration; }
    int retryCount() const { return m_retryCount; }
    int maxRetries() const { return kMaxRetries; }
    bool isStreamOffline() const { return m_isStreamOffline; }
    bool hasSeekedToStart() const { return m_hasSeekedToStart; }
    double lastSavedPosition() const { return m_lastSavedPosition; }
    MpvPlayer* player() const { return m_playback.player(); }
    bool keepsScreenAwake() const { return m_playback.keepsScreenAwake(); }

    PlayerControls* controls() { return &m_controls; }

    void start() override;

    QCoro::Task<> _initializePlayer();
    QCoro::Task<> _saveProgress(double positionSeconds);
    void _saveProgressPeriodically(double positionSeconds);
    // The short guide of a live channel, once per screen; failures only show on the console.
    QCoro::Task<> _fetchEpgListings();
    EpgListingModel* epgListings() const { return m_epgListings; }
    bool isLoadingEpg() const { return m_isLoadingEpg; }
    // The guide panel's "CATCH-UP TV": the catch-up guide of this channel.
    Q_INVOKABLE void openCatchupGuide();
    // Filled in by the movie details panel.
    void _fetchMovieDetails() {}

    // View actions; the controls' own are on controls().
    Q_INVOKABLE void close();
    Q_INVOKABLE void playOrPause();
    Q_INVOKABLE void _seekRelative(int seconds);
    Q_INVOKABLE QString _formatDuration(double seconds) const { return formatDuration(seconds); }
    Q_INVOKABLE double _getOptimalAspectRatio(double windowWidth, double windowHeight) const {
        return optimalAspectRatio(windowWidth, windowHeight);
    }

    // The rules behind the controls, by themselves.
    static QString formatDuration(double seconds);
    static double optimalAspectRatio(double windowWidth, double windowHeight);
    struct SeasonEpisode {
        std::optional<QString> season;
        std::optional<QString> episode;
    };
    static SeasonEpisode seasonAndEpisode(const QString& name);
    static QString contentIdFor(const Channel& channel);

signals:
    void loadStateChanged(); // isLoading, errorMessage, retryCount, isStreamOffline
    void durationChanged();
    void playerChanged();
    void epgLoadingChanged();

protected:
    void dispose() override;

private:
    void rebuild() { emit loadStateChanged(); }

    void onDuration(double seconds);
    void onPosition(double seconds);
    void onBuffering(bool buffering);
    QCoro::Task<> onCompleted();
    QCoro::Task<> onPlayerError(QString error);
    void onCertificateRefused();
    // Offline or refused: later errors and ends of the media change nothing.
    bool finallyFailed() const { return m_isStreamOffline || m_certificateRefused; }
    // Final: the error view says the stream is offline; the console says why.
    void markStreamOffline(const QString& why);
    QCoro::Task<> playAfterResumeSeek();

    const Channel m_channel;
    const std::optional<std::chrono::milliseconds> m_startPosition;
    const bool m_playAfterResume;

    QString m_streamUrl;
    const QString m_contentId;
    bool m_isLoading = true;
    QString m_errorMessage;
    double m_totalDuration = 0;
    double m_lastSavedPosition = 0;
    double m_lastPosition = 0;
    bool m_hasSeekedToStart = false;
    int m_retryCount = 0;
    qint64 m_openedAtMs = 0; // when the stream was last opened (or reopened)
    int m_quickEnds = 0;     // ends in a row that came within kQuickEnd of opening
    bool m_isStreamOffline = false;
    bool m_certificateRefused = false; // final, like offline
    bool m_started = false;
    PlaybackSession m_playback;
    PlayerControls m_controls{m_playback};

    EpgListingModel* m_epgListings = new EpgListingModel(this);
    bool m_isLoadingEpg = false;
};
