#pragma once

#include "core/AppError.h"

#include <QCoroTask>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <atomic>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

struct mpv_handle;

// A URL the engine could not load (refused, missing, not media). Also reported through
// MpvPlayer::errorOccurred, like every playback error.
class StreamLoadError : public AppError {
public:
    using AppError::AppError;
    QString text() const override { return message(); }
};

// One entry of the engine's subtitle or audio track list. The lists start with the two choices "auto"
// and "no"; the real tracks follow from index 2.
struct MediaTrack {
    QString id; // the engine's track id, or "auto" / "no"
    std::optional<QString> title;
    std::optional<QString> language;
    std::optional<int> channels;
};
Q_DECLARE_METATYPE(MediaTrack)

// One libmpv player. Engine events and observed properties arrive as Qt signals on the UI thread;
// commands are sent without waiting for the engine, except open(), which resumes once the URL has
// loaded or failed.
class MpvPlayer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the player screens")
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(double bufferedPosition READ bufferedPosition NOTIFY bufferedPositionChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY bufferingChanged)
    Q_PROPERTY(double speed READ speed NOTIFY speedChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY mutedChanged)

public:
    // Render: frames go to a VideoView (vo=libmpv), sound to the system. None: no picture and no sound
    // (vo=null, ao=null), for running without a window.
    enum class Output { Render, None };

    explicit MpvPlayer(Output output, QObject* parent = nullptr);
    // With a window the picture goes to a VideoView; without one (tests, tools) the engine runs blind.
    static Output outputForThisProcess();
    ~MpvPlayer() override;

    Output output() const { return m_output; }

    // Resumes once a VideoView has made its render context for this player (at once for Output::None).
    // A URL must not be opened before: the engine would start without its video output.
    QCoro::Task<> waitForVideoOutput();
    bool videoOutputReady() const { return m_videoOutputReady; }

    // Opens `url` playing or paused, from `startSeconds`, replacing what was open. Resumes when the
    // engine has loaded it; throws StreamLoadError when it could not, also when the engine refused the
    // request at once (the error is also reported through errorOccurred), or AppError when another open
    // replaced it or the player went away first.
    QCoro::Task<> open(QString url, bool play, double startSeconds = 0);
    // The loadfile command open() sends; the start position is not part of it.
    static QList<QByteArray> loadfileCommand(const QString& url);
    // The error text of a load that failed because the server's TLS certificate was refused.
    static inline const QString kCertificateRefused =
        QStringLiteral("the stream server's certificate was refused");

    // Sets an engine property and resumes once the engine has applied it; throws AppError when the
    // engine refused it or the player went away first.
    QCoro::Task<> setEngineProperty(QString name, QString value);

    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void playOrPause();
    // Absolute seek, in seconds.
    Q_INVOKABLE void seek(double seconds);
    // Seek by `seconds` from the current position, or from where a seek under way is going, kept
    // between the start and the end.
    Q_INVOKABLE void seekRelative(int seconds);
    Q_INVOKABLE void stop();
    Q_INVOKABLE void setSpeed(double factor);
    // 0 to 100.
    Q_INVOKABLE void setVolume(double volume);
    Q_INVOKABLE void setMuted(bool muted);
    void setSubtitleTrack(const MediaTrack& track);
    void setAudioTrack(const MediaTrack& track);

    double position() const { return m_position; }
    double duration() const { return m_duration; }
    double bufferedPosition() const { return m_bufferedPosition; }
    bool playing() const { return m_playing; }
    bool buffering() const { return m_buffering; }
    double speed() const { return m_speed; }
    double volume() const { return m_volume; }
    bool muted() const { return m_muted; }
    const QList<MediaTrack>& subtitleTracks() const { return m_subtitleTracks; }
    const QList<MediaTrack>& audioTracks() const { return m_audioTracks; }
    // The selected subtitle track id ("no" when none).
    QString subtitleTrackId() const { return m_subtitleTrackId; }

    // For VideoView: the engine handle, shared so that it outlives the render context made from it.
    std::shared_ptr<mpv_handle> sharedHandle() const { return m_handle; }
    // Called by VideoView, on the UI thread, once the render context exists.
    void setVideoOutputReady();

signals:
    void positionChanged(double seconds);
    void durationChanged(double seconds);
    void bufferedPositionChanged(double seconds);
    void playingChanged(bool playing);
    void bufferingChanged(bool buffering);
    void speedChanged();
    void volumeChanged();
    void mutedChanged();
    void tracksChanged();
    // The end of the media was reached.
    void completed();
    // Playback failed; the text is the engine's description.
    void errorOccurred(const QString& error);
    // A load failed because the server's certificate did not check out; errorOccurred follows.
    void certificateRefused();
    void fileLoaded();
    void playbackRestarted();
    void videoOutputReadyChanged();

private:
    struct Pending; // one awaited open, or the wait for the video output
    struct PendingAwaiter;

    static void onWakeup(void* context);
    void drainEvents();
    void handleEvent(const struct mpv_event& event);
    void setBuffering(bool buffering);
    void updatePlaying();
    void finishOpen(int64_t entryId, std::exception_ptr failure);
    int64_t startLoad(const QString& url, bool play, double startSeconds);
    void resetStart();
    void reportFailedLoads();
    void setPropertyAsync(const char* name, const QString& value);
    void setPropertyAsync(const char* name, double value);
    void setFlagAsync(const char* name, bool value);

    Output m_output;
    std::shared_ptr<mpv_handle> m_handle;
    std::atomic<bool> m_drainQueued{false};
    bool m_draining = false;
    bool m_drainAgain = false;

    bool m_videoOutputReady = false;
    std::vector<std::shared_ptr<Pending>> m_outputWaits;
    std::vector<std::pair<int64_t, std::shared_ptr<Pending>>> m_opens; // by playlist entry id
    // Awaited property changes, by reply id (0 is left to the changes nobody waits for).
    std::vector<std::pair<uint64_t, std::shared_ptr<Pending>>> m_propertyReplies;
    uint64_t m_nextReplyId = 1;

    int64_t m_currentEntryId = -1;
    int64_t m_latestEntryId = -1;
    int64_t m_startSetForEntry = -1; // the load the start property was set for
    struct FailedLoad {
        int64_t entryId;
        QString error;
        int refusalsBefore; // PlaybackEngine::certificateRefusals() when the load began
    };
    std::vector<FailedLoad> m_failedLoads;
    int m_refusalsBeforeLoad = 0;
    bool m_hasFile = false;
    bool m_paused = false;
    double m_position = 0;
    double m_duration = 0;
    double m_bufferedPosition = 0;
    bool m_playing = false;
    bool m_buffering = false;
    bool m_loading = false;
    bool m_pausedForCache = false;
    bool m_eofReached = false;
    double m_speed = 1.0;
    double m_volume = 100;
    bool m_muted = false;
    QList<MediaTrack> m_subtitleTracks;
    QList<MediaTrack> m_audioTracks;
    QString m_subtitleTrackId = QStringLiteral("no");
};
