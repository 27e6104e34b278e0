/*
 * Plays one live channel, movie or episode and keeps it going through errors and endings. start()
 * launches the opening of the stream and, beside it, the guide or the movie details; from then on
 * the player's signals drive the screen. Positions feed the saved progress and the one resume
 * seek, errors lead to delayed reconnects, and a completed stream is opened again. The coroutines
 * share the loading flag, the error text and the opening time, so those that touch the screen
 * after a wait take a ticket first and stop once it is stale. Leaving saves the progress before
 * the playback session ends.
 */
#include "VideoPlayerScreen.h"

#include "core/AppError.h"
#include "core/Clock.h"
#include "core/Logging.h"
#include "core/StoredCredentials.h"
#include "progress/WatchProgressManager.h"
#include "services/PortalClient.h"
#include "ui/AppControl.h"
#include "ui/DurationText.h"
#include "ui/Navigator.h"
#include "ui/Openers.h"

#include <QRegularExpression>
#include <QtDebug>
#include <cmath>

using namespace std::chrono_literals;

const QString VideoPlayerScreen::kPlayerId = QStringLiteral("main_player");

namespace {

void line(const QString& text) {
    qInfo().noquote() << text;
}

QString orNull(const std::optional<QString>& text) {
    return text ? *text : QStringLiteral("null");
}

} // namespace

// The content id is built from m_channel because the parameter has been moved from by then.
// Members are initialized in the order they are declared, so m_channel has to be declared before
// m_contentId.
VideoPlayerScreen::VideoPlayerScreen(Channel channel, std::optional<std::chrono::milliseconds> startPosition,
                                     bool playAfterResume, QObject* parent)
    : Screen(parent), m_channel(std::move(channel)), m_startPosition(startPosition),
      m_playAfterResume(playAfterResume), m_contentId(contentIdFor(m_channel)), m_playback(kPlayerId) {
    connect(&m_playback, &PlaybackSession::playerChanged, this, &VideoPlayerScreen::playerChanged);
}

VideoPlayerScreen::~VideoPlayerScreen() {
    retire();
}

QUrl VideoPlayerScreen::viewUrl() const {
    return QUrl(QStringLiteral("qrc:/qt/qml/Vantora/screens/player/VideoPlayerScreenView.qml"));
}

// This id is the key progress is saved and removed under, so changing its form would orphan
// entries already stored. Stream 42 gives "episode_42" for type "series" and "movie_42" for
// "movie"; a missing type gives "_42".
QString VideoPlayerScreen::contentIdFor(const Channel& channel) {
    const QString type = channel.streamType.value_or(QString());
    if (type == QLatin1String("series"))
        return QStringLiteral("episode_") + QString::number(channel.streamId);
    return type + QLatin1Char('_') + QString::number(channel.streamId);
}

void VideoPlayerScreen::start() {
    if (m_started)
        return;
    // Set before the work begins, so a second call cannot open the stream twice.
    m_started = true;
    m_controls.fadeInAtStart();
    // Not awaited: it runs to its first wait and returns, so the guide or details load while the
    // stream is still opening.
    _initializePlayer();
    if (streamType() == QLatin1String("live"))
        _fetchEpgListings();
    else if (streamType() == QLatin1String("movie"))
        _fetchMovieDetails();
}

QCoro::Task<> VideoPlayerScreen::_fetchEpgListings() {
    // Taken before the first wait, so that leaving during any later one shows up as stale. After
    // each wait it is tested before a member is touched.
    const WorkScope::Ticket ticket = scope().ticket();
    m_isLoadingEpg = true;
    emit epgLoadingChanged();
    try {
        const StoredCredentials::Values credentials = co_await StoredCredentials::read();
        if (ticket.stale())
            co_return;
        if (!credentials.userName || !credentials.password || credentials.userName->isEmpty() ||
            credentials.password->isEmpty())
            throw AppError(QStringLiteral("Credentials not found"));
        const PortalClient portal;
        const HttpResponse response = co_await portal.fetch(
            portal.shortEpgUrl(*credentials.userName, *credentials.password, streamId()));
        if (ticket.stale())
            co_return;
        if (response.status != 200)
            throw AppError(QStringLiteral("Failed to load EPG"));
        line(response.text());
        // An answer that cannot be read as listings leaves the guide's present contents in place.
        if (std::optional<QList<EpgListing>> listings = EpgListing::listFromResponse(response.utf8()))
            m_epgListings->setListings(std::move(*listings));
    } catch (...) {
        if (ticket.stale())
            co_return;
        line(QStringLiteral("EPG Fetch Error: ") + failureText(std::current_exception()));
    }
    // Reached after success and after a caught failure alike, so the loading state ends in both;
    // only a stale run skips it.
    m_isLoadingEpg = false;
    emit epgLoadingChanged();
}

void VideoPlayerScreen::openCatchupGuide() {
    Openers::openCatchupGuide(m_channel);
}

QCoro::Task<> VideoPlayerScreen::_initializePlayer() {
    const WorkScope::Ticket ticket = scope().ticket();
    StoredCredentials::Values credentials;
    try {
        credentials = co_await StoredCredentials::read();
    } catch (...) {
        // A failed read is treated like an empty sign-in, and both end in the same message below.
        line(QStringLiteral("Could not read the saved sign-in: ") + failureText(std::current_exception()));
        credentials = {};
    }
    if (ticket.stale())
        co_return;
    if (!credentials.userName || !credentials.password || credentials.userName->isEmpty() ||
        credentials.password->isEmpty()) {
        Toaster::instance().show(QStringLiteral("Credentials not found. Please re-enter playlist."));
        co_return;
    }

    m_streamUrl = PortalClient().streamUrl(m_channel, *credentials.userName, *credentials.password);
    // The address carries the user name and password, so it is masked before it reaches the log.
    line(QStringLiteral("Stream URL => ") + Logging::maskUrl(m_streamUrl));

    try {
        MpvPlayer* player = m_playback.open();
        m_playback.registerPlayer();
        // Connected before the stream is opened, so that signals sent during the opening are not
        // missed.
        connect(player, &MpvPlayer::durationChanged, this, &VideoPlayerScreen::onDuration);
        connect(player, &MpvPlayer::positionChanged, this, &VideoPlayerScreen::onPosition);
        connect(player, &MpvPlayer::certificateRefused, this, &VideoPlayerScreen::onCertificateRefused);
        connect(player, &MpvPlayer::errorOccurred, this,
                [this](const QString& error) { onPlayerError(error); });
        connect(player, &MpvPlayer::bufferingChanged, this, &VideoPlayerScreen::onBuffering);
        connect(player, &MpvPlayer::completed, this, [this] { onCompleted(); });

        co_await player->waitForVideoOutput();
        if (ticket.stale())
            co_return;
        // Stamped right before opening, because onCompleted measures from here whether the stream
        // ended too quickly.
        m_openedAtMs = Clock::instance().nowMs();
        // Live streams start playing at once. A movie or episode opens paused unless it was asked
        // to play after resuming.
        co_await player->open(m_streamUrl, isLive() || m_playAfterResume);
        if (ticket.stale())
            co_return;
        m_isLoading = false;
        rebuild();
    } catch (const StreamLoadError&) {
        // Also reported through the player's error signal: the reconnection takes it from there.
    } catch (...) {
        if (ticket.stale())
            co_return;
        m_errorMessage =
            QStringLiteral("Error initializing player: ") + failureText(std::current_exception());
        m_isLoading = false;
        rebuild();
    }
}

void VideoPlayerScreen::onDuration(double seconds) {
    m_totalDuration = seconds;
    emit durationChanged();
}

void VideoPlayerScreen::onPosition(double seconds) {
    // Kept for onPlayerError, which reopens a movie or episode at this place.
    m_lastPosition = seconds;
    // Without a known duration of at least a second there is nothing meaningful to store progress
    // against.
    if (!isLive() && m_totalDuration >= 1.0)
        _saveProgressPeriodically(seconds);
    if (m_hasSeekedToStart || !m_startPosition || *m_startPosition < 1s || seconds < 1.0)
        return;
    // The resume seek waits for the first position of a second or more: earlier, the engine has not
    // settled on the stream and the seek would be lost.
    m_hasSeekedToStart = true;
    // The start position is in milliseconds and the engine takes seconds: 90000 becomes 90.0. The
    // flag set just before keeps later positions from seeking again.
    player()->seek(double(m_startPosition->count()) / 1000.0);
    if (m_playAfterResume)
        playAfterResumeSeek();
}

QCoro::Task<> VideoPlayerScreen::playAfterResumeSeek() {
    const WorkScope::Ticket ticket = scope().ticket();
    co_await Clock::instance().sleep(kPlayAfterSeekDelay);
    // The player is looked up again because the session may have dropped it during the delay.
    if (ticket.stale() || !player())
        co_return;
    player()->play();
}

// Acts only when buffering ends while the screen still shows loading. Pauses to buffer in mid-play
// find m_isLoading false and change nothing here.
void VideoPlayerScreen::onBuffering(bool buffering) {
    if (buffering || !m_isLoading)
        return;
    m_playback.firstBufferingEnded();
    m_isLoading = false;
    rebuild();
}

QCoro::Task<> VideoPlayerScreen::onCompleted() {
    if (finallyFailed())
        co_return;
    const WorkScope::Ticket ticket = scope().ticket();
    // A stream that keeps ending as soon as it opens is not reopened in a tight loop: each round sends
    // the address with the password again.
    const bool quick =
        Clock::instance().nowMs() - m_openedAtMs < std::chrono::milliseconds(kQuickEnd).count();
    // Counts quick ends in a row: one round that lasts long enough sets it back to 0.
    m_quickEnds = quick ? m_quickEnds + 1 : 0;
    if (m_quickEnds >= kMaxQuickEnds) {
        markStreamOffline(
            QStringLiteral("The stream ended right after opening %1 times in a row.").arg(m_quickEnds));
        co_return;
    }
    // Only a real end clears the resume point: one that follows another quick end writes nothing.
    if (!isLive() && m_quickEnds <= 1) {
        co_await WatchProgressManager::instance().removeProgress(m_contentId);
        // Another signal may have ended playback for good during the wait, so the final state is
        // tested again as well as the ticket.
        if (ticket.stale() || finallyFailed())
            co_return;
    }
    if (m_quickEnds > kQuickEndsReopenedAtOnce) {
        // The wait doubles with each further quick end: 1 s, 2 s, 4 s and so on, up to
        // kLongestReopenWait.
        const auto wait = std::min<std::chrono::milliseconds>(
            std::chrono::seconds(1) * (1 << (m_quickEnds - kQuickEndsReopenedAtOnce - 1)),
            kLongestReopenWait);
        line(QStringLiteral("The stream ended right after opening; reopening in %1 s")
                 .arg(std::chrono::duration_cast<std::chrono::seconds>(wait).count()));
        m_isLoading = true;
        rebuild();
        co_await Clock::instance().sleep(wait);
        if (ticket.stale() || finallyFailed())
            co_return;
    }
    line(QStringLiteral("Playback completed. Restarting..."));
    try {
        m_openedAtMs = Clock::instance().nowMs();
        // No start position is given, so the stream plays from its beginning.
        co_await player()->open(m_streamUrl, true);
        if (ticket.stale())
            co_return;
        // Loading is set above only for a delayed reopen, so an immediate one skips the needless
        // rebuild.
        if (m_isLoading) {
            m_isLoading = false;
            rebuild();
        }
    } catch (...) {
        // A failed reopen is reported through the player's error signal.
    }
}

// The viewer gets a fixed message; the reason in why goes to the log alone.
void VideoPlayerScreen::markStreamOffline(const QString& why) {
    m_isStreamOffline = true;
    m_errorMessage = QStringLiteral("Stream offline. Please try again later.");
    m_isLoading = false;
    rebuild();
    line(why + QStringLiteral(" Stream marked offline."));
}

void VideoPlayerScreen::onCertificateRefused() {
    // Retrying cannot help, and each retry would offer the password to the same server again.
    if (finallyFailed())
        return;
    line(QStringLiteral("Player error: ") + MpvPlayer::kCertificateRefused);
    // Set before the rebuild, together with the message, so the view is refreshed with the
    // complete state.
    m_certificateRefused = true;
    m_errorMessage = QStringLiteral("Error initializing player: ") + MpvPlayer::kCertificateRefused;
    m_isLoading = false;
    rebuild();
}

QCoro::Task<> VideoPlayerScreen::onPlayerError(QString error) {
    if (finallyFailed())
        co_return;
    const WorkScope::Ticket ticket = scope().ticket();
    line(QStringLiteral("Player error: ") + error);
    if (m_retryCount >= kMaxRetries) {
        markStreamOffline(QStringLiteral("Max retries (%1) reached.").arg(kMaxRetries));
        co_return;
    }
    // Kept in a local because m_retryCount can change during the waits below, while the log lines
    // must name this attempt.
    const int attempt = ++m_retryCount;
    line(QStringLiteral("Retries count: %1").arg(attempt));
    m_errorMessage = QStringLiteral("Connection lost. Retrying (%1/%2)...").arg(attempt).arg(kMaxRetries);
    m_isLoading = true;
    rebuild();

    // Each attempt waits two seconds longer, held between 2 and 10: 2 s for the first, 4 s for the
    // second, 10 s from the fifth on.
    co_await Clock::instance().sleep(std::chrono::seconds(qBound(2, 2 * attempt, 10)));
    // Offline is final, also for a sequence that was waiting when it was declared.
    if (ticket.stale() || finallyFailed())
        co_return;
    try {
        // A movie or episode comes back paused where it failed: from its beginning the next progress
        // hand-over would overwrite the place the user had reached.
        const double resumeAt = isLive() ? 0.0 : m_lastPosition;
        m_openedAtMs = Clock::instance().nowMs();
        co_await player()->open(m_streamUrl, isLive(), resumeAt);
        if (ticket.stale())
            co_return;
        m_errorMessage.clear();
        m_isLoading = false;
        // Only a successful reopening clears the count, so kMaxRetries limits failures in a row
        // and not those of a whole viewing.
        m_retryCount = 0;
        rebuild();
        line(QStringLiteral("Reconnected successfully, retry count reset."));
    } catch (...) {
        if (ticket.stale())
            co_return;
        // The count stays raised and no new attempt is started here; the next one comes with the
        // player's next error signal.
        line(QStringLiteral("Retry attempt %1 failed: %2")
                 .arg(attempt)
                 .arg(failureText(std::current_exception())));
    }
}

void VideoPlayerScreen::_saveProgressPeriodically(double positionSeconds) {
    // The difference is in milliseconds and cut to whole seconds. After a save at 100 s, 109.9 s
    // counts as 9 and is skipped, while 110 s counts as 10 and is saved.
    const qint64 movedSeconds =
        (DurationText::fromSeconds(positionSeconds) - DurationText::fromSeconds(m_lastSavedPosition)) / 1000;
    // The absolute value makes a jump backwards count too: from 100 s to 88 s is also saved.
    if (std::abs(movedSeconds) < 10)
        return;
    // Moved on before the save is started, so positions arriving while it is still being written
    // do not start another.
    m_lastSavedPosition = positionSeconds;
    _saveProgress(positionSeconds);
}

QCoro::Task<> VideoPlayerScreen::_saveProgress(double positionSeconds) {
    if (isLive() || m_totalDuration < 1.0)
        co_return;
    const bool episode = streamType() == QLatin1String("series");
    SeasonEpisode numbers;
    if (episode) {
        // Only episodes have their name searched for numbers; for a movie both stay empty.
        numbers = seasonAndEpisode(m_channel.name);
        line(QStringLiteral("Saving progress for: %1, Season: %2, Episode: %3")
                 .arg(m_contentId, orNull(numbers.season), orNull(numbers.episode)));
    }
    // Everything the store needs is copied before the first wait: the screen may be gone after it. Built
    // as a named object: GCC 12 destroys an aggregate temporary inside a co_await expression twice.
    WatchProgressManager::SaveRequest request{
        .contentId = m_contentId,
        .contentType = episode ? QStringLiteral("episode") : QStringLiteral("movie"),
        .position = std::chrono::milliseconds(DurationText::fromSeconds(positionSeconds)),
        .duration = std::chrono::milliseconds(DurationText::fromSeconds(m_totalDuration)),
        .title = m_channel.name,
        .seasonNumber = numbers.season,
        .episodeNumber = numbers.episode,
        .imageUrl = m_channel.streamIcon,
        .extension = m_channel.containerExtension,
    };
    co_await WatchProgressManager::instance().saveProgress(std::move(request));
}

void VideoPlayerScreen::dispose() {
    // Has to run before the session ends, since the position is read from its player. The save
    // copies its data before its first wait, so it need not be awaited here.
    if (player() && !isLive() && m_totalDuration >= 1.0)
        _saveProgress(player()->position());
    m_controls.end();
    m_playback.end();
}

void VideoPlayerScreen::close() {
    // pop() removes whichever screen is on top, so calling it while another one covers this would
    // close the wrong screen.
    if (Navigator::instance().top() == this)
        Navigator::instance().pop();
}

// ---- Controls ----

void VideoPlayerScreen::playOrPause() {
    if (player())
        player()->playOrPause();
    // Runs even without a player, so pressing the button keeps the controls up for another 4 s.
    m_controls._resetHideControlsTimer();
}

void VideoPlayerScreen::_seekRelative(int seconds) {
    if (player())
        player()->seekRelative(seconds);
    m_controls._resetHideControlsTimer();
}

// ---- Rules ----

QString VideoPlayerScreen::formatDuration(double seconds) {
    // Negative, infinite and NaN values count as 0 and give "00:00"; converting the last two to an
    // integer would be undefined.
    const qint64 total = std::isfinite(seconds) && seconds > 0 ? qint64(seconds) : 0;
    const qint64 h = total / 3600;
    // For 3725 s: h is 1, m is 62 - 60 = 2 and s is 3725 - 3720 = 5, shown as "1:02:05". Below an
    // hour the hour is left out, so 65 s gives "01:05".
    const qint64 m = total / 60 - h * 60;
    const qint64 s = total - (total / 60) * 60;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (h == 0)
        return two(m) + QLatin1Char(':') + two(s);
    return QString::number(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
}

double VideoPlayerScreen::optimalAspectRatio(double windowWidth, double windowHeight) {
    const double ratio = windowWidth / windowHeight;
    // Strictly greater, so a window of exactly 7:3 still gets 16:9. 2560x1080 (about 2.37) gets
    // 7:3, 1920x1080 gets 16:9, and anything narrower, such as 1280x800, gets 1.6.
    if (ratio > 7.0 / 3.0)
        return 7.0 / 3.0;
    if (ratio >= 16.0 / 9.0)
        return 16.0 / 9.0;
    return 1.6;
}

VideoPlayerScreen::SeasonEpisode VideoPlayerScreen::seasonAndEpisode(const QString& name) {
    static const QRegularExpression compact(QStringLiteral("s(\\d+)e(\\d+)"));
    static const QRegularExpression spelled(QStringLiteral("season\\s*(\\d+).*episode\\s*(\\d+)"));
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    // The patterns and the word comparisons below are in lower case, so the name is brought to it
    // first.
    const QString lower = name.toLower();
    SeasonEpisode found;
    QRegularExpressionMatch match = compact.match(lower);
    // The short form goes first: "Show S02E05" gives "02" and "05", zeros kept. "Season 2 Episode
    // 5" is left to the second pattern.
    if (!match.hasMatch())
        match = spelled.match(lower);
    if (match.hasMatch()) {
        found.season = match.captured(1);
        found.episode = match.captured(2);
        return found;
    }
    // Last resort for names written apart, such as "Show S 2 E 5": a lone "s" or "e" takes the
    // following word if it has a digit in it. One number may be found without the other, and a
    // later pair replaces an earlier one.
    const QStringList pieces = lower.split(QLatin1Char(' '));
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        const QString& next = pieces[i + 1];
        if (!next.contains(digits))
            continue;
        if (pieces[i] == QLatin1String("s"))
            found.season = next;
        else if (pieces[i] == QLatin1String("e"))
            found.episode = next;
    }
    return found;
}
