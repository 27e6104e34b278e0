/*
 * Keeps the state behind the on-screen controls and passes the user's choices on to the session's
 * current player, which may be absent. Calls from the view change a member through a small setter
 * that signals on a real change, and most of them then restart one shared hide timer. That timer
 * is a coroutine on m_work: a newer start replaces the wait before it, and end() stops it for
 * good. In the other direction, the player's track changes move the subtitle choice until the user
 * makes one.
 */
#include "PlayerControls.h"

#include "core/Clock.h"
#include "playback/PlaybackSession.h"

#include <QHash>
#include <QtDebug>

namespace {

// noquote keeps Qt from wrapping and escaping the text in the console.
void line(const QString& text) {
    qInfo().noquote() << text;
}

QString orNull(const std::optional<QString>& text) {
    return text ? *text : QStringLiteral("null");
}

} // namespace

PlayerControls::PlayerControls(PlaybackSession& playback, QObject* parent)
    : QObject(parent), m_playback(playback) {
    // The session can announce a new player or none at all, so the track signal is connected
    // afresh for the player it has now.
    connect(&m_playback, &PlaybackSession::playerChanged, this, [this] {
        if (MpvPlayer* player = this->player())
            connect(player, &MpvPlayer::tracksChanged, this, &PlayerControls::followEngineSubtitle);
    });
}

MpvPlayer* PlayerControls::player() const {
    return m_playback.player();
}

// m_showControls starts true and m_controlsFadedIn false, so this changes the fade flag alone. No
// hide timer is started here.
void PlayerControls::fadeInAtStart() {
    setVisibility(m_showControls, true);
}

// The shown flags keep their values and only the fade flags drop, so the controls and slider fade
// out instead of vanishing. Once m_work has ended, startHideTimer and showControlsForInput return
// at once.
void PlayerControls::end() {
    cancelHideTimer();
    m_work.end();
    setVisibility(m_showControls, false);
    setVolumeSlider(m_showVolumeSlider, false);
}

// Both flags are written before the one signal, so a slot reads a matching pair. Shown without
// faded in is a valid state: the controls are there but faded out.
void PlayerControls::setVisibility(bool shown, bool fadedIn) {
    if (m_showControls == shown && m_controlsFadedIn == fadedIn)
        return;
    m_showControls = shown;
    m_controlsFadedIn = fadedIn;
    emit visibilityChanged();
}

void PlayerControls::setSubtitlePanel(bool shown) {
    if (m_showSubtitleOptions == shown)
        return;
    m_showSubtitleOptions = shown;
    emit subtitlePanelChanged();
}

void PlayerControls::setVolumeSlider(bool shown, bool fadedIn) {
    if (m_showVolumeSlider == shown && m_volumeSliderFadedIn == fadedIn)
        return;
    m_showVolumeSlider = shown;
    m_volumeSliderFadedIn = fadedIn;
    emit volumeSliderChanged();
}

void PlayerControls::setSpeedMenu(bool open) {
    if (m_speedMenuOpen == open)
        return;
    m_speedMenuOpen = open;
    emit speedMenuChanged();
}

// ---- Showing and hiding ----

void PlayerControls::_toggleControls() {
    // Hiding leaves a running timer alone; when it expires it finds the controls hidden and keeps
    // them so. Showing again starts a newer wait, which makes the old one stale.
    if (!m_showControls) {
        setVisibility(true, true);
        _startHideControlsTimer();
    } else {
        setSubtitlePanel(false);
        setVisibility(false, false);
    }
}

void PlayerControls::_startHideControlsTimer() {
    startHideTimer(HideRule::HideUnlessSubtitlePanel);
}

void PlayerControls::_resetHideControlsTimer() {
    startHideTimer(HideRule::HideAll);
}

// The coroutine runs up to its sleep before this returns, so its ticket is taken at once and an
// earlier wait is already outdated.
void PlayerControls::startHideTimer(HideRule rule) {
    if (m_work.ended())
        return;
    m_hideTimerRunning = true;
    runHideTimer(rule);
}

void PlayerControls::cancelHideTimer() {
    m_work.cancel(kHideTimerLane);
    m_hideTimerRunning = false;
}

QCoro::Task<> PlayerControls::runHideTimer(HideRule rule) {
    // A newer start of the timer, or its cancelling, leaves this wait without effect.
    const WorkScope::Ticket ticket = m_work.latest(kHideTimerLane);
    co_await Clock::instance().sleep(kHideControlsDelay);
    if (ticket.stale())
        co_return;
    // Cleared only past the stale check: an outdated wait must not report the newer timer as
    // stopped.
    m_hideTimerRunning = false;
    // With the subtitle panel open the first rule only fades the controls out: they stay "shown".
    const bool shown = m_showControls && rule == HideRule::HideUnlessSubtitlePanel && m_showSubtitleOptions;
    // Must come after shown is worked out, because closing the panel clears the flag it was read
    // from. The rule looks at the panel on expiry: opened 2 s into the 4 s wait, it still keeps
    // the controls shown but faded out.
    setSubtitlePanel(false);
    setVolumeSlider(false, false);
    setVisibility(shown, false);
}

// Every key or pointer move starts the 4 s again, so the controls stay up while input goes on.
void PlayerControls::showControlsForInput() {
    if (m_work.ended())
        return;
    setVisibility(true, true);
    _startHideControlsTimer();
}

void PlayerControls::_toggleFullScreen() {
    m_isFullScreen = !m_isFullScreen;
    emit fullScreenChanged();
}

// ---- Speed ----

QString PlayerControls::speedLabel(double speed) {
    // QString::number drops a trailing zero, so 1.0 comes out as "1" and gets ".0" back: "1.0x".
    // 0.75 already has its point and becomes "0.75x".
    QString text = QString::number(speed);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text + QLatin1Char('x');
}

QVariantList PlayerControls::speedOptions() const {
    QVariantList options;
    for (const double speed : {0.5, 0.75, 1.0, 1.25, 1.5, 2.0})
        options.append(
            QVariantMap{{QStringLiteral("speed"), speed}, {QStringLiteral("label"), speedLabel(speed)}});
    return options;
}

void PlayerControls::_showSpeedMenu() {
    setSpeedMenu(true);
}

// The member and label change even without a player; the engine call is the only part that needs
// one.
void PlayerControls::choosePlaybackSpeed(double speed) {
    m_playbackSpeed = speed;
    if (player())
        player()->setSpeed(speed);
    emit speedChanged();
    setSpeedMenu(false);
    _resetHideControlsTimer();
}

void PlayerControls::closeSpeedMenu() {
    setSpeedMenu(false);
}

// ---- Volume ----

void PlayerControls::_toggleVolumeSlider() {
    // Both arguments are computed before the call changes the member, so shown and faded in flip
    // together.
    setVolumeSlider(!m_showVolumeSlider, !m_showVolumeSlider);
    _resetHideControlsTimer();
}

// Takes 0 to 1 and clamps anything outside, while the engine counts to 100: 0.35 is sent as 35.
// Muted is derived from the volume, so dragging the slider to 0 mutes and any higher value
// unmutes. The exact comparison works because qBound returns 0.0 itself at the lower end.
void PlayerControls::setVolumeFromSlider(double value) {
    m_volume = qBound(0.0, value, 1.0);
    m_isMuted = m_volume == 0.0;
    if (player())
        player()->setVolume(m_volume * 100.0);
    emit volumeChanged();
    _resetHideControlsTimer();
}

void PlayerControls::toggleMute() {
    if (m_isMuted) {
        // The fallback to full volume keeps unmuting from landing on 0, which would count as muted
        // again.
        setVolumeFromSlider(m_volumeBeforeMute > 0.0 ? m_volumeBeforeMute : 1.0);
        return;
    }
    // Must be stored before the next call overwrites m_volume. From 0.6, the first press stores
    // 0.6 and sets 0; the second brings 0.6 back.
    m_volumeBeforeMute = m_volume;
    setVolumeFromSlider(0.0);
}

// ---- Subtitles ----

void PlayerControls::_toggleSubtitleOptions() {
    setSubtitlePanel(!m_showSubtitleOptions);
}

QVariantList PlayerControls::_buildModernSubtitleSelection() {
    // Without a player the list is empty, and the panel is offered "None" alone.
    const QList<MediaTrack> tracks = player() ? player()->subtitleTracks() : QList<MediaTrack>();
    line(QStringLiteral("====== SUBTITLE TRACKS ======"));
    line(QStringLiteral("Total tracks: %1").arg(tracks.size()));
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        const MediaTrack& track = tracks[i];
        // The four texts go into one arg call, which fills them in a single pass: a title that
        // contains "%4" is not mistaken for a placeholder.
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
    // The first two tracks are left out, but index stays the position in the player's full list,
    // because selectSubtitle looks it up there. With three tracks, the row after "None" carries
    // index 2. An empty choice compares unequal to every index, so no track row is then marked.
    for (qsizetype i = 2; i < tracks.size(); ++i)
        options.append(QVariantMap{{QStringLiteral("label"), subtitleLabel(tracks[i], int(i))},
                                   {QStringLiteral("selected"), m_selectedSubtitleIndex == int(i)},
                                   {QStringLiteral("index"), int(i)}});
    return options;
}

// Language "eng" with title "Forced" gives "English - Forced". Without a language the position is
// used, counted from one: index 2 gives "Track 3".
QString PlayerControls::subtitleLabel(const MediaTrack& track, int index) {
    if (track.language && !track.language->isEmpty()) {
        QString label = _getLanguageName(track.language);
        if (track.title && !track.title->isEmpty())
            label += QStringLiteral(" - ") + *track.title;
        return label;
    }
    return QStringLiteral("Track %1").arg(index + 1);
}

// An empty or out-of-range index turns subtitles off, through a track whose id is mpv's word "no".
// The range is checked against the present list, which may differ from the one the panel was built
// from.
void PlayerControls::selectSubtitle(const std::optional<int>& index) {
    if (!player())
        return;
    const QList<MediaTrack>& tracks = player()->subtitleTracks();
    if (index && *index >= 0 && *index < tracks.size())
        player()->setSubtitleTrack(tracks[*index]);
    else
        player()->setSubtitleTrack(
            MediaTrack{QStringLiteral("no"), std::nullopt, std::nullopt, std::nullopt});
}

void PlayerControls::followEngineSubtitle() {
    // The engine picks a stream's default subtitle track by itself; the panel must not claim "None"
    // while that track is on the picture. Once the user has chosen, the engine only echoes the choice.
    if (!player() || !m_subtitlesEnabled || m_subtitleChosenByUser)
        return;
    const QList<MediaTrack>& tracks = player()->subtitleTracks();
    for (qsizetype i = 2; i < tracks.size(); ++i) {
        // The engine names its track by id while the panel works with positions, so the id is
        // searched for. The second test avoids a signal when the choice is already right.
        if (tracks[i].id == player()->subtitleTrackId() && m_selectedSubtitleIndex != int(i)) {
            m_selectedSubtitleIndex = int(i);
            emit subtitleChanged();
        }
    }
}

// Switching off leaves m_selectedSubtitleIndex as it was, so switching on again brings back the
// same track.
void PlayerControls::setSubtitlesEnabled(bool enabled) {
    m_subtitleChosenByUser = true;
    m_subtitlesEnabled = enabled;
    // Switching on without a chosen track leaves subtitles off.
    selectSubtitle(enabled ? m_selectedSubtitleIndex : std::nullopt);
    emit subtitleChanged();
    _resetHideControlsTimer();
}

// Any negative index, such as the -1 of "None", becomes an empty choice. This too counts as the
// user's decision and stops followEngineSubtitle from changing it.
void PlayerControls::chooseSubtitleOption(int index) {
    m_subtitleChosenByUser = true;
    m_selectedSubtitleIndex = index < 0 ? std::nullopt : std::optional<int>(index);
    selectSubtitle(m_selectedSubtitleIndex);
    emit subtitleChanged();
    _resetHideControlsTimer();
    setSubtitlePanel(false);
}

QString PlayerControls::_getLanguageName(const std::optional<QString>& code) {
    // Built on the first call and kept. Each entry is turned round and split at the spaces, so
    // "gre ell" yields two keys that both give "Greek".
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
    // The table's keys are lower case, so "ENG" is found as well.
    const auto it = names.constFind(code->toLower());
    if (it != names.cend())
        return *it;
    // An unlisted code is shown as it came with its first letter raised: "en" becomes "En", since
    // the table holds three-letter codes.
    return code->left(1).toUpper() + code->mid(1);
}
