#include "VideoPlayerScreen.h"

#include "core/AppError.h"
#include "core/Clock.h"
#include "core/GlobalVideoManager.h"
#include "core/Logging.h"
#include "core/StoredCredentials.h"
#include "playback/PlaybackEngine.h"
#include "progress/WatchProgressManager.h"
#include "services/PortalClient.h"
#include "ui/AppControl.h"
#include "ui/DurationText.h"
#include "ui/Navigator.h"
#include "ui/Openers.h"

#include <QHash>
#include <QPointer>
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

VideoPlayerScreen::VideoPlayerScreen(Channel channel, std::optional<std::chrono::milliseconds> startPosition,
                                     bool playAfterResume, QObject* parent)
    : Screen(parent), m_channel(std::move(channel)), m_startPosition(startPosition),
      m_playAfterResume(playAfterResume), m_videoManager(GlobalVideoManager::instance()) {}

VideoPlayerScreen::~VideoPlayerScreen() {
    if (!m_disposed)
        dispose();
}

QUrl VideoPlayerScreen::viewUrl() const {
    return QUrl(QStringLiteral("qrc:/qt/qml/Vantora/screens/player/VideoPlayerScreenView.qml"));
}

QString VideoPlayerScreen::contentIdFor(const Channel& channel) {
    const QString type = channel.streamType.value_or(QString());
    if (type == QLatin1String("series"))
        return QStringLiteral("episode_") + QString::number(channel.streamId);
    return type + QLatin1Char('_') + QString::number(channel.streamId);
}

void VideoPlayerScreen::start() {
    if (m_started)
        return;
    m_started = true;
    m_contentId = contentIdFor(m_channel);
    // The controls are shown at start and stay until the first tap or control use.
    m_controlsFadedIn = true;
    rebuild();
    _initializePlayer();
    if (streamType() == QLatin1String("live"))
        _fetchEpgListings();
    else if (streamType() == QLatin1String("movie"))
        _fetchMovieDetails();
}

QCoro::Task<> VideoPlayerScreen::_fetchEpgListings() {
    QPointer<VideoPlayerScreen> self = this;
    m_isLoadingEpg = true;
    emit epgLoadingChanged();
    try {
        const StoredCredentials::Values credentials = co_await StoredCredentials::read();
        if (!alive(self))
            co_return;
        if (!credentials.userName || !credentials.password || credentials.userName->isEmpty() ||
            credentials.password->isEmpty())
            throw AppError(QStringLiteral("Credentials not found"));
        const PortalClient portal;
        const HttpResponse response = co_await portal.fetch(
            portal.shortEpgUrl(*credentials.userName, *credentials.password, streamId()));
        if (!alive(self))
            co_return;
        if (response.status != 200)
            throw AppError(QStringLiteral("Failed to load EPG"));
        line(response.text());
        if (std::optional<QList<EpgListing>> listings = EpgListing::listFromResponse(response.utf8()))
            m_epgListings->setListings(std::move(*listings));
    } catch (...) {
        if (!alive(self))
            co_return;
        line(QStringLiteral("EPG Fetch Error: ") + failureText(std::current_exception()));
    }
    m_isLoadingEpg = false;
    emit epgLoadingChanged();
}

void VideoPlayerScreen::openCatchupGuide() {
    Openers::openCatchupGuide(m_channel);
}

QCoro::Task<> VideoPlayerScreen::_initializePlayer() {
    QPointer<VideoPlayerScreen> self = this;
    StoredCredentials::Values credentials;
    try {
        credentials = co_await StoredCredentials::read();
    } catch (...) {
        line(QStringLiteral("Could not read the saved sign-in: ") + failureText(std::current_exception()));
        credentials = {};
    }
    if (!alive(self))
        co_return;
    if (!credentials.userName || !credentials.password || credentials.userName->isEmpty() ||
        credentials.password->isEmpty()) {
        Toaster::instance().show(QStringLiteral("Credentials not found. Please re-enter playlist."));
        co_return;
    }

    m_streamUrl = PortalClient().streamUrl(m_channel, *credentials.userName, *credentials.password);
    line(QStringLiteral("Stream URL => ") + Logging::maskUrl(m_streamUrl));

    try {
        PlaybackEngine::initialize();
        m_player = std::make_unique<MpvPlayer>(MpvPlayer::outputForThisProcess());
        MpvPlayer* player = m_player.get();
        emit playerChanged(); // the view makes its VideoView for it

        m_videoManager.registerPlayer(kPlayerId, [player = QPointer<MpvPlayer>(player)] {
            if (player)
                player->pause();
        });

        connect(player, &MpvPlayer::durationChanged, this, &VideoPlayerScreen::onDuration);
        connect(player, &MpvPlayer::positionChanged, this, &VideoPlayerScreen::onPosition);
        connect(player, &MpvPlayer::certificateRefused, this, &VideoPlayerScreen::onCertificateRefused);
        connect(player, &MpvPlayer::errorOccurred, this,
                [this](const QString& error) { onPlayerError(error); });
        connect(player, &MpvPlayer::bufferingChanged, this, &VideoPlayerScreen::onBuffering);
        connect(player, &MpvPlayer::completed, this, [this] { onCompleted(); });
        connect(player, &MpvPlayer::playingChanged, this, &VideoPlayerScreen::updateScreenAwake);
        connect(player, &MpvPlayer::tracksChanged, this, &VideoPlayerScreen::followEngineSubtitle);

        co_await player->waitForVideoOutput();
        if (!alive(self))
            co_return;
        m_openedAtMs = Clock::instance().nowMs();
        co_await player->open(m_streamUrl, isLive() || m_playAfterResume);
        if (!alive(self))
            co_return;
        m_isLoading = false;
        rebuild();
    } catch (const StreamLoadError&) {
        // Also reported through the player's error signal: the reconnection takes it from there.
    } catch (...) {
        if (!alive(self))
            co_return;
        m_errorMessage =
            QStringLiteral("Error initializing player: ") + failureText(std::current_exception());
        m_isLoading = false;
        rebuild();
    }
}

void VideoPlayerScreen::onDuration(double seconds) {
    m_totalDuration = seconds;
    rebuild();
}

void VideoPlayerScreen::onPosition(double seconds) {
    m_lastPosition = seconds;
    if (!isLive() && m_totalDuration >= 1.0)
        _saveProgressPeriodically(seconds);
    if (m_hasSeekedToStart || !m_startPosition || *m_startPosition < 1s || seconds < 1.0)
        return;
    // The resume seek waits for the first position of a second or more: earlier, the engine has not
    // settled on the stream and the seek would be lost.
    m_hasSeekedToStart = true;
    m_player->seek(double(m_startPosition->count()) / 1000.0);
    if (m_playAfterResume)
        playAfterResumeSeek();
}

QCoro::Task<> VideoPlayerScreen::playAfterResumeSeek() {
    QPointer<VideoPlayerScreen> self = this;
    co_await Clock::instance().sleep(kPlayAfterSeekDelay);
    if (!alive(self) || !m_player)
        co_return;
    m_player->play();
}

void VideoPlayerScreen::onBuffering(bool buffering) {
    if (buffering || !m_isLoading)
        return;
    m_awakeAfterLoading = true;
    updateScreenAwake();
    m_isLoading = false;
    rebuild();
}

void VideoPlayerScreen::updateScreenAwake() {
    m_screenAwake.setEnabled(!m_disposed && (m_awakeAfterLoading || (m_player && m_player->playing())));
}

QCoro::Task<> VideoPlayerScreen::onCompleted() {
    if (finallyFailed())
        co_return;
    QPointer<VideoPlayerScreen> self = this;
    // A stream that keeps ending as soon as it opens is not reopened in a tight loop: each round sends
    // the address with the password again.
    const bool quick =
        Clock::instance().nowMs() - m_openedAtMs < std::chrono::milliseconds(kQuickEnd).count();
    m_quickEnds = quick ? m_quickEnds + 1 : 0;
    if (m_quickEnds >= kMaxQuickEnds) {
        markStreamOffline(
            QStringLiteral("The stream ended right after opening %1 times in a row.").arg(m_quickEnds));
        co_return;
    }
    // Only a real end clears the resume point: one that follows another quick end writes nothing.
    if (!isLive() && m_quickEnds <= 1) {
        co_await WatchProgressManager::instance().removeProgress(m_contentId);
        if (!alive(self) || finallyFailed())
            co_return;
    }
    if (m_quickEnds > kQuickEndsReopenedAtOnce) {
        const auto wait = std::min<std::chrono::milliseconds>(
            std::chrono::seconds(1) * (1 << (m_quickEnds - kQuickEndsReopenedAtOnce - 1)),
            kLongestReopenWait);
        line(QStringLiteral("The stream ended right after opening; reopening in %1 s")
                 .arg(std::chrono::duration_cast<std::chrono::seconds>(wait).count()));
        m_isLoading = true;
        rebuild();
        co_await Clock::instance().sleep(wait);
        if (!alive(self) || finallyFailed())
            co_return;
    }
    line(QStringLiteral("Playback completed. Restarting..."));
    try {
        m_openedAtMs = Clock::instance().nowMs();
        co_await m_player->open(m_streamUrl, true);
        if (!alive(self))
            co_return;
        if (m_isLoading) {
            m_isLoading = false;
            rebuild();
        }
    } catch (...) {
        // A failed reopen is reported through the player's error signal.
    }
}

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
    m_certificateRefused = true;
    m_errorMessage = QStringLiteral("Error initializing player: ") + MpvPlayer::kCertificateRefused;
    m_isLoading = false;
    rebuild();
}

QCoro::Task<> VideoPlayerScreen::onPlayerError(QString error) {
    if (finallyFailed())
        co_return;
    QPointer<VideoPlayerScreen> self = this;
    line(QStringLiteral("Player error: ") + error);
    if (m_retryCount >= kMaxRetries) {
        markStreamOffline(QStringLiteral("Max retries (%1) reached.").arg(kMaxRetries));
        co_return;
    }
    const int attempt = ++m_retryCount;
    line(QStringLiteral("Retries count: %1").arg(attempt));
    m_errorMessage = QStringLiteral("Connection lost. Retrying (%1/%2)...").arg(attempt).arg(kMaxRetries);
    m_isLoading = true;
    rebuild();

    co_await Clock::instance().sleep(std::chrono::seconds(qBound(2, 2 * attempt, 10)));
    // Offline is final, also for a sequence that was waiting when it was declared.
    if (!alive(self) || finallyFailed())
        co_return;
    try {
        // A movie or episode comes back paused where it failed: from its beginning the next progress
        // hand-over would overwrite the place the user had reached.
        const double resumeAt = isLive() ? 0.0 : m_lastPosition;
        m_openedAtMs = Clock::instance().nowMs();
        co_await m_player->open(m_streamUrl, isLive(), resumeAt);
        if (!alive(self))
            co_return;
        m_errorMessage.clear();
        m_isLoading = false;
        m_retryCount = 0;
        rebuild();
        line(QStringLiteral("Reconnected successfully, retry count reset."));
    } catch (...) {
        if (!alive(self))
            co_return;
        line(QStringLiteral("Retry attempt %1 failed: %2")
                 .arg(attempt)
                 .arg(failureText(std::current_exception())));
    }
}

void VideoPlayerScreen::_saveProgressPeriodically(double positionSeconds) {
    const qint64 movedSeconds =
        (DurationText::fromSeconds(positionSeconds) - DurationText::fromSeconds(m_lastSavedPosition)) / 1000;
    if (std::abs(movedSeconds) < 10)
        return;
    m_lastSavedPosition = positionSeconds;
    _saveProgress(positionSeconds);
}

QCoro::Task<> VideoPlayerScreen::_saveProgress(double positionSeconds) {
    if (isLive() || m_totalDuration < 1.0)
        co_return;
    const bool episode = streamType() == QLatin1String("series");
    SeasonEpisode numbers;
    if (episode) {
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
    if (m_disposed)
        return;
    if (m_player && !isLive() && m_totalDuration >= 1.0)
        _saveProgress(m_player->position());
    m_disposed = true;
    m_videoManager.unregisterPlayer(kPlayerId);
    if (m_player)
        m_player->stop();
    cancelHideTimer();
    m_controlsFadedIn = false;
    m_volumeSliderFadedIn = false;
    if (m_player) {
        std::unique_ptr<MpvPlayer> player = std::move(m_player);
        emit playerChanged();
        player.reset();
    }
    m_awakeAfterLoading = false;
    updateScreenAwake();
}

void VideoPlayerScreen::close() {
    if (Navigator::instance().top() == this)
        Navigator::instance().pop();
}

// ---- Controls ----

void VideoPlayerScreen::_toggleControls() {
    m_showControls = !m_showControls;
    if (m_showControls) {
        m_controlsFadedIn = true;
        rebuild();
        _startHideControlsTimer();
    } else {
        m_controlsFadedIn = false;
        m_showSubtitleOptions = false;
        rebuild();
    }
}

void VideoPlayerScreen::_startHideControlsTimer() {
    startHideTimer(HideRule::HideUnlessSubtitlePanel);
}

void VideoPlayerScreen::_resetHideControlsTimer() {
    startHideTimer(HideRule::HideAll);
}

void VideoPlayerScreen::startHideTimer(HideRule rule) {
    if (m_disposed)
        return;
    m_hideTimerRunning = true;
    runHideTimer(++m_hideTimerGeneration, rule);
}

void VideoPlayerScreen::cancelHideTimer() {
    ++m_hideTimerGeneration;
    m_hideTimerRunning = false;
}

QCoro::Task<> VideoPlayerScreen::runHideTimer(quint64 generation, HideRule rule) {
    QPointer<VideoPlayerScreen> self = this;
    co_await Clock::instance().sleep(kHideControlsDelay);
    if (!alive(self) || generation != m_hideTimerGeneration)
        co_return;
    m_hideTimerRunning = false;
    // With the subtitle panel open the first rule only fades the controls out: they stay "shown".
    if (rule == HideRule::HideAll || !m_showSubtitleOptions)
        m_showControls = false;
    m_showSubtitleOptions = false;
    m_showVolumeSlider = false;
    m_controlsFadedIn = false;
    m_volumeSliderFadedIn = false;
    rebuild();
}

void VideoPlayerScreen::playOrPause() {
    if (m_player)
        m_player->playOrPause();
    _resetHideControlsTimer();
}

void VideoPlayerScreen::_seekRelative(int seconds) {
    if (m_player)
        m_player->seekRelative(seconds);
    _resetHideControlsTimer();
}

QString VideoPlayerScreen::speedLabel(double speed) {
    QString text = QString::number(speed);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text + QLatin1Char('x');
}

QVariantList VideoPlayerScreen::speedOptions() const {
    QVariantList options;
    for (const double speed : {0.5, 0.75, 1.0, 1.25, 1.5, 2.0})
        options.append(
            QVariantMap{{QStringLiteral("speed"), speed}, {QStringLiteral("label"), speedLabel(speed)}});
    return options;
}

void VideoPlayerScreen::_showSpeedMenu() {
    m_speedMenuOpen = true;
    rebuild();
}

void VideoPlayerScreen::choosePlaybackSpeed(double speed) {
    m_playbackSpeed = speed;
    if (m_player)
        m_player->setSpeed(speed);
    m_speedMenuOpen = false;
    rebuild();
    _resetHideControlsTimer();
}

void VideoPlayerScreen::closeSpeedMenu() {
    m_speedMenuOpen = false;
    rebuild();
}

void VideoPlayerScreen::_toggleVolumeSlider() {
    m_showVolumeSlider = !m_showVolumeSlider;
    m_volumeSliderFadedIn = m_showVolumeSlider;
    rebuild();
    _resetHideControlsTimer();
}

void VideoPlayerScreen::setVolumeFromSlider(double value) {
    m_volume = qBound(0.0, value, 1.0);
    m_isMuted = m_volume == 0.0;
    if (m_player)
        m_player->setVolume(m_volume * 100.0);
    rebuild();
    _resetHideControlsTimer();
}

void VideoPlayerScreen::_toggleFullScreen() {
    m_isFullScreen = !m_isFullScreen;
    rebuild();
}

void VideoPlayerScreen::toggleMute() {
    if (m_isMuted) {
        setVolumeFromSlider(m_volumeBeforeMute > 0.0 ? m_volumeBeforeMute : 1.0);
        return;
    }
    m_volumeBeforeMute = m_volume;
    setVolumeFromSlider(0.0);
}

void VideoPlayerScreen::showControlsForInput() {
    if (m_disposed)
        return;
    if (!m_showControls || !m_controlsFadedIn) {
        m_showControls = true;
        m_controlsFadedIn = true;
        rebuild();
    }
    _startHideControlsTimer();
}

void VideoPlayerScreen::_toggleSubtitleOptions() {
    m_showSubtitleOptions = !m_showSubtitleOptions;
    rebuild();
}

QVariantList VideoPlayerScreen::_buildModernSubtitleSelection() {
    const QList<MediaTrack> tracks = m_player ? m_player->subtitleTracks() : QList<MediaTrack>();
    line(QStringLiteral("====== SUBTITLE TRACKS ======"));
    line(QStringLiteral("Total tracks: %1").arg(tracks.size()));
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        const MediaTrack& track = tracks[i];
        line(QStringLiteral("Track[%1]: id=%2, title=%3, language=%4, channels=%5")
                 .arg(i)
                 .arg(track.id, orNull(track.title), orNull(track.language),
                      track.channels ? QString::number(*track.channels) : QStringLiteral("null")));
    }
    line(QStringLiteral("============================="));

    QVariantList options;
    options.append(QVariantMap{{QStringLiteral("label"), QStringLiteral("None")},
                               {QStringLiteral("selected"), !m_selectedSubtitleIndex.has_value()},
                               {QStringLiteral("index"), -1}});
    for (qsizetype i = 2; i < tracks.size(); ++i)
        options.append(QVariantMap{{QStringLiteral("label"), subtitleLabel(tracks[i], int(i))},
                                   {QStringLiteral("selected"), m_selectedSubtitleIndex == int(i)},
                                   {QStringLiteral("index"), int(i)}});
    return options;
}

QString VideoPlayerScreen::subtitleLabel(const MediaTrack& track, int index) {
    if (track.language && !track.language->isEmpty()) {
        QString label = _getLanguageName(track.language);
        if (track.title && !track.title->isEmpty())
            label += QStringLiteral(" - ") + *track.title;
        return label;
    }
    return QStringLiteral("Track %1").arg(index + 1);
}

void VideoPlayerScreen::selectSubtitle(const std::optional<int>& index) {
    if (!m_player)
        return;
    const QList<MediaTrack>& tracks = m_player->subtitleTracks();
    if (index && *index >= 0 && *index < tracks.size())
        m_player->setSubtitleTrack(tracks[*index]);
    else
        m_player->setSubtitleTrack(
            MediaTrack{QStringLiteral("no"), std::nullopt, std::nullopt, std::nullopt});
}

void VideoPlayerScreen::followEngineSubtitle() {
    // The engine picks a stream's default subtitle track by itself; the panel must not claim "None"
    // while that track is on the picture. Once the user has chosen, the engine only echoes the choice.
    if (!m_player || !m_subtitlesEnabled || m_subtitleChosenByUser)
        return;
    const QList<MediaTrack>& tracks = m_player->subtitleTracks();
    for (qsizetype i = 2; i < tracks.size(); ++i) {
        if (tracks[i].id == m_player->subtitleTrackId() && m_selectedSubtitleIndex != int(i)) {
            m_selectedSubtitleIndex = int(i);
            rebuild();
        }
    }
}

void VideoPlayerScreen::setSubtitlesEnabled(bool enabled) {
    m_subtitleChosenByUser = true;
    m_subtitlesEnabled = enabled;
    // Switching on without a chosen track leaves subtitles off.
    selectSubtitle(enabled ? m_selectedSubtitleIndex : std::nullopt);
    rebuild();
    _resetHideControlsTimer();
}

void VideoPlayerScreen::chooseSubtitleOption(int index) {
    m_subtitleChosenByUser = true;
    m_selectedSubtitleIndex = index < 0 ? std::nullopt : std::optional<int>(index);
    selectSubtitle(m_selectedSubtitleIndex);
    rebuild();
    _resetHideControlsTimer();
    m_showSubtitleOptions = false;
    rebuild();
}

// ---- Rules ----

QString VideoPlayerScreen::formatDuration(double seconds) {
    const qint64 total = std::isfinite(seconds) && seconds > 0 ? qint64(seconds) : 0;
    const qint64 h = total / 3600;
    const qint64 m = total / 60 - h * 60;
    const qint64 s = total - (total / 60) * 60;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (h == 0)
        return two(m) + QLatin1Char(':') + two(s);
    return QString::number(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
}

QString VideoPlayerScreen::_getLanguageName(const std::optional<QString>& code) {
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> table;
        const std::initializer_list<std::pair<const char*, const char*>> entries = {
            {"English", "eng"},    {"Greek", "gre ell"},    {"Spanish", "spa"},      {"French", "fre fra"},
            {"German", "ger deu"}, {"Italian", "ita"},      {"Portuguese", "por"},   {"Russian", "rus"},
            {"Arabic", "ara"},     {"Chinese", "chi zho"},  {"Japanese", "jpn"},     {"Korean", "kor"},
            {"Turkish", "tur"},    {"Dutch", "dut nld"},    {"Swedish", "swe"},      {"Norwegian", "nor"},
            {"Danish", "dan"},     {"Finnish", "fin"},      {"Polish", "pol"},       {"Czech", "cze ces"},
            {"Hungarian", "hun"},  {"Romanian", "rom ron"}, {"Bulgarian", "bul"},    {"Croatian", "hrv"},
            {"Serbian", "srp"},    {"Slovak", "slk"},       {"Slovenian", "slv"},    {"Ukrainian", "ukr"},
            {"Hebrew", "heb"},     {"Thai", "tha"},         {"Vietnamese", "vie"},   {"Indonesian", "ind"},
            {"Malay", "may msa"},  {"Persian", "per fas"},  {"Hindi", "hin"},        {"Bengali", "ben"},
            {"Tamil", "tam"},      {"Telugu", "tel"},       {"Albanian", "alb sqi"}, {"Catalan", "cat"},
            {"Latin", "lat"},      {"Undefined", "und"},
        };
        for (const auto& [name, codes] : entries)
            for (const QString& c : QString::fromLatin1(codes).split(QLatin1Char(' ')))
                table.insert(c, QString::fromLatin1(name));
        return table;
    }();
    if (!code || code->isEmpty())
        return QStringLiteral("Unknown");
    const auto it = names.constFind(code->toLower());
    if (it != names.cend())
        return *it;
    return code->left(1).toUpper() + code->mid(1);
}

double VideoPlayerScreen::optimalAspectRatio(double windowWidth, double windowHeight) {
    const double ratio = windowWidth / windowHeight;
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
    const QString lower = name.toLower();
    SeasonEpisode found;
    QRegularExpressionMatch match = compact.match(lower);
    if (!match.hasMatch())
        match = spelled.match(lower);
    if (match.hasMatch()) {
        found.season = match.captured(1);
        found.episode = match.captured(2);
        return found;
    }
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
