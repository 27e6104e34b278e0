/*
 * Starts libmpv once per process and turns its log messages into Qt console lines. initialize()
 * sets the numeric locale through prepare(), checks the library's API version and creates the
 * LogAnchor, whose core stays idle. That core's wakeups queue drain() on the anchor's own thread,
 * and drain() hands each log event to logMessage(), which prints it and adds refused certificates
 * to the count certificateRefusals() returns.
 */
#include "PlaybackEngine.h"

#include "MpvLibrary.h"
#include "core/AppError.h"

#include <QCoreApplication>
#include <QObject>
#include <QtDebug>
#include <atomic>
#include <clocale>
#include <utility>

namespace PlaybackEngine {
namespace {
bool g_initialized = false;
int g_certificateRefusals = 0;

// FFmpeg's TLS back ends say so in a line from "ffmpeg" (a warning or an error) naming the certificate,
// e.g. GnuTLS's "tls: Peer certificate failed verification", OpenSSL's "certificate verify failed".
bool refusesCertificate(const mpv_event_log_message& message, const QString& text) {
    // mpv numbers its levels from severe to chatty, so <= WARN takes warnings, errors and fatal
    // messages. Comparing six characters matches a prefix such as "ffmpeg/demuxer" as well as
    // plain "ffmpeg".
    return message.log_level <= MPV_LOG_LEVEL_WARN && qstrncmp(message.prefix, "ffmpeg", 6) == 0 &&
           text.contains(QLatin1String("certificate"), Qt::CaseInsensitive);
}

// FFmpeg's own log lines reach the first mpv core of the process only; once that core ends, libmpv
// hands them to stderr unfiltered, where a stream URL with the password could show. So the first core
// is this one, which lives as long as the application and passes those lines on like every other.
class LogAnchor : public QObject {
public:
    LogAnchor() {
        m_handle = Mpv::api().create();
        if (!m_handle)
            throw AppError(QStringLiteral("libmpv could not create a player"));
        for (const auto& [name, value] :
             std::initializer_list<std::pair<const char*, const char*>>{{"vo", "null"},
                                                                        {"ao", "null"},
                                                                        {"idle", "yes"},
                                                                        {"terminal", "no"},
                                                                        {"ytdl", "no"},
                                                                        {"load-scripts", "no"},
                                                                        {"load-stats-overlay", "no"},
                                                                        {"load-osd-console", "no"},
                                                                        {"load-auto-profiles", "no"}})
            Mpv::api().set_option_string(m_handle, name, value);
        Mpv::api().request_log_messages(m_handle, "info");
        if (const int error = Mpv::api().initialize(m_handle); error < 0) {
            // A constructor that throws gets no destructor call, so the core has to be ended here.
            Mpv::api().terminate_destroy(m_handle);
            m_handle = nullptr;
            throw AppError(QStringLiteral("libmpv could not start: %1")
                               .arg(QString::fromUtf8(Mpv::api().error_string(error))));
        }
        Mpv::api().set_wakeup_callback(m_handle, &LogAnchor::onWakeup, this);
    }
    ~LogAnchor() override {
        if (!m_handle)
            return;
        Mpv::api().set_wakeup_callback(m_handle, nullptr, nullptr);
        Mpv::api().terminate_destroy(m_handle);
    }

private:
    static void onWakeup(void* context) {
        auto* self = static_cast<LogAnchor*>(context);
        // Called on an mpv thread, where the client API must not be used, so the work is queued. A
        // burst of wakeups queues one drain(): only the call that turns the flag from false to
        // true posts it.
        if (!self->m_queued.exchange(true))
            QMetaObject::invokeMethod(
                self, [self] { self->drain(); }, Qt::QueuedConnection);
    }
    void drain() {
        // Cleared before the loop, not after: a wakeup that comes after the last wait_event() then
        // queues a new drain() instead of being swallowed by the flag.
        m_queued = false;
        for (;;) {
            // Timeout 0 returns at once, with MPV_EVENT_NONE when the queue is empty. The event is
            // valid only until the next wait_event() call, so it is used up inside the pass.
            const mpv_event* event = Mpv::api().wait_event(m_handle, 0);
            if (event->event_id == MPV_EVENT_NONE)
                break;
            if (event->event_id == MPV_EVENT_LOG_MESSAGE)
                logMessage(*static_cast<const mpv_event_log_message*>(event->data));
        }
    }
    mpv_handle* m_handle = nullptr;
    std::atomic<bool> m_queued{false};
};
} // namespace

void prepare() {
    static bool prepared = false;
    if (prepared)
        return;
    std::setlocale(LC_NUMERIC, "C");
    prepared = true;
}

void initialize() {
    if (g_initialized)
        return;
    prepare();
    static LogAnchor* anchor = nullptr;
    try {
        const unsigned long version = Mpv::api().client_api_version();
        // The major version is in the upper 16 bits: 0x20003 is 2.3. Only that half must match, so
        // a library with another minor version is accepted.
        if ((version >> 16) != MPV_CLIENT_API_VERSION >> 16)
            throw AppError(QStringLiteral("libmpv %1.%2 does not match the version this app was built with")
                               .arg(version >> 16)
                               .arg(version & 0xffff));
        anchor = new LogAnchor();
    } catch (const AppError& e) {
        static bool told = false;
        // Every failed call throws, but just the first one prints. g_initialized stays false, so
        // the next call tries again.
        if (!std::exchange(told, true))
            qInfo().noquote() << QStringLiteral("Playback will not work: %1").arg(e.message());
        throw;
    }
    // Ended with the application object.
    qAddPostRoutine([] {
        delete anchor;
        anchor = nullptr;
    });
    g_initialized = true;
}

bool isInitialized() {
    return g_initialized;
}

int certificateRefusals() {
    return g_certificateRefusals;
}

QString versionText() {
    const unsigned long version = Mpv::api().client_api_version();
    return QStringLiteral("%1.%2").arg(version >> 16).arg(version & 0xffff);
}

void logMessage(const mpv_event_log_message& message) {
    // mpv ends its lines with a newline, which Qt's output adds itself; a line that is blank after
    // trimming is dropped.
    const QString text = QString::fromUtf8(message.text).trimmed();
    if (text.isEmpty())
        return;
    if (refusesCertificate(message, text))
        ++g_certificateRefusals;
    const QString line = QStringLiteral("mpv [%1] %2").arg(QString::fromUtf8(message.prefix), text);
    if (message.log_level <= MPV_LOG_LEVEL_WARN)
        qWarning().noquote() << line;
    else if (message.log_level <= MPV_LOG_LEVEL_INFO)
        qInfo().noquote() << line;
    else
        qDebug().noquote() << line;
}
} // namespace PlaybackEngine
