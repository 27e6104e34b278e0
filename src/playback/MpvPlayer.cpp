#include "MpvPlayer.h"

#include "MpvLibrary.h"
#include "PlaybackEngine.h"
#include "core/AppSettings.h"
#include "core/FreedMemory.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QThread>
#include <QtDebug>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

enum Observed : uint64_t {
    kDuration = 1,
    kTimePos,
    kCacheTime,
    kPausedForCache,
    kEofReached,
    kPause,
    kTrackList,
    kSpeed,
    kVolume,
    kMute,
    kSid,
};

// Ending an mpv core waits for its threads; that happens on a thread of its own so that neither the
// UI nor the render thread stalls, and the thread is drained before the application object goes.
class HandleReaper {
public:
    static HandleReaper& instance() {
        static HandleReaper* reaper = new HandleReaper();
        return *reaper;
    }
    void release(mpv_handle* handle) {
        if (!m_context) {
            Mpv::api().terminate_destroy(handle);
            return;
        }
        QMetaObject::invokeMethod(
            m_context,
            [handle] {
                Mpv::api().terminate_destroy(handle);
                // The decoders' buffers, freed in their threads' arenas, go back to the system.
                FreedMemory::handBack();
            },
            Qt::QueuedConnection);
    }

private:
    HandleReaper() {
        if (!QCoreApplication::instance())
            return;
        m_thread = new QThread();
        m_thread->setObjectName(QStringLiteral("mpv-release"));
        m_context = new QObject();
        m_context->moveToThread(m_thread);
        m_thread->start();
        qAddPostRoutine([] { instance().shutDown(); });
    }
    void shutDown() {
        if (!m_thread)
            return;
        // Queued releases run in order: once this no-op has run, every earlier release has too.
        QMetaObject::invokeMethod(
            m_context, [] {}, Qt::BlockingQueuedConnection);
        QMetaObject::invokeMethod(
            m_context, [context = m_context] { delete context; }, Qt::BlockingQueuedConnection);
        m_context = nullptr;
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    QThread* m_thread = nullptr;
    QObject* m_context = nullptr;
};

QString text(const char* utf8) {
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

const mpv_node* mapValue(const mpv_node& map, const char* key) {
    if (map.format != MPV_FORMAT_NODE_MAP)
        return nullptr;
    for (int i = 0; i < map.u.list->num; ++i)
        if (std::strcmp(map.u.list->keys[i], key) == 0)
            return &map.u.list->values[i];
    return nullptr;
}

std::optional<QString> optionalText(const mpv_node& map, const char* key) {
    const mpv_node* value = mapValue(map, key);
    if (!value || value->format != MPV_FORMAT_STRING)
        return std::nullopt;
    return text(value->u.string);
}

std::optional<int64_t> optionalInteger(const mpv_node& map, const char* key) {
    const mpv_node* value = mapValue(map, key);
    if (!value || value->format != MPV_FORMAT_INT64)
        return std::nullopt;
    return value->u.int64;
}

std::exception_ptr replaced() {
    return std::make_exception_ptr(AppError(QStringLiteral("The stream was replaced before it loaded")));
}

// The certificate authorities for HTTPS streams, as a file: FFmpeg's GnuTLS and OpenSSL back ends (Linux,
// the BSDs) need one; Windows and macOS back ends use the system's store. Empty when there is none.
QString certificateAuthorities() {
    const QString configured = AppSettings::current().streamCaFile;
    if (!configured.isEmpty()) {
        if (QFileInfo(configured).isReadable())
            return configured;
        qInfo().noquote()
            << QStringLiteral("Setting stream_ca_file ignored: %1 cannot be read").arg(configured);
    }
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Debian, Ubuntu, Arch; Fedora, RHEL; openSUSE; Alpine and the BSDs.
    for (const char* path :
         {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt", "/etc/ssl/ca-bundle.pem",
          "/etc/ssl/cert.pem", "/usr/local/share/certs/ca-root-nss.crt"}) {
        if (QFileInfo(QString::fromLatin1(path)).isReadable())
            return QString::fromLatin1(path);
    }
#endif
    return {};
}

QList<MediaTrack> choices() {
    return {MediaTrack{QStringLiteral("auto"), std::nullopt, std::nullopt, std::nullopt},
            MediaTrack{QStringLiteral("no"), std::nullopt, std::nullopt, std::nullopt}};
}

} // namespace

struct MpvPlayer::Pending {
    bool done = false;
    std::exception_ptr failure;
    std::coroutine_handle<> waiter;

    void finish(std::exception_ptr error) {
        if (done)
            return;
        done = true;
        failure = error;
        if (waiter)
            std::exchange(waiter, nullptr).resume();
    }
};

// Holds a plain pointer and is awaited as a named object: GCC 12 destroys an aggregate temporary inside
// a co_await expression twice, which would release a shared_ptr member once too often.
struct MpvPlayer::PendingAwaiter {
    Pending* pending;
    bool await_ready() const noexcept { return pending->done; }
    void await_suspend(std::coroutine_handle<> waiter) { pending->waiter = waiter; }
    void await_resume() const {
        if (pending->failure)
            std::rethrow_exception(pending->failure);
    }
};

MpvPlayer::MpvPlayer(Output output, QObject* parent) : QObject(parent), m_output(output) {
    PlaybackEngine::initialize();
    mpv_handle* handle = Mpv::api().create();
    if (!handle)
        throw AppError(QStringLiteral("libmpv could not create a player"));
    HandleReaper::instance();
    m_handle =
        std::shared_ptr<mpv_handle>(handle, [](mpv_handle* h) { HandleReaper::instance().release(h); });

    const auto require = [&](const char* name, const char* value) {
        const int error = Mpv::api().set_option_string(handle, name, value);
        if (error < 0)
            throw AppError(
                QStringLiteral("libmpv refused %1=%2: %3")
                    .arg(QLatin1String(name), QLatin1String(value), text(Mpv::api().error_string(error))));
    };
    require("vo", output == Output::Render ? "libmpv" : "null");
    if (output == Output::None)
        require("ao", "null");
    require("ytdl", "no");
    // Stream URLs carry the user name and password: never to a server whose certificate does not check
    // out. libmpv does not verify certificates unless told to.
    require("tls-verify", "yes");
    if (const QString authorities = certificateAuthorities(); !authorities.isEmpty())
        require("tls-ca-file", authorities.toLocal8Bit().constData());
    require("force-seekable", "yes");
    // Keeps the last frame at the end, where eof-reached reports the end of the media.
    require("keep-open", "yes");
    require("idle", "yes");
    require("terminal", "no");
    require("input-default-bindings", "no");
    require("input-vo-keyboard", "no");
    require("osc", "no");
    require("load-scripts", "no");
    require("volume-max", "100");
    // Fit inside the view keeping the shape, centred on black, cheap scaling.
    for (const auto& [name, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"keepaspect", "yes"},
             {"scale", "bilinear"},
             {"dscale", "bilinear"},
             {"cscale", "bilinear"},
             {"audio-client-name", "Vantora Player"},
             // A stream that sends nothing for this long is given up and reconnected (the engine's own
             // default, 60 s, leaves a frozen picture for a minute when a server stalls).
             {"network-timeout", "20"},
             // The built-in scripts (statistics, console, profiles) have no use here.
             {"load-stats-overlay", "no"},
             {"load-osd-console", "no"},
             {"load-auto-profiles", "no"},
             // Subtitles: white, 32, regular, on translucent black, centred, 16 from the sides, 24 up.
             {"sub-font-size", "32"},
             {"sub-color", "#FFFFFFFF"},
             {"sub-back-color", "#AA000000"},
             {"sub-bold", "no"},
             {"sub-border-size", "0"},
             {"sub-align-x", "center"},
             {"sub-margin-x", "16"},
             {"sub-margin-y", "24"},
         }) {
        if (const int error = Mpv::api().set_option_string(handle, name, value); error < 0)
            qWarning().noquote() << QStringLiteral("libmpv ignored %1=%2: %3")
                                        .arg(QLatin1String(name), QLatin1String(value),
                                             text(Mpv::api().error_string(error)));
    }
    // The engine's own lines go through Qt logging, where every console line is masked.
    Mpv::api().request_log_messages(handle, "info");
    Mpv::api().observe_property(handle, kDuration, "duration", MPV_FORMAT_DOUBLE);
    Mpv::api().observe_property(handle, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    Mpv::api().observe_property(handle, kCacheTime, "demuxer-cache-time", MPV_FORMAT_DOUBLE);
    Mpv::api().observe_property(handle, kPausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    Mpv::api().observe_property(handle, kEofReached, "eof-reached", MPV_FORMAT_FLAG);
    Mpv::api().observe_property(handle, kPause, "pause", MPV_FORMAT_FLAG);
    Mpv::api().observe_property(handle, kTrackList, "track-list", MPV_FORMAT_NODE);
    Mpv::api().observe_property(handle, kSpeed, "speed", MPV_FORMAT_DOUBLE);
    Mpv::api().observe_property(handle, kVolume, "volume", MPV_FORMAT_DOUBLE);
    Mpv::api().observe_property(handle, kMute, "mute", MPV_FORMAT_FLAG);
    Mpv::api().observe_property(handle, kSid, "sid", MPV_FORMAT_STRING);
    if (const int error = Mpv::api().initialize(handle); error < 0)
        throw AppError(
            QStringLiteral("libmpv could not start: %1").arg(text(Mpv::api().error_string(error))));

    m_subtitleTracks = choices();
    m_audioTracks = choices();
    m_videoOutputReady = output == Output::None;
    // Set last: from here on the engine may call back into this object, from any of its threads.
    Mpv::api().set_wakeup_callback(handle, &MpvPlayer::onWakeup, this);
    onWakeup(this);
}

MpvPlayer::Output MpvPlayer::outputForThisProcess() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        for (QWindow* window : windows)
            if (qobject_cast<QQuickWindow*>(window))
                return Output::Render;
    }
    return Output::None;
}

MpvPlayer::~MpvPlayer() {
    mpv_handle* handle = m_handle.get();
    // After this returns the engine no longer calls back into this object.
    Mpv::api().set_wakeup_callback(handle, nullptr, nullptr);
    const char* stopCommand[] = {"stop", nullptr};
    Mpv::api().command_async(handle, 0, stopCommand);

    // Whoever still waits learns that the player is gone, from the event loop rather than from
    // inside this destructor.
    std::vector<std::shared_ptr<Pending>> waiting;
    for (auto& [id, pending] : m_opens)
        waiting.push_back(pending);
    for (auto& pending : m_outputWaits)
        waiting.push_back(pending);
    for (auto& [id, pending] : m_propertyReplies)
        waiting.push_back(pending);
    m_opens.clear();
    m_outputWaits.clear();
    m_propertyReplies.clear();
    if (!waiting.empty() && QCoreApplication::instance()) {
        const auto failure = std::make_exception_ptr(AppError(QStringLiteral("The player was released")));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [waiting = std::move(waiting), failure] {
                for (const auto& pending : waiting)
                    pending->finish(failure);
            },
            Qt::QueuedConnection);
    }
    // A VideoView may still hold the handle until its render context is gone.
    m_handle.reset();
}

void MpvPlayer::onWakeup(void* context) {
    auto* self = static_cast<MpvPlayer*>(context);
    if (!self->m_drainQueued.exchange(true))
        QMetaObject::invokeMethod(self, &MpvPlayer::drainEvents, Qt::QueuedConnection);
}

void MpvPlayer::drainEvents() {
    m_drainQueued = false;
    if (m_draining) {
        m_drainAgain = true;
        return;
    }
    QPointer<MpvPlayer> self = this;
    m_draining = true;
    do {
        m_drainAgain = false;
        for (;;) {
            mpv_event* event = Mpv::api().wait_event(m_handle.get(), 0);
            if (event->event_id == MPV_EVENT_NONE)
                break;
            handleEvent(*event);
            if (!self)
                return;
        }
    } while (m_drainAgain);
    m_draining = false;
}

void MpvPlayer::handleEvent(const mpv_event& event) {
    switch (event.event_id) {
    case MPV_EVENT_LOG_MESSAGE:
        PlaybackEngine::logMessage(*static_cast<const mpv_event_log_message*>(event.data));
        break;
    case MPV_EVENT_START_FILE: {
        m_currentEntryId = static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id;
        m_refusalsBeforeLoad = PlaybackEngine::certificateRefusals();
        m_loading = true;
        m_eofReached = false;
        setBuffering(true);
        // Entries asked for before this one and never started were replaced before they began.
        std::vector<std::shared_ptr<Pending>> superseded;
        for (auto it = m_opens.begin(); it != m_opens.end();) {
            if (it->first < m_currentEntryId) {
                superseded.push_back(it->second);
                it = m_opens.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& pending : superseded)
            pending->finish(replaced());
        break;
    }
    case MPV_EVENT_FILE_LOADED: {
        QPointer<MpvPlayer> self = this;
        // The engine has taken this load's start position: later loads start at the beginning.
        if (m_startSetForEntry == m_currentEntryId && m_currentEntryId == m_latestEntryId)
            resetStart();
        m_hasFile = true;
        updatePlaying();
        finishOpen(m_currentEntryId, nullptr);
        if (self)
            emit fileLoaded();
        break;
    }
    case MPV_EVENT_PLAYBACK_RESTART:
        m_loading = false;
        setBuffering(m_pausedForCache);
        emit playbackRestarted();
        break;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        const int64_t entryId = end->playlist_entry_id;
        const int reason = end->reason;
        const QString error = text(Mpv::api().error_string(end->error));
        m_loading = false;
        if (entryId == m_startSetForEntry && entryId == m_latestEntryId)
            resetStart();
        if (entryId == m_currentEntryId) {
            m_hasFile = false;
            updatePlaying();
        }
        setBuffering(false);
        if (reason == MPV_END_FILE_REASON_ERROR && entryId < m_latestEntryId) {
            // Aborted because a newer open replaced it: not a playback error.
            finishOpen(entryId, replaced());
        } else if (reason == MPV_END_FILE_REASON_ERROR) {
            // Reported from the event loop, once the log lines written before this event have been read
            // (FFmpeg's reach the process's first core): they tell a refused certificate from the rest.
            m_failedLoads.push_back({entryId, error, m_refusalsBeforeLoad});
            QMetaObject::invokeMethod(this, &MpvPlayer::reportFailedLoads, Qt::QueuedConnection);
        } else if (reason == MPV_END_FILE_REASON_EOF) {
            QPointer<MpvPlayer> self = this;
            finishOpen(entryId, std::make_exception_ptr(
                                    StreamLoadError(QStringLiteral("the stream ended while loading"))));
            if (self && !m_eofReached)
                emit completed();
        } else {
            finishOpen(entryId, replaced());
        }
        break;
    }
    case MPV_EVENT_SET_PROPERTY_REPLY: {
        const auto it = std::find_if(m_propertyReplies.begin(), m_propertyReplies.end(),
                                     [&](const auto& reply) { return reply.first == event.reply_userdata; });
        if (it == m_propertyReplies.end())
            break;
        const std::shared_ptr<Pending> pending = it->second;
        m_propertyReplies.erase(it);
        pending->finish(event.error < 0 ? std::make_exception_ptr(
                                              AppError(QStringLiteral("libmpv refused a property: %1")
                                                           .arg(text(Mpv::api().error_string(event.error)))))
                                        : nullptr);
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* property = static_cast<const mpv_event_property*>(event.data);
        const bool isDouble = property->format == MPV_FORMAT_DOUBLE;
        const bool isFlag = property->format == MPV_FORMAT_FLAG;
        const double number = isDouble ? *static_cast<double*>(property->data) : 0.0;
        const bool flag = isFlag && *static_cast<int*>(property->data) != 0;
        switch (event.reply_userdata) {
        case kDuration:
            if (isDouble && number != m_duration) {
                m_duration = number;
                emit durationChanged(number);
            }
            break;
        case kTimePos:
            if (isDouble) {
                // A relative seek back past the start reports its target, below 0, until it has landed.
                m_position = qMax(0.0, number);
                emit positionChanged(m_position);
            }
            break;
        case kCacheTime:
            if (isDouble && number != m_bufferedPosition) {
                m_bufferedPosition = number;
                emit bufferedPositionChanged(number);
            }
            break;
        case kPausedForCache:
            m_pausedForCache = flag;
            if (isFlag)
                setBuffering(m_loading || m_pausedForCache);
            break;
        case kEofReached: {
            const bool reached = flag;
            const bool wasReached = m_eofReached;
            m_eofReached = reached;
            if (reached && !wasReached)
                emit completed();
            break;
        }
        case kPause:
            if (isFlag) {
                m_paused = flag;
                updatePlaying();
            }
            break;
        case kTrackList: {
            QList<MediaTrack> subtitles = choices();
            QList<MediaTrack> audio = choices();
            if (property->format == MPV_FORMAT_NODE) {
                const auto* list = static_cast<const mpv_node*>(property->data);
                if (list->format == MPV_FORMAT_NODE_ARRAY) {
                    for (int i = 0; i < list->u.list->num; ++i) {
                        const mpv_node& entry = list->u.list->values[i];
                        const std::optional<QString> type = optionalText(entry, "type");
                        const std::optional<int64_t> id = optionalInteger(entry, "id");
                        if (!type || !id)
                            continue;
                        MediaTrack track{QString::number(*id), optionalText(entry, "title"),
                                         optionalText(entry, "lang"), std::nullopt};
                        if (const auto channels = optionalInteger(entry, "demux-channel-count"))
                            track.channels = int(*channels);
                        if (*type == QLatin1String("sub"))
                            subtitles.append(track);
                        else if (*type == QLatin1String("audio"))
                            audio.append(track);
                    }
                }
            }
            m_subtitleTracks = subtitles;
            m_audioTracks = audio;
            emit tracksChanged();
            break;
        }
        case kSpeed:
            if (isDouble && number != m_speed) {
                m_speed = number;
                emit speedChanged();
            }
            break;
        case kVolume:
            if (isDouble && number != m_volume) {
                m_volume = number;
                emit volumeChanged();
            }
            break;
        case kMute:
            if (isFlag && flag != m_muted) {
                m_muted = flag;
                emit mutedChanged();
            }
            break;
        case kSid:
            if (property->format == MPV_FORMAT_STRING) {
                m_subtitleTrackId = text(*static_cast<char**>(property->data));
                emit tracksChanged();
            }
            break;
        }
        break;
    }
    default:
        break;
    }
}

void MpvPlayer::reportFailedLoads() {
    QPointer<MpvPlayer> self = this;
    for (const FailedLoad& failed : std::exchange(m_failedLoads, {})) {
        const bool certificate = PlaybackEngine::certificateRefusals() > failed.refusalsBefore;
        const QString text = certificate ? kCertificateRefused : failed.error;
        finishOpen(failed.entryId, std::make_exception_ptr(StreamLoadError(text)));
        if (self && certificate)
            emit certificateRefused();
        if (self)
            emit errorOccurred(text);
        if (!self)
            return;
    }
}

void MpvPlayer::setBuffering(bool buffering) {
    if (buffering == m_buffering)
        return;
    m_buffering = buffering;
    emit bufferingChanged(buffering);
}

void MpvPlayer::updatePlaying() {
    const bool playing = m_hasFile && !m_paused;
    if (playing == m_playing)
        return;
    m_playing = playing;
    emit playingChanged(playing);
}

void MpvPlayer::finishOpen(int64_t entryId, std::exception_ptr failure) {
    const auto it =
        std::find_if(m_opens.begin(), m_opens.end(), [&](const auto& open) { return open.first == entryId; });
    if (it == m_opens.end())
        return;
    const std::shared_ptr<Pending> pending = it->second;
    m_opens.erase(it);
    pending->finish(failure);
}

QCoro::Task<> MpvPlayer::waitForVideoOutput() {
    if (m_videoOutputReady)
        co_return;
    const auto pending = std::make_shared<Pending>();
    m_outputWaits.push_back(pending);
    PendingAwaiter awaiter{pending.get()};
    co_await awaiter;
}

void MpvPlayer::setVideoOutputReady() {
    if (m_videoOutputReady)
        return;
    m_videoOutputReady = true;
    const auto waiting = std::exchange(m_outputWaits, {});
    emit videoOutputReadyChanged();
    for (const auto& pending : waiting)
        pending->finish(nullptr);
}

int64_t MpvPlayer::startLoad(const QString& url, bool play, double startSeconds) {
    mpv_handle* handle = m_handle.get();
    const auto set = [&](const char* name, const QByteArray& value) {
        if (const int error = Mpv::api().set_property_string(handle, name, value.constData()); error < 0)
            throw StreamLoadError(QStringLiteral("libmpv refused %1=%2: %3")
                                      .arg(QLatin1String(name), QString::fromUtf8(value),
                                           text(Mpv::api().error_string(error))));
    };
    // The start position goes through the start property, for this load only: loadfile's own options
    // moved behind a new index argument in libmpv 2.3 (mpv 0.38), where the older form fails.
    set("start", startSeconds > 0 ? QByteArray::number(startSeconds, 'f', 3) : QByteArray("none"));
    const QByteArray pause = play ? "no" : "yes";
    set("pause", pause);
    const QList<QByteArray> arguments = loadfileCommand(url);
    std::vector<const char*> command;
    for (const QByteArray& argument : arguments)
        command.push_back(argument.constData());
    command.push_back(nullptr);
    mpv_node result{};
    if (const int error = Mpv::api().command_ret(handle, command.data(), &result); error < 0)
        throw StreamLoadError(
            QStringLiteral("libmpv could not open the stream: %1").arg(text(Mpv::api().error_string(error))));
    const int64_t entryId = optionalInteger(result, "playlist_entry_id").value_or(0);
    Mpv::api().free_node_contents(&result);
    m_latestEntryId = entryId;
    m_startSetForEntry = startSeconds > 0 ? entryId : -1;
    // A file that ended (keep-open) pauses itself once its sound has drained, which can happen between
    // the pause set above and the loadfile. Once loadfile has replaced it, it pauses nothing any more.
    set("pause", pause);
    return entryId;
}

QList<QByteArray> MpvPlayer::loadfileCommand(const QString& url) {
    // No options or index after the flags: their order differs between libmpv 2.0-2.2 and 2.3+.
    return {QByteArrayLiteral("loadfile"), url.toUtf8(), QByteArrayLiteral("replace")};
}

void MpvPlayer::resetStart() {
    m_startSetForEntry = -1;
    setPropertyAsync("start", QStringLiteral("none"));
}

QCoro::Task<> MpvPlayer::open(QString url, bool play, double startSeconds) {
    int64_t entryId = 0;
    try {
        entryId = startLoad(url, play, startSeconds);
    } catch (const StreamLoadError& e) {
        // Reported like every failed load, from the event loop: whoever follows errorOccurred (the
        // reconnection) moves on even when the open fails before the engine has begun.
        QMetaObject::invokeMethod(
            this, [this, error = e.message()] { emit errorOccurred(error); }, Qt::QueuedConnection);
        throw;
    }
    const auto pending = std::make_shared<Pending>();
    m_opens.emplace_back(entryId, pending);
    PendingAwaiter awaiter{pending.get()};
    co_await awaiter;
}

QCoro::Task<> MpvPlayer::setEngineProperty(QString name, QString value) {
    const QByteArray key = name.toUtf8();
    const QByteArray utf8 = value.toUtf8();
    const char* data = utf8.constData();
    const uint64_t replyId = m_nextReplyId++;
    if (const int error =
            Mpv::api().set_property_async(m_handle.get(), replyId, key.constData(), MPV_FORMAT_STRING, &data);
        error < 0)
        throw AppError(
            QStringLiteral("libmpv could not set %1: %2").arg(name, text(Mpv::api().error_string(error))));
    const auto pending = std::make_shared<Pending>();
    m_propertyReplies.emplace_back(replyId, pending);
    PendingAwaiter awaiter{pending.get()};
    co_await awaiter;
}

void MpvPlayer::setPropertyAsync(const char* name, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    const char* data = utf8.constData();
    Mpv::api().set_property_async(m_handle.get(), 0, name, MPV_FORMAT_STRING, &data);
}

void MpvPlayer::setPropertyAsync(const char* name, double value) {
    Mpv::api().set_property_async(m_handle.get(), 0, name, MPV_FORMAT_DOUBLE, &value);
}

void MpvPlayer::setFlagAsync(const char* name, bool value) {
    int flag = value ? 1 : 0;
    Mpv::api().set_property_async(m_handle.get(), 0, name, MPV_FORMAT_FLAG, &flag);
}

void MpvPlayer::play() {
    setFlagAsync("pause", false);
}

void MpvPlayer::pause() {
    setFlagAsync("pause", true);
}

void MpvPlayer::playOrPause() {
    if (m_playing)
        pause();
    else
        play();
}

void MpvPlayer::seek(double seconds) {
    const QByteArray target = QByteArray::number(seconds, 'f', 3);
    const char* command[] = {"seek", target.constData(), "absolute", nullptr};
    Mpv::api().command_async(m_handle.get(), 0, command);
}

void MpvPlayer::seekRelative(int seconds) {
    // The engine counts from the target of a seek still under way, so quick presses add up even before
    // the new position is reported; it stops at the start, and keep-open holds the end.
    const QByteArray delta = QByteArray::number(seconds);
    const char* command[] = {"seek", delta.constData(), "relative+exact", nullptr};
    Mpv::api().command_async(m_handle.get(), 0, command);
}

void MpvPlayer::stop() {
    const char* command[] = {"stop", nullptr};
    Mpv::api().command_async(m_handle.get(), 0, command);
}

void MpvPlayer::setSpeed(double factor) {
    setPropertyAsync("speed", factor);
}

void MpvPlayer::setVolume(double volume) {
    setPropertyAsync("volume", qBound(0.0, volume, 100.0));
}

void MpvPlayer::setMuted(bool muted) {
    setFlagAsync("mute", muted);
}

void MpvPlayer::setSubtitleTrack(const MediaTrack& track) {
    setPropertyAsync("sid", track.id);
}

void MpvPlayer::setAudioTrack(const MediaTrack& track) {
    setPropertyAsync("aid", track.id);
}
