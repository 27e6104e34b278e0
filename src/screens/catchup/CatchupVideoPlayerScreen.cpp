/*
 * Runs one catch-up stream on an mpv player owned by a PlaybackSession. start() launches a
 * coroutine that opens the player, configures and registers it, waits for the video output and
 * then opens the address. Loading ends through whichever comes first: the open call returning,
 * buffering stopping, or an error. The controls act only once loading is over and no error text is
 * set, so m_isLoading and m_errorMessage together decide what the user can do.
 */
#include "CatchupVideoPlayerScreen.h"

#include "core/AppError.h"
#include "core/Logging.h"
#include "ui/DurationText.h"
#include "ui/Navigator.h"

#include <QtDebug>
#include <cmath>

const QString CatchupVideoPlayerScreen::kPlayerId = QStringLiteral("catchup_player");
const QString CatchupVideoPlayerScreen::kPlaybackError =
    QStringLiteral("Error playing catch-up: Catch up is not available at the moment...");
const QString CatchupVideoPlayerScreen::kInitializeError =
    QStringLiteral("Error initializing player: Try Again or check your internet");

CatchupVideoPlayerScreen::CatchupVideoPlayerScreen(Channel channel, QString videoUrl, bool autoPlay,
                                                   QObject* parent)
    : Screen(parent), m_channel(std::move(channel)), m_videoUrl(std::move(videoUrl)), m_autoPlay(autoPlay),
      m_playback(kPlayerId) {
    // Passes the session's signal on, so that view bindings to the player property are read again
    // when the player appears or goes.
    connect(&m_playback, &PlaybackSession::playerChanged, this, &CatchupVideoPlayerScreen::playerChanged);
}

CatchupVideoPlayerScreen::~CatchupVideoPlayerScreen() {
    // Called here while m_playback and this class's dispose() override still exist; inside the
    // base destructor both would be gone.
    retire();
}

QUrl CatchupVideoPlayerScreen::viewUrl() const {
    return QUrl(QStringLiteral("qrc:/qt/qml/Vantora/screens/catchup/CatchupVideoPlayerScreenView.qml"));
}

void CatchupVideoPlayerScreen::start() {
    if (m_started)
        return;
    m_started = true;
    _initializePlayer();
}

QCoro::Task<> CatchupVideoPlayerScreen::_initializePlayer() {
    const WorkScope::Ticket ticket = scope().ticket();
    try {
        MpvPlayer* player = m_playback.open();
        // Timeshift and live streams report themselves as not seekable; the cache makes them so.
        co_await player->setEngineProperty(QStringLiteral("force-seekable"), QStringLiteral("yes"));
        if (ticket.stale())
            co_return;
        m_playback.registerPlayer();

        // Connected before the stream is opened, so errors and buffering changes during opening
        // are already handled.
        connect(player, &MpvPlayer::errorOccurred, this, &CatchupVideoPlayerScreen::onPlayerError);
        connect(player, &MpvPlayer::bufferingChanged, this, &CatchupVideoPlayerScreen::onBuffering);

        qInfo().noquote() << QStringLiteral("Catch-up stream URL => ") + Logging::maskUrl(m_videoUrl);
        // The engine must not start before its video output exists.
        co_await player->waitForVideoOutput();
        if (ticket.stale())
            co_return;
        co_await player->open(m_videoUrl, m_autoPlay);
        if (ticket.stale())
            co_return;
        m_isLoading = false;
        emit loadStateChanged();
    } catch (const StreamLoadError&) {
        // Also reported through the player's error signal, which shows the playback error.
    } catch (...) {
        // Reached when setup fails other than by a stream load error. The detailed reason goes to
        // the log, while the user sees the fixed text.
        const QString reason = failureText(std::current_exception());
        if (ticket.stale())
            co_return;
        qInfo().noquote() << QStringLiteral("Catch-up player could not start: ") + reason;
        m_errorMessage = kInitializeError;
        m_isLoading = false;
        emit loadStateChanged();
    }
}

void CatchupVideoPlayerScreen::onPlayerError(const QString& error) {
    if (retired())
        return;
    qInfo().noquote() << QStringLiteral("Catch-up playback error: ") + error;
    m_errorMessage = kPlaybackError;
    m_isLoading = false;
    m_playback.failed();
    emit loadStateChanged();
}

void CatchupVideoPlayerScreen::onBuffering(bool buffering) {
    // Only the first end of buffering during loading counts. Later pauses to refill the cache, or
    // an end that follows an error, change nothing here.
    if (buffering || !m_isLoading || retired())
        return;
    m_playback.firstBufferingEnded();
    m_isLoading = false;
    emit loadStateChanged();
}

void CatchupVideoPlayerScreen::dispose() {
    m_playback.end();
}

void CatchupVideoPlayerScreen::close() {
    // A second call, after another screen has come to the top, does nothing.
    if (Navigator::instance().top() == this)
        Navigator::instance().pop();
}

void CatchupVideoPlayerScreen::playOrPause() {
    if (player() && !m_isLoading && m_errorMessage.isEmpty())
        player()->playOrPause();
}

void CatchupVideoPlayerScreen::_seekRelative(int seconds) {
    if (player() && !m_isLoading && m_errorMessage.isEmpty())
        player()->seekRelative(seconds);
}

void CatchupVideoPlayerScreen::_toggleFullScreen() {
    // Only the flag and its signal change here; the window itself is left to whoever listens.
    m_isFullScreen = !m_isFullScreen;
    emit fullScreenChanged();
}

void CatchupVideoPlayerScreen::_handleEscape() {
    if (m_isFullScreen)
        _toggleFullScreen();
    else
        close();
}

QString CatchupVideoPlayerScreen::_formatPosition(double seconds) const {
    // A negative position is shown as zero. The explicit qint64 gives both arguments of std::max
    // one type.
    return DurationText::clock(std::max<qint64>(0, DurationText::fromSeconds(seconds)));
}
