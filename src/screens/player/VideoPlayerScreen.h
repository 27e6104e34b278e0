#pragma once

#include "EpgListing.h"
#include "core/Channel.h"
#include "playback/KeepScreenAwake.h"
#include "playback/MpvPlayer.h"
#include "ui/Screen.h"

#include <QCoroTask>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>
#include <optional>

class GlobalVideoManager;

// Plays one live channel, movie or episode: builds its stream URL, plays it through libmpv, reconnects
// after playback errors, and hands a movie's or episode's progress to the watch progress store. Owns the
// state of its on-screen controls; its view (VideoPlayerScreenView.qml) only binds to it.
class VideoPlayerScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the screens that open a player")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString streamType READ streamType CONSTANT)
    Q_PROPERTY(bool isLive READ isLive CONSTANT)
    Q_PROPERTY(QVariant channel READ channelValue CONSTANT)
    Q_PROPERTY(qint64 streamId READ streamId CONSTANT)
    Q_PROPERTY(QString contentId READ contentId NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(double totalDuration READ totalDuration NOTIFY changed)
    Q_PROPERTY(int retryCount READ retryCount NOTIFY changed)
    Q_PROPERTY(int maxRetries READ maxRetries CONSTANT)
    Q_PROPERTY(bool isStreamOffline READ isStreamOffline NOTIFY changed)
    Q_PROPERTY(MpvPlayer* player READ player NOTIFY playerChanged)
    // Controls.
    Q_PROPERTY(bool showControls READ showControls NOTIFY changed)
    Q_PROPERTY(bool controlsFadedIn READ controlsFadedIn NOTIFY changed) // direction of the 300 ms fade
    Q_PROPERTY(bool isFullScreen READ isFullScreen NOTIFY changed)
    Q_PROPERTY(bool showSubtitleOptions READ showSubtitleOptions NOTIFY changed)
    Q_PROPERTY(bool subtitlesEnabled READ subtitlesEnabled NOTIFY changed)
    Q_PROPERTY(int selectedSubtitleIndex READ selectedSubtitleIndexValue NOTIFY changed) // -1: none
    Q_PROPERTY(bool showVolumeSlider READ showVolumeSlider NOTIFY changed)
    Q_PROPERTY(bool volumeSliderFadedIn READ volumeSliderFadedIn NOTIFY changed) // the 200 ms fade
    Q_PROPERTY(double volume READ volume NOTIFY changed)
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY changed)
    Q_PROPERTY(double playbackSpeed READ playbackSpeed NOTIFY changed)
    Q_PROPERTY(QString playbackSpeedLabel READ playbackSpeedLabel NOTIFY changed)
    Q_PROPERTY(bool speedMenuOpen READ speedMenuOpen NOTIFY changed)
    Q_PROPERTY(QVariantList speedOptions READ speedOptions CONSTANT)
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
    static constexpr auto kHideControlsDelay = std::chrono::seconds(4);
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
    MpvPlayer* player() const { return m_player.get(); }
    bool isDisposed() const { return m_disposed; }
    bool keepsScreenAwake() const { return m_screenAwake.isEnabled(); }

    bool showControls() const { return m_showControls; }
    bool controlsFadedIn() const { return m_controlsFadedIn; }
    bool isFullScreen() const { return m_isFullScreen; }
    bool showSubtitleOptions() const { return m_showSubtitleOptions; }
    bool subtitlesEnabled() const { return m_subtitlesEnabled; }
    std::optional<int> selectedSubtitleIndex() const { return m_selectedSubtitleIndex; }
    int selectedSubtitleIndexValue() const { return m_selectedSubtitleIndex.value_or(-1); }
    bool showVolumeSlider() const { return m_showVolumeSlider; }
    bool volumeSliderFadedIn() const { return m_volumeSliderFadedIn; }
    double volume() const { return m_volume; }
    bool isMuted() const { return m_isMuted; }
    double playbackSpeed() const { return m_playbackSpeed; }
    QString playbackSpeedLabel() const { return speedLabel(m_playbackSpeed); }
    bool speedMenuOpen() const { return m_speedMenuOpen; }
    QVariantList speedOptions() const;
    bool hideControlsTimerRunning() const { return m_hideTimerRunning; }

    void start() override;
    void dispose() override;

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

    // Controls (view actions).
    Q_INVOKABLE void close();
    Q_INVOKABLE void _toggleControls();
    Q_INVOKABLE void _startHideControlsTimer();
    Q_INVOKABLE void _resetHideControlsTimer();
    Q_INVOKABLE void playOrPause();
    Q_INVOKABLE void _seekRelative(int seconds);
    Q_INVOKABLE void _showSpeedMenu();
    Q_INVOKABLE void choosePlaybackSpeed(double speed);
    Q_INVOKABLE void closeSpeedMenu();
    Q_INVOKABLE void _toggleSubtitleOptions();
    // Writes the track list to the console and gives the panel's options: {label, selected, index}, the
    // first being "None" (index -1).
    Q_INVOKABLE QVariantList _buildModernSubtitleSelection();
    Q_INVOKABLE void setSubtitlesEnabled(bool enabled);
    Q_INVOKABLE void chooseSubtitleOption(int index);
    Q_INVOKABLE void _toggleVolumeSlider();
    Q_INVOKABLE void setVolumeFromSlider(double value);
    Q_INVOKABLE void _toggleFullScreen();
    // Keyboard: M mutes, or gives back the volume from before; a key shows the controls as a pointer
    // move does and restarts their hide timer.
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void showControlsForInput();
    Q_INVOKABLE QString _formatDuration(double seconds) const { return formatDuration(seconds); }
    Q_INVOKABLE double _getOptimalAspectRatio(double windowWidth, double windowHeight) const {
        return optimalAspectRatio(windowWidth, windowHeight);
    }

    // The rules behind the controls, by themselves.
    static QString formatDuration(double seconds);
    static QString _getLanguageName(const std::optional<QString>& code);
    static QString subtitleLabel(const MediaTrack& track, int index);
    static double optimalAspectRatio(double windowWidth, double windowHeight);
    static QString speedLabel(double speed);
    struct SeasonEpisode {
        std::optional<QString> season;
        std::optional<QString> episode;
    };
    static SeasonEpisode seasonAndEpisode(const QString& name);
    static QString contentIdFor(const Channel& channel);

signals:
    void changed();
    void playerChanged();
    void epgLoadingChanged();

private:
    void rebuild() { emit changed(); }
    // A result that arrives after the screen closed changes nothing. Static, and reading through `self`:
    // once the screen is deleted, even a member call on it (its vtable checked) touches freed memory.
    static bool alive(const QPointer<VideoPlayerScreen>& self) { return self && !self->m_disposed; }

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
    enum class HideRule { HideUnlessSubtitlePanel, HideAll };
    void startHideTimer(HideRule rule);
    QCoro::Task<> runHideTimer(quint64 generation, HideRule rule);
    void cancelHideTimer();
    void selectSubtitle(const std::optional<int>& index);
    void followEngineSubtitle();
    void updateScreenAwake();

    const Channel m_channel;
    const std::optional<std::chrono::milliseconds> m_startPosition;
    const bool m_playAfterResume;
    GlobalVideoManager& m_videoManager;

    QString m_streamUrl;
    QString m_contentId;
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
    bool m_disposed = false;
    std::unique_ptr<MpvPlayer> m_player;
    KeepScreenAwake m_screenAwake;
    bool m_awakeAfterLoading = false;

    bool m_showControls = true;
    bool m_controlsFadedIn = false;
    bool m_isFullScreen = false;
    bool m_showSubtitleOptions = false;
    bool m_subtitlesEnabled = true;
    std::optional<int> m_selectedSubtitleIndex;
    bool m_subtitleChosenByUser = false;
    bool m_showVolumeSlider = false;
    bool m_volumeSliderFadedIn = false;
    double m_volume = 1.0;
    bool m_isMuted = false;
    double m_volumeBeforeMute = 1.0;
    double m_playbackSpeed = 1.0;
    bool m_speedMenuOpen = false;
    quint64 m_hideTimerGeneration = 0;
    bool m_hideTimerRunning = false;

    EpgListingModel* m_epgListings = new EpgListingModel(this);
    bool m_isLoadingEpg = false;
};
