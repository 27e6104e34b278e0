#include "CatchupVideoPlayerScreen.h"

#include "core/AppError.h"
#include "core/GlobalVideoManager.h"
#include "core/Logging.h"
#include "playback/PlaybackEngine.h"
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
      m_videoManager(GlobalVideoManager::instance()) {}

CatchupVideoPlayerScreen::~CatchupVideoPlayerScreen() {
    if (!m_disposed)
        dispose();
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
    QPointer<CatchupVideoPlayerScreen> self = this;
    try {
        PlaybackEngine::initialize();

        m_player = std::make_unique<MpvPlayer>(MpvPlayer::outputForThisProcess());
        MpvPlayer* player = m_player.get();
        // Timeshift and live streams report themselves as not seekable; the cache makes them so.
        co_await player->setEngineProperty(QStringLiteral("force-seekable"), QStringLiteral("yes"));
        if (!alive(self))
            co_return;

        emit playerChanged(); // the view binds its VideoView to the player

        m_videoManager.registerPlayer(kPlayerId, [player = QPointer<MpvPlayer>(player)] {
            if (player)
                player->pause();
        });
        m_registered = true;

        connect(player, &MpvPlayer::errorOccurred, this, &CatchupVideoPlayerScreen::onPlayerError);
        connect(player, &MpvPlayer::bufferingChanged, this, &CatchupVideoPlayerScreen::onBuffering);
        connect(player, &MpvPlayer::playingChanged, this, &CatchupVideoPlayerScreen::updateScreenAwake);

        qInfo().noquote() << QStringLiteral("Catch-up stream URL => ") + Logging::maskUrl(m_videoUrl);
        // The engine must not start before its video output exists.
        co_await player->waitForVideoOutput();
        if (!alive(self))
            co_return;
        co_await player->open(m_videoUrl, m_autoPlay);
        if (!alive(self))
            co_return;
        m_isLoading = false;
        rebuild();
    } catch (const StreamLoadError&) {
        // Also reported through the player's error signal, which shows the playback error.
    } catch (...) {
        const QString reason = failureText(std::current_exception());
        if (!alive(self))
            co_return;
        qInfo().noquote() << QStringLiteral("Catch-up player could not start: ") + reason;
        m_errorMessage = kInitializeError;
        m_isLoading = false;
        rebuild();
    }
}

void CatchupVideoPlayerScreen::onPlayerError(const QString& error) {
    if (m_disposed)
        return;
    qInfo().noquote() << QStringLiteral("Catch-up playback error: ") + error;
    m_errorMessage = kPlaybackError;
    m_isLoading = false;
    // An error message is no reason to keep the display on.
    m_awakeAfterLoading = false;
    updateScreenAwake();
    rebuild();
}

void CatchupVideoPlayerScreen::onBuffering(bool buffering) {
    if (buffering || !m_isLoading || m_disposed)
        return;
    m_awakeAfterLoading = true;
    updateScreenAwake();
    m_isLoading = false;
    rebuild();
}

void CatchupVideoPlayerScreen::updateScreenAwake() {
    m_screenAwake.setEnabled(!m_disposed && (m_awakeAfterLoading || (m_player && m_player->playing())));
}

void CatchupVideoPlayerScreen::dispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_registered)
        m_videoManager.unregisterPlayer(kPlayerId);
    if (m_player) {
        std::unique_ptr<MpvPlayer> player = std::move(m_player);
        emit playerChanged();
        player.reset();
    }
    m_awakeAfterLoading = false;
    updateScreenAwake();
}

void CatchupVideoPlayerScreen::close() {
    if (Navigator::instance().top() == this)
        Navigator::instance().pop();
}

void CatchupVideoPlayerScreen::playOrPause() {
    if (m_player && !m_isLoading && m_errorMessage.isEmpty())
        m_player->playOrPause();
}

void CatchupVideoPlayerScreen::_seekRelative(int seconds) {
    if (m_player && !m_isLoading && m_errorMessage.isEmpty())
        m_player->seekRelative(seconds);
}

void CatchupVideoPlayerScreen::_toggleFullScreen() {
    m_isFullScreen = !m_isFullScreen;
    rebuild();
}

void CatchupVideoPlayerScreen::_handleEscape() {
    if (m_isFullScreen)
        _toggleFullScreen();
    else
        close();
}

QString CatchupVideoPlayerScreen::_formatPosition(double seconds) const {
    return DurationText::clock(std::max<qint64>(0, DurationText::fromSeconds(seconds)));
}
