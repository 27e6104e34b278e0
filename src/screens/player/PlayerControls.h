#pragma once

#include "core/WorkScope.h"
#include "playback/MpvPlayer.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

class PlaybackSession;

// The state of the movie and live player's on-screen controls, reached from its view as screen.controls:
// whether they show (and the 4 s timer that hides them), full screen, the subtitle panel and choice, the
// volume slider and volume, and the speed menu and speed. Choices go to the session's player when there
// is one; the player screen keeps the stream, its retries, progress and guide.
class PlayerControls : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the player screen")
    Q_PROPERTY(bool showControls READ showControls NOTIFY visibilityChanged)
    Q_PROPERTY(bool controlsFadedIn READ controlsFadedIn NOTIFY visibilityChanged) // the 300 ms fade
    Q_PROPERTY(bool isFullScreen READ isFullScreen NOTIFY fullScreenChanged)
    Q_PROPERTY(bool showSubtitleOptions READ showSubtitleOptions NOTIFY subtitlePanelChanged)
    Q_PROPERTY(bool subtitlesEnabled READ subtitlesEnabled NOTIFY subtitleChanged)
    Q_PROPERTY(int selectedSubtitleIndex READ selectedSubtitleIndexValue NOTIFY subtitleChanged) // -1: none
    Q_PROPERTY(bool showVolumeSlider READ showVolumeSlider NOTIFY volumeSliderChanged)
    Q_PROPERTY(
        bool volumeSliderFadedIn READ volumeSliderFadedIn NOTIFY volumeSliderChanged) // the 200 ms fade
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY volumeChanged)
    Q_PROPERTY(double playbackSpeed READ playbackSpeed NOTIFY speedChanged)
    Q_PROPERTY(QString playbackSpeedLabel READ playbackSpeedLabel NOTIFY speedChanged)
    Q_PROPERTY(bool speedMenuOpen READ speedMenuOpen NOTIFY speedMenuChanged)
    Q_PROPERTY(QVariantList speedOptions READ speedOptions CONSTANT)

public:
    static constexpr auto kHideControlsDelay = std::chrono::seconds(4);

    explicit PlayerControls(PlaybackSession& playback, QObject* parent = nullptr);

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

    // The controls show at the start and stay until the first tap or control use.
    void fadeInAtStart();
    // The screen is leaving: the hide timer stops and nothing fades in again.
    void end();

    Q_INVOKABLE void _toggleControls();
    Q_INVOKABLE void _startHideControlsTimer();
    Q_INVOKABLE void _resetHideControlsTimer();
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

    // The rules behind the labels, by themselves.
    static QString _getLanguageName(const std::optional<QString>& code);
    static QString subtitleLabel(const MediaTrack& track, int index);
    static QString speedLabel(double speed);

signals:
    void visibilityChanged(); // showControls and controlsFadedIn
    void fullScreenChanged();
    void subtitlePanelChanged();
    void subtitleChanged(); // subtitlesEnabled and selectedSubtitleIndex
    void volumeSliderChanged();
    void volumeChanged(); // volume and isMuted
    void speedChanged();
    void speedMenuChanged();

private:
    static constexpr QByteArrayView kHideTimerLane = "hide controls";
    enum class HideRule { HideUnlessSubtitlePanel, HideAll };
    void startHideTimer(HideRule rule);
    QCoro::Task<> runHideTimer(HideRule rule);
    void cancelHideTimer();
    void setVisibility(bool shown, bool fadedIn);
    void setSubtitlePanel(bool shown);
    void setVolumeSlider(bool shown, bool fadedIn);
    void setSpeedMenu(bool open);
    void selectSubtitle(const std::optional<int>& index);
    void followEngineSubtitle();
    MpvPlayer* player() const;

    PlaybackSession& m_playback;
    WorkScope m_work;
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
    bool m_hideTimerRunning = false;
};
