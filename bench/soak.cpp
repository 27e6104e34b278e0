// An hour of faults. The app as it starts (Startup::run, the real window and screens), driven by keys
// as a user drives it, plays in turn a live channel, a movie and a catch-up programme, a few minutes
// each, against the demo portal started with --faults: every 30-60 s a stream is cut mid-transfer, a
// reopen answers 500 and 404, a stream stalls, the images slow down or the portal goes down for 5 s.
//
// Reported, and judged against the goals (exit status 1 when one is missed):
//  - each stretch of playback without progress (position not moving) ends with the picture moving
//    again or with the error view, within kLongestStall (the retry rules take less), and while it
//    lasts the app keeps asking for the stream: never kLongestSilence without a stream request;
//  - each screen the run opens opens (a slow image or a portal that is down never blocks the way);
//  - memory (RSS), open file descriptors and threads, sampled at home after a settle: RSS at the end
//    against the first sample after the first minute, descriptors and threads by their floor (the
//    least of the last third of the samples against the least of the first); RSS may grow by kMostGrowthKiB
//    at most (not judged under AddressSanitizer, whose quarantine holds freed memory, nor with
//    --no-memory-goal: the short form run with the tests ends before caches have filled), descriptors and
//    threads not at all;
//  - console lines holding the password, plain or percent-encoded: none. The account used has a
//    password with characters that must be encoded.
// Every fault the portal injected is listed with what the app was showing and how its picture fared.
//
// Needs a display and a session bus, as a desktop session has: run it under scripts/test-session.
// Usage: scripts/test-session build/bench/bench_soak [--minutes 60] [--faults 30-60] [--no-memory-goal]

#include "DemoPortalProcess.h"
#include "app/Startup.h"
#include "core/Logging.h"
#include "playback/MpvPlayer.h"
#include "ui/Navigator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <vector>

Q_IMPORT_QML_PLUGIN(VantoraPlugin)

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// An account of the demo portal whose password needs percent-encoding in URLs.
constexpr auto kUser = "guest";
constexpr auto kPassword = "open sesame/#&+%";

constexpr qint64 kLongestStall = 180'000;  // ms without progress before a picture counts as frozen
constexpr qint64 kLongestSilence = 45'000; // ms of a stall without a stream request: frozen too
constexpr qint64 kStallFrom = 3'000;       // ms without progress that make a stall
constexpr qint64 kMostGrowthKiB = 10 * 1024;
constexpr qint64 kHomeSettle = 5'000; // ms at home before each sample
constexpr qint64 kComeDown = 40'000;  // ms more for threads and descriptors to come down
// Connections an HTTP client keeps open to a host between requests (Qt keeps up to 6): whether they
// are open at a sample depends on the last restart of the portal, not on a leak.
constexpr int kKeptAlive = 6;
constexpr int kStepTimeout = 30'000; // ms a screen may take to open

QElapsedTimer g_clock;
qint64 now() {
    return g_clock.elapsed();
}
QString seconds(qint64 ms) {
    return QString::number(double(ms) / 1000.0, 'f', 1) + QStringLiteral(" s");
}

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// What the run saw.

struct Fault {
    qint64 at;
    int number;
    QString kind;
    QString where; // the screen on top when it came
};

struct Stall {
    qint64 from;
    qint64 to;
    QString screen;
    QString ending; // "moving again", "error view: ...", "FROZEN ..."
    bool frozen = false;
};

struct Sample {
    qint64 at;
    qint64 rssKiB;
    int descriptors;
    int threads;
    // What malloc has handed out and not had back, and what it holds free: beside RSS they tell a leak
    // from memory the allocator keeps and from memory that never came from malloc.
    qint64 heapKiB;
    qint64 heapFreeKiB;
    int sockets = 0; // counted apart from the other descriptors
};

Sample sample() {
    const struct mallinfo2 heap = mallinfo2();
    Sample s{now(), 0, 0, 0, qint64((heap.uordblks + heap.hblkhd) / 1024), qint64(heap.fordblks / 1024)};
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                s.rssKiB = line.mid(6).trimmed().split(' ').value(0).toLongLong();
            else if (line.startsWith("Threads:"))
                s.threads = line.mid(8).trimmed().toInt();
        }
    }
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& descriptor : descriptors.entryInfoList(QDir::Files | QDir::System)) {
        if (descriptor.symLinkTarget().contains(QLatin1String("socket:[")))
            ++s.sockets;
        else
            ++s.descriptors;
    }
    return s;
}

// The portal's console: its request lines (stream requests are timed) and its fault lines.
class PortalWatch : public QObject {
public:
    explicit PortalWatch(QProcess& portal) : m_portal(portal) {
        connect(&portal, &QProcess::readyReadStandardOutput, this, &PortalWatch::read);
    }
    std::function<QString()> whereNow;
    std::vector<Fault> faults;
    qint64 lastStreamRequest = -1;
    int streamRequests = 0;

    void read() {
        m_buffer += m_portal.readAllStandardOutput();
        qsizetype end;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_buffer.left(end));
            m_buffer.remove(0, end + 1);
            static const QRegularExpression fault(QStringLiteral("  Fault (\\d+): ([a-z-]+)( \\(|$)"));
            static const QRegularExpression stream(
                QStringLiteral("  GET /+(?:(?:live|movie|series)/|streaming/timeshift\\.php)"));
            if (const QRegularExpressionMatch m = fault.match(line); m.hasMatch()) {
                faults.push_back(
                    {now(), m.captured(1).toInt(), m.captured(2), whereNow ? whereNow() : QString()});
                std::fprintf(stderr, "soak %s: %s\n", qPrintable(seconds(now())), qPrintable(line.trimmed()));
            } else if (stream.match(line).hasMatch()) {
                lastStreamRequest = now();
                ++streamRequests;
            }
        }
    }

private:
    QProcess& m_portal;
    QByteArray m_buffer;
};

// ---------------------------------------------------------------------------------------------------
// The driver.

class Soak {
public:
    Soak(QQuickWindow* window, PortalWatch& portal) : m_window(window), m_portal(portal) {}

    std::vector<Stall> stalls;
    std::vector<Sample> samples;
    QStringList problems;
    int segments = 0;

    bool signIn() {
        if (!waitFor([&] { return focusedWithin(QStringLiteral("usernameField")); }, 60000))
            return fail(QStringLiteral("the sign-in form never had the cursor"));
        type(kUser);
        key(Qt::Key_Tab);
        type(kPassword);
        key(Qt::Key_Return);
        return waitFor([&] { return topIs("CategorySelectionScreen") && loaded(); }, 120000) ||
               fail(QStringLiteral("signing in did not reach home"));
    }

    // Plays live, movie, catch-up in turn, each for `each`, until `until` (on the run's clock).
    void run(qint64 until, qint64 each) {
        for (int round = 0; now() < until; ++round) {
            for (const char* kind : {"live", "movie", "catch-up"}) {
                if (now() >= until)
                    break;
                if (openPlayer(kind, round)) {
                    ++segments;
                    watch(each);
                }
                backHome();
                settleAndSample();
            }
        }
    }

    QString where() const {
        return top() ? QString::fromLatin1(top()->metaObject()->className()) : QStringLiteral("-");
    }

private:
    QQuickWindow* m_window;
    PortalWatch& m_portal;

    QObject* top() const { return Navigator::instance().top(); }
    bool topIs(const char* className) const { return top() && where() == QLatin1String(className); }
    bool loaded() const {
        QObject* stack = m_window->findChild<QObject*>(QStringLiteral("screenStack"));
        QObject* host = stack ? stack->property("currentItem").value<QObject*>() : nullptr;
        return top() && !top()->property("isLoading").toBool() && host &&
               host->property("item").value<QObject*>();
    }
    QQuickItem* focused() const { return m_window->activeFocusItem(); }
    static QQuickItem* within(QQuickItem* item, const QString& name) {
        for (QQuickItem* i = item; i; i = i->parentItem())
            if (i->objectName() == name)
                return i;
        return nullptr;
    }
    bool focusedWithin(const QString& name) const { return focused() && within(focused(), name); }
    void key(Qt::Key k) { QTest::keyClick(m_window, k); }
    void type(const char* text) {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(m_window, *c);
    }
    bool tabTo(const QString& name, int limit = 80) {
        for (int i = 0; i < limit && !focusedWithin(name); ++i)
            key(Qt::Key_Tab);
        return focusedWithin(name);
    }
    bool fail(const QString& what) {
        problems << QStringLiteral("%1: %2 (on %3)").arg(seconds(now()), what, where());
        std::fprintf(stderr, "soak %s: PROBLEM: %s\n", qPrintable(seconds(now())),
                     qPrintable(problems.last()));
        return false;
    }
    bool await(const char* className, const QString& step) {
        return waitFor([&] { return topIs(className) && loaded(); }, kStepTimeout) ||
               fail(QStringLiteral("%1: %2 did not open").arg(step, QLatin1String(className)));
    }

    bool openPlayer(const QString& kind, int round) {
        const bool movie = kind == QLatin1String("movie");
        const QString entry = movie ? QStringLiteral("quickAccess1") : QStringLiteral("quickAccess0");
        if (!waitFor([&] { return tabTo(entry); }, 10000)) // home's view may still be building
            return fail(QStringLiteral("no quick access entry for ") + kind);
        key(Qt::Key_Return);
        if (!await("ChannelListScreen", kind) || !tabTo(QStringLiteral("channelGrid")))
            return false;
        // Another card each round (another clip); catch-up from the first channel, which has an archive.
        for (int i = 0; kind != QLatin1String("catch-up") && i < round % 5; ++i)
            key(Qt::Key_Right);
        key(Qt::Key_Return);
        if (!waitFor(
                [&] { return topIs("VideoPlayerScreen") || top()->property("resumePromptOpen").toBool(); },
                kStepTimeout))
            return fail(QStringLiteral("%1: the player did not open").arg(kind));
        if (top()->property("resumePromptOpen").toBool()) { // a movie seen before: resume it
            waitFor([&] { return focusedWithin(QStringLiteral("resumeButton")); }, 5000);
            key(Qt::Key_Return);
        }
        if (!await("VideoPlayerScreen", kind))
            return false;
        if (kind != QLatin1String("catch-up"))
            return true;
        // From the live player to its catch-up guide and the first programme that plays.
        waitFor([&] { return playerOf(top()) && playerOf(top())->position() > 1; }, kStepTimeout);
        if (!tabTo(QStringLiteral("catchupTvButton")))
            return fail(QStringLiteral("no catch-up button"));
        key(Qt::Key_Return);
        if (!await("CatchupTVScreen", kind))
            return false;
        if (top()->property("hasError").toBool()) { // the portal was down: the guide says so
            std::fprintf(stderr, "soak %s: the catch-up guide shows its error\n", qPrintable(seconds(now())));
            return false;
        }
        bool onPlayable = false;
        for (int i = 0; i < 80 && !onPlayable; ++i) {
            key(Qt::Key_Tab);
            QQuickItem* card = within(focused(), QStringLiteral("catchupCard"));
            onPlayable = card && card->property("playable").toBool();
        }
        if (!onPlayable)
            return fail(QStringLiteral("no programme to play in the catch-up guide"));
        key(Qt::Key_Return);
        return await("CatchupVideoPlayerScreen", kind);
    }

    static MpvPlayer* playerOf(QObject* screen) {
        return screen ? screen->property("player").value<MpvPlayer*>() : nullptr;
    }
    // The error view the player screens show when they give up (a retry in progress is not one).
    static QString finalError(QObject* screen) {
        const QString message = screen->property("errorMessage").toString();
        if (message.isEmpty() || screen->property("isLoading").toBool())
            return {};
        return message;
    }

    // Watches the player on top for `each`, and on, while its picture is stalled, until the stall ends.
    void watch(qint64 each) {
        QObject* screen = top();
        const QString screenName = where();
        const qint64 start = now();
        double lastPosition = -1;
        qint64 lastProgress = now();
        qint64 pausedSince = -1;
        while (true) {
            QTest::qWait(250);
            if (top() != screen) {
                fail(QStringLiteral("the player closed by itself"));
                return;
            }
            MpvPlayer* player = playerOf(screen);
            const double position = player ? player->position() : -1;
            if (player && position != lastPosition && position > 0) {
                if (now() - lastProgress >= kStallFrom)
                    endStall(lastProgress, screenName, QStringLiteral("moving again"));
                lastProgress = now();
            }
            lastPosition = position;
            // A movie comes back from a reconnection paused, as it went down: the user plays it on.
            const bool paused = player && !player->playing() && !screen->property("isLoading").toBool() &&
                                finalError(screen).isEmpty();
            pausedSince = paused ? (pausedSince < 0 ? now() : pausedSince) : -1;
            if (paused && now() - pausedSince > 1500) {
                key(Qt::Key_Space);
                pausedSince = now();
            }
            // A programme that played to its end stays on its last frame: not a stall, the end of the
            // segment (a live channel or a movie starts again by itself).
            if (player && player->duration() > 0 && position >= player->duration() - 1.5) {
                std::fprintf(stderr, "soak %s: %s played to its end\n", qPrintable(seconds(now())),
                             qPrintable(screenName));
                return;
            }
            const qint64 still = now() - lastProgress;
            if (const QString error = finalError(screen); !error.isEmpty()) {
                endStall(lastProgress, screenName, QStringLiteral("error view: ") + error);
                return;
            }
            const qint64 silence = now() - std::max(lastProgress, m_portal.lastStreamRequest);
            if (still > kLongestStall || silence > kLongestSilence) {
                endStall(lastProgress, screenName,
                         QStringLiteral("FROZEN: no progress for %1, no stream request for %2")
                             .arg(seconds(still), seconds(silence)),
                         true);
                return;
            }
            if (now() - start >= each && still < kStallFrom)
                return;
        }
    }

    void endStall(qint64 from, const QString& screen, const QString& ending, bool frozen = false) {
        stalls.push_back({from, now(), screen, ending, frozen});
        std::fprintf(stderr, "soak %s: %s stalled for %s: %s\n", qPrintable(seconds(now())),
                     qPrintable(screen), qPrintable(seconds(now() - from)), qPrintable(ending));
        if (frozen)
            fail(QStringLiteral("frozen picture: ") + ending);
    }

    void backHome() {
        for (int i = 0; i < 8 && !topIs("CategorySelectionScreen"); ++i) {
            QObject* before = top();
            key(Qt::Key_Escape);
            waitFor([&] { return top() != before; }, 10000);
        }
        if (!waitFor([&] { return topIs("CategorySelectionScreen") && loaded(); }, kStepTimeout))
            fail(QStringLiteral("Escape did not lead back home"));
    }

    // At home, once the player's tear-down is over. Threads and descriptors that come and go (an idle
    // pool thread ends after 30 s, a kept-alive connection when the portal drops it) are given up to
    // kComeDown to go back to the first minute's level: only what stays counts as growth.
    void settleAndSample() {
        QTest::qWait(int(kHomeSettle));
        Sample last = sample();
        const auto baseline =
            std::find_if(samples.begin(), samples.end(), [](const Sample& s) { return s.at >= 60'000; });
        if (baseline != samples.end()) {
            const Sample base = *baseline;
            for (qint64 until = now() + kComeDown;
                 (last.threads > base.threads || last.descriptors > base.descriptors ||
                  last.sockets > base.sockets + kKeptAlive) &&
                 now() < until;
                 last = sample())
                QTest::qWait(1000);
        }
        samples.push_back(last);
    }
};

QString faultOutcome(const Fault& fault, const std::vector<Fault>& faults, const std::vector<Stall>& stalls) {
    // The first stall that began after this fault and before the next one.
    qint64 next = now();
    for (const Fault& f : faults)
        if (f.at > fault.at) {
            next = f.at;
            break;
        }
    for (const Stall& stall : stalls)
        if (stall.from + kStallFrom >= fault.at && stall.from < next)
            return QStringLiteral("%1 stalled %2, %3")
                .arg(stall.screen, seconds(stall.to - stall.from), stall.ending);
    return QStringLiteral("no stall");
}

} // namespace

int main(int argc, char* argv[]) {
    g_clock.start();
    QTemporaryDir home;
    for (const char* folder : {"data", "config", "cache"})
        qputenv(qPrintable(QStringLiteral("XDG_%1_HOME").arg(QString::fromLatin1(folder).toUpper())),
                home.filePath(QString::fromLatin1(folder)).toUtf8());
    Startup::prepareProcess();
    QGuiApplication app(argc, argv);
    int minutes = 60;
    QString faultGaps = QStringLiteral("30-60");
    bool judgeMemory = !kAddressSanitizer;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--minutes") && i + 1 < args.size())
            minutes = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--faults") && i + 1 < args.size())
            faultGaps = args[i + 1];
        if (args[i] == QLatin1String("--no-memory-goal"))
            judgeMemory = false;
    }

    // Every console line the app writes, as it reaches the console (masked).
    std::mutex consoleMutex;
    QStringList console;
    Logging::setSink([&](const QString& line) {
        std::fprintf(stderr, "%s\n", qPrintable(line));
        const std::lock_guard lock(consoleMutex);
        console << line;
    });

    DemoPortalProcess portal;
    if (!portal.start({QStringLiteral("--faults"), faultGaps})) {
        std::fprintf(stderr, "soak: the demo portal did not start\n");
        return 1;
    }
    if (!portal.writeSettings(home.filePath(QStringLiteral("config")), "protection_key_store=key-file\n"))
        return 1;
    PortalWatch watch(portal.process());

    Startup::prepareApplication();
    int status = 0;
    {
        QQmlApplicationEngine engine;
        Startup::run(engine);
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
        if (!window || !QTest::qWaitForWindowExposed(window))
            return 1;
        Soak soak(window, watch);
        watch.whereNow = [&] { return soak.where(); };
        const qint64 until = now() + qint64(minutes) * 60'000;
        const qint64 each = std::clamp<qint64>(qint64(minutes) * 60'000 / 20, 20'000, 180'000);
        if (soak.signIn())
            soak.run(until, each);
        watch.read();

        // The report.
        std::printf("\nSoak: %d min of playback against a portal with a fault every %s s; %d players opened, "
                    "%d stream requests\n",
                    minutes, qPrintable(faultGaps), soak.segments, watch.streamRequests);
        std::printf("Faults (%zu):\n", watch.faults.size());
        for (const Fault& fault : watch.faults)
            std::printf("  %7s  #%-3d %-12s on %-26s %s\n", qPrintable(seconds(fault.at)), fault.number,
                        qPrintable(fault.kind), qPrintable(fault.where),
                        qPrintable(faultOutcome(fault, watch.faults, soak.stalls)));
        qint64 longest = 0;
        int frozen = 0;
        for (const Stall& stall : soak.stalls) {
            longest = std::max(longest, stall.to - stall.from);
            frozen += stall.frozen ? 1 : 0;
        }
        std::printf("Stalls: %zu, the longest %s; frozen pictures: %d (goal 0)\n", soak.stalls.size(),
                    qPrintable(seconds(longest)), frozen);

        const auto baseline = std::find_if(soak.samples.begin(), soak.samples.end(),
                                           [](const Sample& s) { return s.at >= 60'000; });
        bool resourcesOk = true;
        if (baseline == soak.samples.end() || baseline == std::prev(soak.samples.end())) {
            std::printf(
                "Resources: too short a run to compare (no sample after the first minute and a later one)\n");
        } else {
            const Sample& last = soak.samples.back();
            const qint64 growth = last.rssKiB - baseline->rssKiB;
            std::printf("At home after %s -> after %s:\n", qPrintable(seconds(baseline->at)),
                        qPrintable(seconds(last.at)));
            std::printf("  RSS          %6lld -> %6lld KiB, growth %lld KiB (goal <= %lld)%s\n",
                        (long long)baseline->rssKiB, (long long)last.rssKiB, (long long)growth,
                        (long long)kMostGrowthKiB,
                        judgeMemory         ? ""
                        : kAddressSanitizer ? ", not judged under AddressSanitizer"
                                            : ", not judged (--no-memory-goal)");
            // Threads and descriptors come and go with what ran last (an audio client, a pool thread, a
            // kept-alive connection): growth is their floor rising, the least of the last third of the
            // samples against the least of the first third (from the first minute on).
            const qsizetype count = soak.samples.end() - baseline;
            const qsizetype third = std::max<qsizetype>(1, count / 3);
            const auto floorOf = [](auto from, auto to, int Sample::*field) {
                int least = INT_MAX;
                for (auto s = from; s != to; ++s)
                    least = std::min(least, (*s).*field);
                return least;
            };
            const auto early = [&](int Sample::*field) { return floorOf(baseline, baseline + third, field); };
            const auto late = [&](int Sample::*field) {
                return floorOf(soak.samples.end() - third, soak.samples.end(), field);
            };
            std::printf(
                "  descriptors  %6d -> %6d, sockets %d -> %d, threads %d -> %d (the least of the first "
                "and of the last third of the samples; goal: no growth, sockets up to the %d "
                "connections kept open to the portal)\n",
                early(&Sample::descriptors), late(&Sample::descriptors), early(&Sample::sockets),
                late(&Sample::sockets), early(&Sample::threads), late(&Sample::threads), kKeptAlive);
            std::printf(
                "  every sample (s, RSS KiB, heap in use and held free KiB, descriptors, sockets, threads):");
            for (const Sample& s : soak.samples)
                std::printf(" [%lld %lld %lld %lld %d %d %d]", (long long)(s.at / 1000), (long long)s.rssKiB,
                            (long long)s.heapKiB, (long long)s.heapFreeKiB, s.descriptors, s.sockets,
                            s.threads);
            std::printf("\n");
            resourcesOk = (!judgeMemory || growth <= kMostGrowthKiB) &&
                          late(&Sample::descriptors) <= early(&Sample::descriptors) &&
                          late(&Sample::sockets) <= early(&Sample::sockets) + kKeptAlive &&
                          late(&Sample::threads) <= early(&Sample::threads);
        }

        int leaked = 0;
        {
            const QString encoded =
                QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(kPassword)));
            const std::lock_guard lock(consoleMutex);
            for (const QString& line : std::as_const(console))
                if (line.contains(QLatin1String(kPassword)) || line.contains(encoded, Qt::CaseInsensitive)) {
                    ++leaked;
                    std::printf("  password on the console: %s\n", qPrintable(line));
                }
            std::printf("Console: %lld lines, %d holding the password (goal 0)\n", (long long)console.size(),
                        leaked);
        }
        for (const QString& problem : std::as_const(soak.problems))
            std::printf("Problem: %s\n", qPrintable(problem));
        status =
            soak.problems.isEmpty() && frozen == 0 && resourcesOk && leaked == 0 && soak.segments > 0 ? 0 : 1;
        std::printf("%s\n", status == 0 ? "All goals met." : "A goal was missed.");
        std::fflush(stdout);

        while (Navigator::instance().depth() > 0)
            Navigator::instance().pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Logging::resetSink();
    return status;
}
