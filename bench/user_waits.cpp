// What the user waits for with the large catalogue (50,000 live channels, 120,000 movies, 25,000 series):
// the app as it starts (Startup::run, the real window and screens) against the demo portal, driven the
// way a user drives it, timed from the app's own frames. Each round is two fresh processes on a fresh
// profile: the first signs in (click -> home from the portal) and then browses the movies (grid open,
// keystroke, clear, category, grid open again), then goes to the account page and back 20 times (the
// peak memory after once and after 20 times); the second starts with the saved sign-in and the cache
// (launch -> first frame, launch -> home). Every step also reports the longest stall of the UI thread
// (a 4 ms timer measuring its own lateness; at the start, from the first frame on, with the time the
// first frame held the thread apart), and each process its peak memory (VmHWM) at home. The demo portal
// runs at the lowest CPU priority: it stands in for a server on another machine.
// Prints the median of the rounds against the goal. Needs a display and a session bus with the
// credential store, as a desktop session has: run it under scripts/test-session. Without a session bus
// the credential store's lookup waits for its time limit (5 s) at every sign-in and start.
//
// Usage: scripts/test-session build/bench/bench_user_waits [--rounds N] [--keep-profile DIR]

#include "DemoPortalProcess.h"
#include "app/Startup.h"
#include "core/Logging.h"
#include "screens/account/AccountDetailsScreen.h"
#include "screens/browse/ChannelListScreen.h"
#include "screens/home/CategorySelectionScreen.h"
#include "screens/signin/PlaylistInputScreen.h"
#include "ui/Navigator.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(VantoraPlugin)

namespace {

using SteadyClock = std::chrono::steady_clock;

qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch())
        .count();
}

qint64 peakResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// The app process.

// Frames the window presented (the render thread may report them) and the UI thread's lateness: a
// 4 ms timer notes each gap between its ticks that is longer than its interval.
class Probe : public QObject {
public:
    explicit Probe(QQuickWindow* window) {
        QObject::connect(
            window, &QQuickWindow::frameSwapped, this,
            [this] {
                const std::lock_guard lock(m_mutex);
                m_frames.push_back(nowNs());
            },
            Qt::DirectConnection);
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(kTickMs);
        QObject::connect(&m_tick, &QTimer::timeout, this, [this] {
            const qint64 now = nowNs();
            if (now - m_lastTick > kTickNs)
                m_gaps.push_back({m_lastTick, now});
            m_lastTick = now;
        });
        m_tick.start();
        m_lastTick = nowNs();
    }
    // The first frame presented after `since`, or 0.
    qint64 frameAfter(qint64 since) {
        const std::lock_guard lock(m_mutex);
        for (qint64 frame : m_frames)
            if (frame > since)
                return frame;
        return 0;
    }
    qint64 firstFrame() { return frameAfter(0); }
    // The longest stall of the UI thread between `from` and `to` (the part of each gap inside them,
    // less the timer's interval), in ns. Called on the UI thread, which is then not held.
    qint64 longestStall(qint64 from, qint64 to) const {
        qint64 longest = 0;
        const auto note = [&](qint64 start, qint64 end) {
            longest = std::max(longest, std::min(end, to) - std::max(start, from) - kTickNs);
        };
        for (const auto& [start, end] : m_gaps)
            note(start, end);
        note(m_lastTick, nowNs()); // since the last tick
        return longest;
    }
    // With VANTORA_BENCH_STALLS set, the stalls longer than `minMs` on the console, in ms since `origin`:
    // where to look when a stall figure is over its goal.
    void printStalls(qint64 origin, int minMs) const {
        if (qEnvironmentVariableIsEmpty("VANTORA_BENCH_STALLS"))
            return;
        for (const auto& [name, at] : m_marks)
            std::fprintf(stderr, "bench: %s at %.1f ms\n", name.c_str(), double(at - origin) / 1e6);
        for (const auto& [start, end] : m_gaps)
            if (end - start - kTickNs >= qint64(minMs) * 1'000'000)
                std::fprintf(stderr, "bench: stall %.1f ms, from %.1f to %.1f ms\n",
                             double(end - start - kTickNs) / 1e6, double(start - origin) / 1e6,
                             double(end - origin) / 1e6);
        const std::lock_guard lock(m_mutex);
        QString frames;
        for (qint64 frame : m_frames)
            frames += QString::number(double(frame - origin) / 1e6, 'f', 0) + QLatin1Char(' ');
        std::fprintf(stderr, "bench: frames at %s\n", qPrintable(frames));
    }

    // Notes when a step starts or ends, for printStalls.
    void mark(const std::string& name) { m_marks.emplace_back(name, nowNs()); }

private:
    static constexpr int kTickMs = 4;
    static constexpr qint64 kTickNs = kTickMs * 1'000'000;
    mutable std::mutex m_mutex;
    std::vector<qint64> m_frames;
    QTimer m_tick;
    qint64 m_lastTick = 0;
    std::vector<std::pair<qint64, qint64>> m_gaps;
    std::vector<std::pair<std::string, qint64>> m_marks;
};

void result(const char* name, double value) {
    std::printf("RESULT %s %.3f\n", name, value);
    std::fflush(stdout);
}

// Runs the event loop until `done` holds; false after `limitMs`.
template <typename Predicate> bool runUntil(Predicate done, int limitMs = 60000) {
    const qint64 start = nowNs();
    QTimer tick;
    tick.start(1);
    while (!done()) {
        if (nowNs() - start > qint64(limitMs) * 1'000'000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void settle(int ms) {
    const qint64 end = nowNs() + qint64(ms) * 1'000'000;
    runUntil([&] { return nowNs() >= end; }, ms + 1000);
}

// Searches the visual tree: items made by a StackView have no QObject parent.
QQuickItem* findVisible(QQuickItem* item, const QString& name) {
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == name && item->width() > 0)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findVisible(child, name))
            return found;
    return nullptr;
}

QQuickItem* visibleItem(QQuickWindow* window, const QString& name) {
    return findVisible(window->contentItem(), name);
}

void click(QQuickWindow* window, QQuickItem* item) {
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// Times one step: from `act` (which starts the clock) to the first frame after `shown` holds, and the
// longest stall of the UI thread in between. Reported in ms under `name`.
template <typename Act, typename Shown> bool step(Probe& probe, const char* name, Act act, Shown shown) {
    probe.mark(std::string(name) + " starts");
    const qint64 start = nowNs();
    act();
    if (!runUntil(shown)) {
        std::fprintf(stderr, "bench: %s never showed\n", name);
        return false;
    }
    const qint64 ready = nowNs();
    qint64 frame = 0;
    runUntil([&] { return (frame = probe.frameAfter(ready)) != 0; }, 5000);
    probe.mark(std::string(name) + " shown");
    result(name, double(frame - start) / 1e6);
    result((std::string(name) + "_stall").c_str(), double(probe.longestStall(start, frame)) / 1e6);
    return true;
}

template <typename T> T* topScreen() {
    return qobject_cast<T*>(Navigator::instance().top());
}

bool homeShown(QQuickWindow* window) {
    return topScreen<CategorySelectionScreen>() && visibleItem(window, QStringLiteral("homePage"));
}

ChannelListScreen* gridShown(QQuickWindow* window) {
    auto* screen = topScreen<ChannelListScreen>();
    if (!screen || screen->isLoading())
        return nullptr;
    QQuickItem* grid = visibleItem(window, QStringLiteral("channelGrid"));
    if (!grid || grid->property("count").toInt() != screen->filteredCount())
        return nullptr;
    return screen;
}

constexpr int kHomeRounds = 20;

int runApp(int argc, char* argv[], const QString& phase, qint64 launchedNs) {
    Startup::prepareProcess();
    QGuiApplication app(argc, argv);
    Startup::registerPlatformServices();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    Startup::run(engine);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    Probe probe(window);

    if (phase == QLatin1String("cache")) {
        // Until the first frame is on screen there is no window to answer: the UI thread is then held
        // while the first frame is drawn (the render loop waits for it), reported apart. The stall
        // figure of the start counts from the first frame on.
        if (!runUntil([&] { return homeShown(window); }))
            return 2;
        const qint64 ready = nowNs();
        runUntil([&] { return probe.frameAfter(ready) != 0; }, 5000);
        const qint64 first = probe.firstFrame();
        const qint64 home = probe.frameAfter(ready);
        result("launch_first_frame", double(first - launchedNs) / 1e6);
        result("launch_first_frame_held", double(probe.longestStall(0, first)) / 1e6);
        result("launch_home_cache", double(home - launchedNs) / 1e6);
        result("launch_home_cache_stall", double(probe.longestStall(first, home)) / 1e6);
        probe.printStalls(launchedNs, 8);
        settle(1500);
        result("peak_rss_home_cache", double(peakResidentKiB()) / 1024.0);
        return 0;
    }

    // Sign in on a fresh profile.
    QQuickItem* button = nullptr;
    if (!runUntil([&] {
            auto* signIn = topScreen<PlaylistInputScreen>();
            return signIn && signIn->entranceStarted() &&
                   (button = visibleItem(window, QStringLiteral("startStreamingButton")));
        })) {
        auto* signIn = topScreen<PlaylistInputScreen>();
        std::fprintf(stderr, "bench: no sign-in form (screen %p, entrance %d, buttons %lld)\n",
                     static_cast<void*>(signIn), signIn ? int(signIn->entranceStarted()) : -1,
                     (long long)(visibleItem(window, QStringLiteral("startStreamingButton")) != nullptr));
        return 3;
    }
    settle(1200); // the form's entrance animation
    auto* signIn = topScreen<PlaylistInputScreen>();
    signIn->setUsername(QStringLiteral("demo"));
    signIn->setPassword(QStringLiteral("vantora-demo"));
    settle(100);
    if (!step(
            probe, "signin_home", [&] { click(window, button); }, [&] { return homeShown(window); }))
        return 4;
    settle(1500);
    result("peak_rss_home_signin", double(peakResidentKiB()) / 1024.0);

    // Browse the movies.
    // What a tap on the movies card does (the card may be below the fold of the home page).
    const auto openMovies = [&] { topScreen<CategorySelectionScreen>()->openCatalogue(1); };
    if (!step(probe, "grid_open", openMovies, [&] { return gridShown(window) != nullptr; }))
        return 5;
    settle(1000);
    ChannelListScreen* movies = gridShown(window);
    QQuickItem* search = visibleItem(window, QStringLiteral("searchField"));
    search->forceActiveFocus();
    settle(200);
    const int all = movies->filteredCount();
    step(
        probe, "keystroke", [&] { QTest::keyClick(window, Qt::Key_E); },
        [&] { return movies->filteredCount() != all && gridShown(window); });
    std::fprintf(stderr, "bench: \"e\" leaves %d of %d movies\n", movies->filteredCount(), all);
    settle(500);
    step(
        probe, "clear_search", [&] { QTest::keyClick(window, Qt::Key_Backspace); },
        [&] { return movies->filteredCount() == all && gridShown(window); });
    settle(500);
    const QVariantList categories = movies->categories();
    if (categories.size() > 1) {
        const QString value = categories[1].toMap().value(QStringLiteral("value")).toString();
        step(
            probe, "category", [&] { movies->selectCategory(value); },
            [&] { return movies->filteredCount() != all && gridShown(window); });
    }
    settle(500);
    movies->goBack();
    if (!runUntil([&] { return homeShown(window); }))
        return 6;
    settle(1000);
    step(probe, "grid_open_again", openMovies, [&] { return gridShown(window) != nullptr; });
    settle(500);
    result("peak_rss_browse", double(peakResidentKiB()) / 1024.0);

    // Home, the account page and back, 20 times: the sign-in that follows each back lands on one home
    // screen, so the peak after the last round is about the peak after the first.
    movies->goBack();
    if (!runUntil([&] { return homeShown(window); }))
        return 7;
    double afterFirst = 0;
    for (int round = 1; round <= kHomeRounds; ++round) {
        topScreen<CategorySelectionScreen>()->openAccount();
        if (!runUntil([&] { return topScreen<AccountDetailsScreen>() != nullptr; }))
            return 8;
        settle(300);
        topScreen<AccountDetailsScreen>()->goBack();
        if (!runUntil([&] { return homeShown(window) && Navigator::instance().depth() == 1; }))
            return 9;
        settle(round == 1 || round == kHomeRounds ? 1500 : 300);
        if (round == 1)
            afterFirst = double(peakResidentKiB()) / 1024.0;
    }
    const double afterLast = double(peakResidentKiB()) / 1024.0;
    result("peak_rss_home_round_first", afterFirst);
    result("peak_rss_home_round_last", afterLast);
    result("peak_rss_home_rounds_growth", (afterLast - afterFirst) / afterFirst * 100.0);
    probe.printStalls(launchedNs, 8);
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// The driver.

struct Goal {
    const char* name;
    const char* label;
    double goal; // < 0: no goal
    const char* unit;
};

const Goal kGoals[] = {
    {"launch_first_frame", "launch -> first frame", 300, "ms"},
    {"launch_first_frame_held", "  UI thread held while it is drawn", -1, "ms"},
    {"launch_home_cache", "launch -> home from the cache", 1000, "ms"},
    {"launch_home_cache_stall", "  longest UI stall after the first frame", 16, "ms"},
    {"signin_home", "sign-in click -> home from the portal", 1500, "ms"},
    {"signin_home_stall", "  longest UI stall", 16, "ms"},
    {"grid_open", "open the movie grid (first time)", 150, "ms"},
    {"grid_open_stall", "  longest UI stall", 16, "ms"},
    {"keystroke", "keystroke -> frame with the filtered grid", 50, "ms"},
    {"keystroke_stall", "  longest UI stall", 16, "ms"},
    {"clear_search", "clear the search -> frame", 50, "ms"},
    {"clear_search_stall", "  longest UI stall", 16, "ms"},
    {"category", "choose a category -> frame", 50, "ms"},
    {"category_stall", "  longest UI stall", 16, "ms"},
    {"grid_open_again", "open the movie grid again", 150, "ms"},
    {"grid_open_again_stall", "  longest UI stall", 16, "ms"},
    {"peak_rss_home_cache", "peak memory at home (started from the cache)", 250, "MiB"},
    {"peak_rss_home_signin", "peak memory at home (after signing in)", 250, "MiB"},
    {"peak_rss_browse", "peak memory after browsing the movies", -1, "MiB"},
    {"peak_rss_home_round_first", "peak memory: home, account, back (once)", -1, "MiB"},
    {"peak_rss_home_round_last", "  the same 20 times", -1, "MiB"},
    {"peak_rss_home_rounds_growth", "  growth from once to 20 times", 10, "%"},
    {"data_folder", "data folder after signing in", -1, "MB"},
    {"wal_left", "write-ahead log left after signing in", -1, "MB"},
};

qint64 folderBytes(const QString& path, const QString& suffix = {}) {
    qint64 total = 0;
    for (const QFileInfo& info : QDir(path).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (info.isDir())
            total += folderBytes(info.filePath(), suffix);
        else if (suffix.isEmpty() || info.fileName().endsWith(suffix))
            total += info.size();
    }
    return total;
}

bool runChild(const QString& phase, const QString& profile,
              std::map<std::string, std::vector<double>>& results) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), profile + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), profile + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), profile + QStringLiteral("/cache"));
    child.setProcessEnvironment(env);
    child.setStandardErrorFile(profile + QStringLiteral("/console-%1.log").arg(phase), QIODevice::Append);
    const qint64 launched = nowNs();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--app"), phase, QStringLiteral("--launched-ns"), QString::number(launched)});
    if (!child.waitForFinished(180000)) {
        child.kill();
        child.waitForFinished();
        std::fprintf(stderr, "bench: the %s run did not finish\n", qPrintable(phase));
        return false;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 3 && parts[0] == "RESULT")
            results[parts[1].toStdString()].push_back(parts[2].toDouble());
    }
    if (child.exitCode() != 0) {
        std::fprintf(stderr, "bench: the %s run ended with %d (console in %s)\n", qPrintable(phase),
                     child.exitCode(), qPrintable(profile));
        return false;
    }
    return true;
}

int runDriver(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        std::fprintf(stderr, "bench: no session bus; the figures include the credential store's time limit "
                             "(run under scripts/test-session)\n");
    int rounds = 3;
    QString keep;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--keep-profile"))
            keep = args[i + 1];
    }

    // The portal stands in for a server elsewhere: at the lowest CPU priority it only takes the time the
    // app leaves (drawing the posters it serves would otherwise take the app's cores while it scrolls).
    DemoPortalProcess portal;
    if (!portal.start({QStringLiteral("--large")}, DemoPortalProcess::Priority::Lowest)) {
        std::fprintf(stderr, "bench: the demo portal did not start\n");
        return 1;
    }

    std::map<std::string, std::vector<double>> results;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir temp;
        const QString profile = keep.isEmpty() ? temp.path() : keep + QStringLiteral("/round%1").arg(round);
        if (!portal.writeSettings(profile + QStringLiteral("/config")))
            return 1;
        if (!runChild(QStringLiteral("signin"), profile, results))
            continue;
        const QString data = profile + QStringLiteral("/data");
        results["data_folder"].push_back(double(folderBytes(data)) / 1e6);
        results["wal_left"].push_back(double(folderBytes(data, QStringLiteral("-wal"))) / 1e6);
        runChild(QStringLiteral("cache"), profile, results);
        std::fprintf(stderr, "bench: round %d of %d done\n", round + 1, rounds);
    }

    std::printf("What the user waits for, large catalogue (50,000 live, 120,000 movies, 25,000 series); "
                "median of %d rounds (min-max)\n",
                rounds);
    for (const Goal& goal : kGoals) {
        auto it = results.find(goal.name);
        if (it == results.end() || it->second.empty()) {
            std::printf("  %-46s n/a\n", goal.label);
            continue;
        }
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        const double median = v[v.size() / 2];
        std::printf("  %-46s %8.1f %s (%.1f-%.1f)", goal.label, median, goal.unit, v.front(), v.back());
        if (goal.goal >= 0)
            std::printf("   goal <= %.0f %s: %s", goal.goal, goal.unit,
                        median <= goal.goal ? "met" : "NOT met");
        std::printf("\n");
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 5 && std::string(argv[1]) == "--app" && std::string(argv[3]) == "--launched-ns")
        return runApp(argc, argv, QString::fromLatin1(argv[2]), std::stoll(argv[4]));
    return runDriver(argc, argv);
}
