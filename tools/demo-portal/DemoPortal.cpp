/*
 * Plays the portal, the version service, the metadata service and the artwork host from one HTTP
 * server on the loopback address. listen() has to succeed first: it binds the port, then builds
 * the catalogue and, if asked for, the fault shaper. After that a request runs through the handler
 * set in the constructor: answer() checks the method, route() picks a handler by the leading path
 * segments and their count, the faults may reshape the reply, and one line is printed. The
 * handlers share m_catalogue for lookups and m_artwork for pictures. An item's id also picks its
 * clip and seeds its picture, so repeated requests agree.
 */
#include "DemoPortal.h"

#include "DemoDetails.h"
#include "DemoText.h"
#include "ProgrammeGuide.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>

#include <array>
#include <cstdio>

using namespace std::chrono_literals;

namespace {

const QByteArray kJson = "application/json; charset=utf-8";

// The clips made at build time; each item plays the one its id picks.
constexpr std::array<const char*, 5> kLiveClips = {"harbour", "colour-bars", "fractal", "life", "test-card"};
// The position matters: stream() indexes this with the id modulo the length, so reordering or
// adding a name changes what existing items play. The names in kLiveClips all appear here too,
// which missingMedia() relies on.
constexpr std::array<const char*, 6> kOnDemandClips = {"harbour",   "two-languages", "fractal",
                                                       "test-card", "life",          "colour-bars"};
constexpr const char* kCatchUpClip = "catch-up";
// How long each clip plays: the build makes every one 2 minutes long.
constexpr qint64 kClipSeconds = 120;

LoopbackHttpReply json(int status, const QByteArray& body) {
    return LoopbackHttpReply::content(status, body, kJson);
}

LoopbackHttpReply json(int status, const QJsonObject& object) {
    return json(status, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

LoopbackHttpReply notFound() {
    return json(404, QJsonObject{{"error", "Not found"}});
}

// What strict portals answer to unknown or missing credentials.
LoopbackHttpReply unauthorized() {
    // The user_info object carries auth 0 where accountInfo() sends 1, so a client that reads the
    // field instead of the HTTP status also sees the refusal.
    return json(
        401, QJsonObject{{"user_info", QJsonObject{{"auth", 0}}}, {"error", "Invalid username or password"}});
}

LoopbackHttpReply badRequest(const QString& why) {
    return json(400, QJsonObject{{"error", why}});
}

// Full decoding turns "%26" back into "&", so the result can be compared with the plain text in
// accounts(). A key that is absent gives an empty string, and a literal "+" stays a plus sign.
QString queryValue(const LoopbackHttpRequest& request, const char* key) {
    return request.query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

// "123.mkv" -> 123 and "mkv"; nothing when the name is not a number and an extension.
std::optional<std::pair<qint64, QString>> idAndExtension(const QByteArray& fileName) {
    // The last dot splits the name, so "12.tar.ts" leaves "12.tar", which is no number, and is
    // refused. Without a dot the whole name is the id and the extension is empty.
    const qsizetype dot = fileName.lastIndexOf('.');
    bool ok = false;
    const qint64 id = fileName.left(dot < 0 ? fileName.size() : dot).toLongLong(&ok);
    if (!ok || id < 0)
        return std::nullopt;
    return std::pair{id, dot < 0 ? QString() : QString::fromLatin1(fileName.mid(dot + 1))};
}

// Empty or non-numeric text gives nothing. Unlike idAndExtension() this lets negative numbers
// through, and the callers depend on the catalogue lookup to turn down ids it does not hold.
std::optional<qint64> idOf(const QString& text) {
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    return ok ? std::optional(id) : std::nullopt;
}

// The pixel width a metadata image size asks for: "w200" -> 200, "h632" -> about 420.
int widthOf(const QByteArray& size, int fallback) {
    bool ok = false;
    // The leading letter is dropped before parsing, so a word such as "original" fails and takes
    // the fallback.
    const int number = size.mid(1).toInt(&ok);
    if (!ok)
        return fallback;
    // A height is turned into a width with the 2:3 shape of a poster: "h632" gives 632 * 2 / 3 =
    // 421. The bounds keep the picture drawable and its cost limited: "w0" becomes 45 and "w2000"
    // becomes 1280.
    return qBound(45, size.startsWith('h') ? number * 2 / 3 : number, 1280);
}

QString countryTag(const QString& name) {
    // Two spellings are accepted at the start of a name: two capitals between heavy vertical bars,
    // or two capitals followed by " - " or ": ", as in "DE: News".
    static const QRegularExpression tag(QStringLiteral("^(?:\u2503([A-Z]{2})\u2503|([A-Z]{2})(?: -|:) )"));
    const QRegularExpressionMatch match = tag.match(name);
    // Just one of the two groups can take part in a match and the other is then empty, so joining
    // them yields whichever was found.
    return match.hasMatch() ? match.captured(1) + match.captured(2) : QString();
}

// The request target as logged: passwords and keys never reach the console.
QString maskedTarget(const QByteArray& target) {
    // Works on the still encoded target, where an ampersand inside a password is "%26", so
    // stopping at the next "&" covers the whole value. "?username=demo&password=abc&action=x"
    // becomes "?username=demo&password=***&action=x".
    static const QRegularExpression querySecret(QStringLiteral("((?:^|[?&])(?:password|api_key)=)[^&]*"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pathSecret(QStringLiteral("^(/+(?:live|movie|series)/[^/]*/)[^/]*"));
    QString text = QString::fromUtf8(target);
    text.replace(querySecret, QStringLiteral("\\1***"));
    text.replace(pathSecret, QStringLiteral("\\1***"));
    return text;
}

QString sizeText(qint64 bytes) {
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 kB").arg(bytes / 1024.0, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(bytes / (1024.0 * 1024.0), 0, 'f', 1);
}

// Both values must match exactly, including case. The pointer refers into the static list of
// accounts(), so it stays valid after the call; nullptr means no such account.
const DemoAccount* findAccount(const QString& username, const QString& password) {
    for (const DemoAccount& account : DemoPortal::accounts()) {
        if (account.username == username && account.password == password)
            return &account;
    }
    return nullptr;
}

// Segments stay percent-encoded here; stream() decodes them after the split, so an encoded slash
// in a password does not add a segment.
QList<QByteArray> pathSegments(const LoopbackHttpRequest& request) {
    // The app asks for the short guide as "//player_api.php": leading slashes are one.
    QByteArray path = request.path;
    while (path.startsWith('/'))
        path.remove(0, 1);
    // Splitting gives at least one element, even for "/" where it is a single empty one, so
    // callers may use first() without a check. A trailing slash adds an empty last segment, which
    // counts in the size checks.
    return path.split('/');
}

void printLine(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    // Flushed line by line so that the log shows up at once even when stdout goes to a pipe or a
    // file, where it would otherwise be buffered.
    std::fflush(stdout);
}

} // namespace

const QList<DemoAccount>& DemoPortal::accounts() {
    // Built once and kept until the program ends, since findAccount() hands out pointers to its
    // elements. The last value is the days left, counted from the day of the request: 365 for a
    // regular account, while 6 falls under the 30 days that accountInfo() reports as a trial.
    static const QList<DemoAccount> list = {
        {QStringLiteral("demo"), QStringLiteral("vantora-demo"), 365},
        // Characters the app must percent-encode in queries and in stream paths.
        {QStringLiteral("guest"), QStringLiteral("open sesame/#&+%"), 6},
    };
    return list;
}

// The names match exactly and in lower case; other text gives nothing, which leaves the caller to
// decide how to report it.
std::optional<DemoPortal::VersionAnswer> DemoPortal::versionAnswerFromName(const QString& name) {
    static const QList<std::pair<QString, VersionAnswer>> names = {
        {QStringLiteral("current"), VersionAnswer::Current},
        {QStringLiteral("mismatch"), VersionAnswer::Mismatch},
        {QStringLiteral("offline"), VersionAnswer::Offline},
        {QStringLiteral("error"), VersionAnswer::Error},
        {QStringLiteral("slow"), VersionAnswer::Slow}};
    for (const auto& [text, answer] : names) {
        if (text == name)
            return answer;
    }
    return std::nullopt;
}

DemoPortal::DemoPortal(Options options, QObject* parent) : QObject(parent), m_options(std::move(options)) {
    m_server.setHandler([this](const LoopbackHttpRequest& request) {
        QElapsedTimer timer;
        timer.start();
        LoopbackHttpReply reply = answer(request);
        // m_faults stays null unless listen() created it. It runs before the log line is put
        // together, so the status, size and delay printed are those of the shaped reply.
        if (m_faults)
            m_faults->shape(request, reply);
        QString line = QStringLiteral("%1  %2 %3  %4 %5  %6 ms")
                           .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")),
                                QString::fromLatin1(request.method), maskedTarget(request.target))
                           .arg(reply.status)
                           .arg(sizeText(reply.bodyLength()))
                           .arg(timer.elapsed());
        // The delay is not part of the milliseconds measured above, which cover building the
        // reply; it is added in seconds, so the slow version answer reads "sent after 15 s".
        if (reply.delay > 0ms)
            line += QStringLiteral(" (sent after %1 s)").arg(reply.delay.count() / 1000.0);
        printLine(line);
        return reply;
    });
}

bool DemoPortal::listen(quint16 port) {
    if (!m_server.listen(port))
        return false;
    // Comes after the server is listening because baseUrl() puts the port into the catalogue's
    // links. It must also be set before a request is answered: the handlers dereference
    // m_catalogue without testing it.
    m_catalogue = m_options.large ? DemoCatalogue::large(baseUrl()) : DemoCatalogue::small(baseUrl());
    if (m_options.faults) {
        // The fault shaper gets the two path tests as functions, so it can tell streams and
        // pictures from other requests without knowing the routes itself.
        m_faults = std::make_unique<PortalFaults>(*m_options.faults, m_server, &DemoPortal::isStream,
                                                  &DemoPortal::isImage);
        m_faults->start();
    }
    return true;
}

// Repeats the conditions under which route() calls stream() and timeshift(). Change both together,
// or the faults will treat a request as a different kind from the one that gets answered.
bool DemoPortal::isStream(const LoopbackHttpRequest& request) {
    const QList<QByteArray> segments = pathSegments(request);
    const QByteArray& first = segments.first();
    return ((first == "live" || first == "movie" || first == "series") && segments.size() == 4) ||
           (first == "streaming" && segments.size() == 2 && segments[1] == "timeshift.php");
}

// Has to match the two picture routes in route() in the same way. It looks at the shape of the
// path alone, so a picture that turns out not to exist still counts as one.
bool DemoPortal::isImage(const LoopbackHttpRequest& request) {
    const QList<QByteArray> segments = pathSegments(request);
    return (segments.first() == "img" && segments.size() >= 2) ||
           (segments.first() == "t" && segments.size() >= 4 && segments[1] == "p");
}

QString DemoPortal::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(port());
}

QString DemoPortal::settings() const {
    // Kept without the trailing slash of baseUrl(), because some of the settings end at the port
    // and others continue with a path.
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(port());
    return QStringLiteral("[General]\n"
                          "portal_base_url=%1/\n"
                          "version_service_url=%1/seller/version.php\n"
                          "metadata_api_base_url=%1\n"
                          "metadata_image_base_url=%1\n"
                          "metadata_api_key=%2\n"
                          "placeholder_image_url=%1/img/placeholder.png\n")
        .arg(origin, QLatin1String(kMetadataApiKey));
}

QStringList DemoPortal::missingMedia() const {
    QStringList missing;
    const QDir dir(m_options.mediaDir);
    QStringList files;
    // Six clips in three containers plus the catch-up clip make 19 files. The live clips need no
    // loop of their own: their names are among these and they are sent as ts.
    for (const char* name : kOnDemandClips) {
        for (const char* extension : {"ts", "mkv", "mp4"})
            files.append(QStringLiteral("%1.%2").arg(QLatin1String(name), QLatin1String(extension)));
    }
    files.append(QStringLiteral("%1.ts").arg(QLatin1String(kCatchUpClip)));
    for (const QString& file : files) {
        if (!dir.exists(file))
            missing.append(dir.filePath(file));
    }
    return missing;
}

LoopbackHttpReply DemoPortal::answer(const LoopbackHttpRequest& request) {
    if (request.method != "GET" && request.method != "HEAD") {
        LoopbackHttpReply reply = json(405, QJsonObject{{"error", "Only GET and HEAD are served here"}});
        // A 405 answer has to name the permitted methods in this header.
        reply.setHeader("Allow", "GET, HEAD");
        return reply;
    }
    return route(request, pathSegments(request));
}

// Names are compared with case and most routes want an exact number of segments. The metadata and
// picture routes take longer paths as well, and their handlers sort out the rest; the minimum
// counts here are what lets those handlers index the segments directly.
LoopbackHttpReply DemoPortal::route(const LoopbackHttpRequest& request, const QList<QByteArray>& segments) {
    const QByteArray& first = segments.first();
    const qsizetype count = segments.size();
    if (first == "player_api.php" && count == 1)
        return playerApi(request);
    if ((first == "live" || first == "movie" || first == "series") && count == 4)
        return stream(request, segments);
    if (first == "streaming" && count == 2 && segments[1] == "timeshift.php")
        return timeshift(request);
    if (first == "seller" && count == 2 && segments[1] == "version.php")
        return versionService();
    if (first == "3" && count >= 3 && segments[1] == "movie")
        return metadata(request, segments);
    if (first == "t" && count >= 4 && segments[1] == "p")
        return metadataImage(segments);
    if (first == "img" && count >= 2)
        return image(segments);
    if (first.isEmpty() && count == 1) {
        return LoopbackHttpReply::content(200,
                                          "Vantora demo portal. \"vantora-demo-portal --print-settings\" "
                                          "prints the vantora.ini lines that point the app here.\n",
                                          "text/plain; charset=utf-8");
    }
    return notFound();
}

LoopbackHttpReply DemoPortal::playerApi(const LoopbackHttpRequest& request) {
    const QString username = queryValue(request, "username");
    const QString password = queryValue(request, "password");
    // Credentials are checked before the action is looked at, so a wrong login gets the same 401
    // whatever was asked.
    const DemoAccount* account = findAccount(username, password);
    if (!account)
        return unauthorized();

    const QString action = queryValue(request, "action");
    const DemoCatalogue& catalogue = *m_catalogue;
    struct ListAction {
        DemoKind kind;
        bool categories;
    };
    // These six actions differ just in the kind and in whether the categories or the items are
    // wanted, so a table replaces a chain of comparisons. The bodies come ready-made from the
    // catalogue.
    static const QHash<QString, ListAction> lists = {
        {QStringLiteral("get_live_streams"), {DemoKind::Live, false}},
        {QStringLiteral("get_vod_streams"), {DemoKind::Movie, false}},
        {QStringLiteral("get_series"), {DemoKind::Series, false}},
        {QStringLiteral("get_live_categories"), {DemoKind::Live, true}},
        {QStringLiteral("get_vod_categories"), {DemoKind::Movie, true}},
        {QStringLiteral("get_series_categories"), {DemoKind::Series, true}},
    };
    if (const auto list = lists.constFind(action); list != lists.cend())
        return json(200, list->categories ? catalogue.categories(list->kind) : catalogue.list(list->kind));

    // A request without an action is the login: it returns the account and server details.
    if (action.isEmpty())
        return accountInfo(*account);
    if (action == QLatin1String("get_vod_info")) {
        const std::optional<qint64> id = idOf(queryValue(request, "vod_id"));
        const std::optional<QJsonObject> movie = id ? catalogue.item(DemoKind::Movie, *id) : std::nullopt;
        if (!movie)
            return notFound();
        const QString category = catalogue.categoryName(DemoKind::Movie, *movie);
        return json(200, DemoDetails::movieInfo(*movie, category, baseUrl()));
    }
    if (action == QLatin1String("get_series_info")) {
        const std::optional<qint64> id = idOf(queryValue(request, "series_id"));
        const std::optional<QJsonObject> series = id ? catalogue.item(DemoKind::Series, *id) : std::nullopt;
        if (!series)
            return notFound();
        return json(200, DemoDetails::seriesInfo(*series, baseUrl()));
    }
    if (action == QLatin1String("get_short_epg") || action == QLatin1String("get_simple_data_table")) {
        const std::optional<qint64> id = idOf(queryValue(request, "stream_id"));
        const std::optional<QJsonObject> channel = id ? catalogue.item(DemoKind::Live, *id) : std::nullopt;
        // An unknown channel gets an empty guide with status 200, unlike the movie and series
        // details above, which answer 404.
        if (!channel)
            return json(200, QJsonObject{{"epg_listings", QJsonArray()}});
        const QString category = catalogue.categoryName(DemoKind::Live, *channel);
        const QDateTime now = QDateTime::currentDateTime();
        if (action == QLatin1String("get_simple_data_table"))
            return json(200, ProgrammeGuide::fullGuide(*channel, category, now));
        // A limit that is absent, not a number, zero or negative ends up as 4 entries.
        const int limit = queryValue(request, "limit").toInt();
        return json(200, ProgrammeGuide::shortGuide(*channel, category, now, limit > 0 ? limit : 4));
    }
    return badRequest(QStringLiteral("Unknown action"));
}

LoopbackHttpReply DemoPortal::accountInfo(const DemoAccount& account) const {
    const QDateTime now = QDateTime::currentDateTime();
    // Counted from today at each request, so the demo accounts do not run out however long the
    // program is in use. Taking the start of the day keeps the value the same for repeated logins
    // on one day.
    const qint64 expires = now.date().addDays(account.daysLeft).startOfDay().toSecsSinceEpoch();
    // Puts the creation 730 days before the expiry. With 365 days left that is 365 days ago, and
    // with 6 left it is 724 days ago, so it lies in the past for both accounts.
    const qint64 created = now.date().addDays(account.daysLeft - 730).startOfDay().toSecsSinceEpoch();
    const QJsonObject user{
        {"username", account.username},
        {"message", "Welcome to the Vantora demo portal."},
        {"auth", 1},
        {"status", "Active"},
        {"exp_date", QString::number(expires)},
        {"is_trial", account.daysLeft < 30 ? "1" : "0"},
        {"active_cons", "0"},
        {"created_at", QString::number(created)},
        {"max_connections", "2"},
        {"allowed_output_formats", QJsonArray{"m3u8", "ts"}},
    };
    const QJsonObject server{
        {"url", "127.0.0.1"},
        {"port", QString::number(port())},
        {"https_port", ""},
        {"server_protocol", "http"},
        {"rtmp_port", ""},
        {"timezone", QString::fromUtf8(QTimeZone::systemTimeZoneId())},
        {"timestamp_now", now.toSecsSinceEpoch()},
        {"time_now", now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
    };
    return json(200, QJsonObject{{"user_info", user}, {"server_info", server}});
}

LoopbackHttpReply DemoPortal::stream(const LoopbackHttpRequest& request, const QList<QByteArray>& segments) {
    // Decoded one segment at a time after the split, which lets a password contain a slash: "%2F"
    // becomes "/" only here.
    const QString username = QUrl::fromPercentEncoding(segments[1]);
    const QString password = QUrl::fromPercentEncoding(segments[2]);
    if (!findAccount(username, password))
        return unauthorized();
    const auto file = idAndExtension(segments[3]);
    if (!file)
        return notFound();
    const auto [id, extension] = *file;
    const DemoCatalogue& catalogue = *m_catalogue;

    if (segments[0] == "live") {
        if (!catalogue.item(DemoKind::Live, id))
            return notFound();
        // The id is not negative here, as idAndExtension() has checked, so the cast keeps its
        // value: id 7 gives 7 % 5 = 2, "fractal". Live channels are sent as ts whatever extension
        // the path had.
        return clip(request, QLatin1String(kLiveClips[size_t(id) % kLiveClips.size()]), QStringLiteral("ts"));
    }
    if (segments[0] == "movie") {
        if (!catalogue.item(DemoKind::Movie, id))
            return notFound();
    } else {
        // For a series the number is an episode id. It is taken apart first, then the series must
        // be in the catalogue and must have that episode; either failure is a 404.
        const std::optional<DemoDetails::EpisodeRef> ref = DemoDetails::episodeRef(id);
        const std::optional<QJsonObject> series =
            ref ? catalogue.item(DemoKind::Series, ref->seriesId) : std::nullopt;
        if (!series || !DemoDetails::episodeName(*series, *ref))
            return notFound();
    }
    // Movies and episodes share this list: id 7 gives 7 % 6 = 1, "two-languages". The extension is
    // passed on, and clip() settles which container is sent.
    return clip(request, QLatin1String(kOnDemandClips[size_t(id) % kOnDemandClips.size()]), extension);
}

LoopbackHttpReply DemoPortal::timeshift(const LoopbackHttpRequest& request) {
    const QString username = queryValue(request, "username");
    const QString password = queryValue(request, "password");
    if (!findAccount(username, password))
        return unauthorized();
    const std::optional<qint64> id = idOf(queryValue(request, "stream"));
    const std::optional<QJsonObject> channel = id ? m_catalogue->item(DemoKind::Live, *id) : std::nullopt;
    // Catch-up is offered just for channels whose list entry has tv_archive set to 1; for others
    // the answer is the same 404 as for an unknown channel.
    if (!channel || channel->value(QLatin1String("tv_archive")).toInt() != 1)
        return notFound();
    // The start and the duration are checked for form but do not choose the content: a valid
    // request gets the same catch-up clip. Note the colon, not a space, between date and time.
    const QDateTime start =
        QDateTime::fromString(queryValue(request, "start"), QStringLiteral("yyyy-MM-dd:HH:mm:ss"));
    if (!start.isValid())
        return badRequest(QStringLiteral("start is not yyyy-MM-dd:HH:mm:ss"));
    if (queryValue(request, "duration").toInt() <= 0)
        return badRequest(QStringLiteral("duration is not a number of minutes"));
    return clip(request, QLatin1String(kCatchUpClip), QStringLiteral("ts"));
}

LoopbackHttpReply DemoPortal::clip(const LoopbackHttpRequest& request, const QString& name,
                                   const QString& extension) const {
    // Whatever container was asked for, one of the three that were made is sent.
    QString container = QStringLiteral("mkv");
    // Matroska is the default, so an extension such as "avi" or an empty one gets the mkv file
    // with the matching type. The container and the type must change together in the branches
    // below.
    QByteArray type = "video/x-matroska";
    if (extension == QLatin1String("ts")) {
        container = extension;
        type = "video/mp2t";
    } else if (extension == QLatin1String("mp4")) {
        container = extension;
        type = "video/mp4";
    }
    LoopbackHttpReply reply = LoopbackHttpReply::file(
        request, QDir(m_options.mediaDir).filePath(name + QLatin1Char('.') + container), type);
    // Replaces the plain 404 with a hint that the file is absent from the media folder, which
    // tells it apart from an unknown item.
    if (reply.status == 404)
        return json(404, QJsonObject{{"error", "The clip was not made; build the project first"}});
    // With faults on, the rate is one and a half times the clip's average: 12,000,000 bytes over
    // 120 seconds play at 100,000 bytes a second and are sent at 150,000. Multiplying before
    // dividing keeps the integer result from losing precision.
    if (m_options.faults)
        reply.bytesPerSecond = QFileInfo(reply.filePath).size() * 3 / 2 / kClipSeconds;
    return reply;
}

LoopbackHttpReply DemoPortal::versionService() const {
    // This is the answer for Current; the cases below change one value in it, replace it
    // altogether or delay it.
    QJsonObject answer{{"version", "3.6"},
                       {"is_android_online", true},
                       {"android_doanload_link", "https://example.invalid/vantora-3.7.exe"}};
    switch (m_options.versionAnswer) {
    case VersionAnswer::Current:
        break;
    case VersionAnswer::Mismatch:
        answer.insert(QStringLiteral("version"), QStringLiteral("3.7"));
        break;
    case VersionAnswer::Offline:
        answer.insert(QStringLiteral("is_android_online"), false);
        break;
    case VersionAnswer::Error:
        // An HTML body instead of JSON, so the app's handling of both a failed status and an
        // unparsable answer can be tried.
        return LoopbackHttpReply::content(503, "<html><body><h1>503 Service Unavailable</h1></body></html>",
                                          "text/html; charset=utf-8");
    case VersionAnswer::Slow: {
        LoopbackHttpReply reply = json(200, answer);
        // The content is the same as for Current; just the time of sending differs.
        reply.delay = 15s;
        return reply;
    }
    }
    return json(200, answer);
}

LoopbackHttpReply DemoPortal::metadata(const LoopbackHttpRequest& request,
                                       const QList<QByteArray>& segments) const {
    if (queryValue(request, "api_key") != QLatin1String(kMetadataApiKey)) {
        return json(401, QJsonObject{{"success", false},
                                     {"status_code", 7},
                                     {"status_message", "Invalid API key: a valid key is required."}});
    }
    // Prepared once because three checks end in it. It uses the metadata service's own error
    // fields, not the "error" object that notFound() sends.
    const LoopbackHttpReply missing =
        json(404, QJsonObject{{"success", false},
                              {"status_code", 34},
                              {"status_message", "The resource could not be found."}});
    // Two paths are served: /3/movie/<id> and /3/movie/<id>/credits. Anything longer, or another
    // fourth segment, is answered as not found.
    const bool credits = segments.size() == 4 && segments[3] == "credits";
    if (segments.size() != 3 && !credits)
        return missing;
    const std::optional<qint64> metadataId = idOf(QString::fromLatin1(segments[2]));
    if (!metadataId)
        return missing;
    const qint64 movieId = DemoDetails::movieIdOf(*metadataId);
    const std::optional<QJsonObject> movie = m_catalogue->item(DemoKind::Movie, movieId);
    // The id is converted back as a second check. 500012 leads to movie 12, but if that movie has
    // no metadata id the comparison is with an empty optional, which differs, and the answer is
    // 404.
    if (!movie || DemoDetails::metadataId(movieId) != metadataId)
        return missing;
    if (credits)
        return json(200, DemoDetails::metadataCredits(*movie, *metadataId));
    const QString category = m_catalogue->categoryName(DemoKind::Movie, *movie);
    return json(200, DemoDetails::metadataDetails(*movie, *metadataId, category));
}

LoopbackHttpReply DemoPortal::metadataImage(const QList<QByteArray>& segments) {
    // /t/p/<size>/p/<person>.png, /t/p/<size>/m/<id>.png (poster), /t/p/<size>/b/<id>.png (backdrop);
    // any other path gets an untitled picture, so the generated catalogue's artwork resolves too.
    const QByteArray& size = segments[2];
    const QList<QByteArray> rest = segments.mid(3);
    const QByteArray path = rest.join('/');
    QByteArray png;
    if (rest.size() == 2 && (rest[0] == "p" || rest[0] == "m" || rest[0] == "b")) {
        const auto file = idAndExtension(rest[1]);
        if (!file)
            return notFound();
        const qint64 id = file->first;
        if (rest[0] == "p") {
            // The name and the seed both derive from the person's id, so a person keeps the same
            // face and caption. The XOR gives a person a different seed input from a movie with
            // the same number.
            png = m_artwork.png(Artwork::Shape::Portrait, widthOf(size, 300), DemoText::personName(int(id)),
                                {}, DemoText::mix(quint64(id) ^ 0x9e0u));
        } else {
            const qint64 movieId = DemoDetails::movieIdOf(id);
            const std::optional<QJsonObject> movie = m_catalogue->item(DemoKind::Movie, movieId);
            if (!movie)
                return notFound();
            const QString name = movie->value(QLatin1String("name")).toString();
            const QString year =
                DemoText::yearOf(name) ? QString::number(*DemoText::yearOf(name)) : QString();
            const bool poster = rest[0] == "m";
            // Seeded with the portal's movie id, not the metadata id, just as image() does, so the
            // pictures from both services start from the same seed.
            png = m_artwork.png(poster ? Artwork::Shape::Poster : Artwork::Shape::Backdrop,
                                widthOf(size, poster ? 500 : 1280), DemoText::cleanTitle(name), year,
                                DemoText::mix(quint64(movieId)));
        }
    } else {
        // The requested width decides the shape: "w1280" gives a backdrop and "w500" a poster. A
        // size without a number counts as 500 and so gives a poster.
        const bool wide = widthOf(size, 500) >= 780;
        png = m_artwork.png(wide ? Artwork::Shape::Backdrop : Artwork::Shape::Poster, widthOf(size, 500), {},
                            {}, qHash(path));
    }
    LoopbackHttpReply reply = LoopbackHttpReply::content(200, png, "image/png");
    // Lets the client keep a picture for a day, 86400 seconds.
    reply.setHeader("Cache-Control", "public, max-age=86400");
    return reply;
}

LoopbackHttpReply DemoPortal::image(const QList<QByteArray>& segments) {
    const DemoCatalogue& catalogue = *m_catalogue;
    const QByteArray& style = segments[1];
    QByteArray png;
    if (segments.size() == 2 && style == "placeholder.png") {
        png = m_artwork.png(Artwork::Shape::Placeholder, 300, {}, {}, 0);
    } else if (segments.size() == 3 && style == "any") {
        // The last segment may be any text here: it is hashed into the seed and not looked up, so
        // this style has no 404.
        png = m_artwork.png(Artwork::Shape::Poster, 300, {}, {}, qHash(segments[2]));
    } else if (segments.size() == 3) {
        const auto file = idAndExtension(segments[2]);
        if (!file)
            return notFound();
        const qint64 id = file->first;
        const quint64 seed = DemoText::mix(quint64(id));
        // Looks the id up under the kind that the style stands for, so a movie's id asked for as a
        // logo is not found. An item without a name gives an empty string, which still counts as
        // found.
        const auto named = [&](DemoKind kind) -> std::optional<QString> {
            const std::optional<QJsonObject> item = catalogue.item(kind, id);
            return item ? std::optional(item->value(QLatin1String("name")).toString()) : std::nullopt;
        };
        const auto yearText = [](const QString& name) {
            const std::optional<int> year = DemoText::yearOf(name);
            return year ? QString::number(*year) : QString();
        };
        if (style == "logo") {
            const std::optional<QString> name = named(DemoKind::Live);
            if (!name)
                return notFound();
            // The title is drawn without its decorations, and the country tag found in the raw
            // name goes in as the caption; it is empty when there is none.
            png = m_artwork.png(Artwork::Shape::Logo, 256, DemoText::cleanTitle(*name), countryTag(*name),
                                seed);
        } else if (style == "poster" || style == "movie-backdrop") {
            const std::optional<QString> name = named(DemoKind::Movie);
            if (!name)
                return notFound();
            png = style == "poster" ? m_artwork.png(Artwork::Shape::Poster, 300, DemoText::cleanTitle(*name),
                                                    yearText(*name), seed)
                                    : m_artwork.png(Artwork::Shape::Backdrop, 960,
                                                    DemoText::cleanTitle(*name), yearText(*name), seed);
        } else if (style == "cover" || style == "series-backdrop") {
            const std::optional<QString> name = named(DemoKind::Series);
            if (!name)
                return notFound();
            png = style == "cover" ? m_artwork.png(Artwork::Shape::Poster, 300, DemoText::cleanTitle(*name),
                                                   QStringLiteral("Series"), seed)
                                   : m_artwork.png(Artwork::Shape::Backdrop, 960, DemoText::cleanTitle(*name),
                                                   QStringLiteral("Series"), seed);
        } else if (style == "still") {
            // A still's number is an episode id, so it takes the same steps as a series stream:
            // take it apart, find the series, then ask for the episode's name.
            const std::optional<DemoDetails::EpisodeRef> ref = DemoDetails::episodeRef(id);
            const std::optional<QJsonObject> series =
                ref ? catalogue.item(DemoKind::Series, ref->seriesId) : std::nullopt;
            const std::optional<QString> name =
                series ? DemoDetails::episodeName(*series, *ref) : std::nullopt;
            if (!name)
                return notFound();
            // "Series - S01E02 - Title": the code as the caption, the episode's own title large.
            const QStringList parts = name->split(QStringLiteral(" - "));
            // Both parts are taken from the end, so a series name that itself contains " - " does
            // not shift them: "A - B - S01E02 - Title" still gives "Title" and "S01E02". value()
            // returns an empty string where an index would be out of range.
            png =
                m_artwork.png(Artwork::Shape::Still, 480, parts.last(), parts.value(parts.size() - 2), seed);
        } else {
            return notFound();
        }
    } else {
        return notFound();
    }
    LoopbackHttpReply reply = LoopbackHttpReply::content(200, png, "image/png");
    reply.setHeader("Cache-Control", "public, max-age=86400");
    return reply;
}
