// Time from opening a stream to its first frame on screen, in the app's player (libmpv's render API
// drawing into a Qt Quick scene) and in the mpv command-line player on the same URL; then the CPU use
// of each while it plays. Prints figures; it is not a test.
//
// Usage: bench_player_first_frame [--runs N] [--play-seconds S] [URL]
// Without a URL it makes a 30 s 1280x720 H.264/AAC clip with ffmpeg and serves it over loopback HTTP.
// Needs a display with OpenGL (under Xvfb: Mesa's software renderer, as in the tests).

#include "LoopbackHttpServer.h"
#include "playback/MpvPlayer.h"
#include "playback/PlaybackEngine.h"
#include "playback/VideoView.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// Both players get a window of this size, which is also the size of the generated clip.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Runs the event loop until `done` holds or `limitMs` passes; gives whether it held. Sleeps between
// events (a 2 ms tick wakes it), so that it adds no CPU time of its own to the figures.
template <typename Predicate> bool runUntil(Predicate done, int limitMs) {
    QElapsedTimer timer;
    timer.start();
    // Without the tick, a wait in a quiet event loop could sleep on past the limit, as the time is
    // checked only between waits. The condition is tested before the time, so one that already
    // holds returns true at once.
    QTimer tick;
    tick.start(2);
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// User plus system time of the whole process with all its threads, so work done off the main
// thread is counted too.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// utime + stime of another process, from /proc.
double childCpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The program name stands in brackets and may itself hold spaces or brackets, so the split
    // starts after the last one. The list then begins with the state, the third field of the line,
    // which puts utime (14th) at index 11 and stime (15th) at 12. With 100 ticks a second, 250 +
    // 50 ticks are 3 s.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

struct Stats {
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    QString text() const {
        if (values.empty())
            return QStringLiteral("n/a");
        // Sorts a copy, as the method is const. An even count gives the upper middle value: 180,
        // 200, 240, 900 has the median 240. The number of runs shown is that of the openings that
        // worked.
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return QStringLiteral("median %1 ms (min %2, max %3, %4 runs)")
            .arg(sorted[sorted.size() / 2], 0, 'f', 0)
            .arg(sorted.front(), 0, 'f', 0)
            .arg(sorted.back(), 0, 'f', 0)
            .arg(sorted.size());
    }
};

// A value of -1 means not measured. main leaves a run without fromOpenMs out of the statistics.
struct AppRun {
    double fromCreationMs = -1; // player made, render context made, stream opened, first frame drawn
    double fromOpenMs = -1;     // from open() on a player whose render context exists
    double cpuPercent = -1;
    double videoFramesPerSecond = -1; // frames of the video drawn by the engine
    double sceneFramesPerSecond = -1; // frames the window presented
};

AppRun measureApp(const QString& url, int playSeconds) {
    AppRun run;
    QQuickWindow window;
    window.resize(kWidth, kHeight);
    auto* view = new VideoView(window.contentItem());
    view->setSize(QSizeF(kWidth, kHeight));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return run;

    QElapsedTimer sinceCreation;
    sinceCreation.start();
    // Declared after the window, so it is destroyed before the window and the view in it.
    MpvPlayer player(MpvPlayer::Output::Render);
    view->setPlayer(&player);
    if (!runUntil([&] { return player.videoOutputReady(); }, 10000))
        return run;
    // Frames are compared with this count, so anything the view drew before the opening is not
    // taken for the stream's first frame.
    const int framesBefore = view->framesRendered();
    QElapsedTimer sinceOpen;
    sinceOpen.start();
    auto opening = player.open(url, true);
    if (!runUntil([&] { return view->framesRendered() > framesBefore; }, 20000))
        return run;
    run.fromOpenMs = double(sinceOpen.nsecsElapsed()) / 1e6;
    // This clock started before the player was made, so its figure includes the wait for the
    // render context that fromOpenMs leaves out.
    run.fromCreationMs = double(sinceCreation.nsecsElapsed()) / 1e6;

    if (playSeconds > 0) {
        // A condition that never holds turns runUntil into a plain wait that keeps events flowing.
        // This second keeps the start-up work out of the CPU figure.
        runUntil([] { return false; }, 1000); // settle
        int swaps = 0;
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&swaps] { ++swaps; });
        const int framesAtStart = view->framesRendered();
        const double cpuBefore = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        runUntil([] { return false; }, playSeconds * 1000);
        // Divides by the time that really passed, since the wait can run a little over. 100 % is
        // one core: 3 s of CPU in 10 s is 30 %, and several busy threads can go above 100.
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        run.cpuPercent = 100.0 * (processCpuSeconds() - cpuBefore) / seconds;
        run.videoFramesPerSecond = (view->framesRendered() - framesAtStart) / seconds;
        run.sceneFramesPerSecond = swaps / seconds;
    }
    player.stop();
    // The view lets go of the player while both still exist, and the event loop then runs briefly
    // before they are destroyed.
    view->setPlayer(nullptr);
    runUntil([] { return false; }, 200);
    return run;
}

struct CliRun {
    double fromLaunchMs = -1; // process started to first frame shown
    double fromCoreMs = -1;   // mpv's own clock: core start to first frame shown
    double cpuPercent = -1;
};

CliRun measureCli(const QString& url, int playSeconds) {
    CliRun run;
    QProcess mpv;
    // Merged, so the log line is found whichever of the two streams it is written to.
    mpv.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer sinceLaunch;
    // The verbose level and --msg-time are needed by the search below, which looks for a log line
    // and the time in front of it. --no-config keeps the user's own mpv settings out of the
    // comparison. The length leaves room for the settling second: for 10 s of measuring, mpv plays
    // 15.
    const QStringList arguments = {QStringLiteral("--no-config"),
                                   QStringLiteral("--vo=gpu"),
                                   QStringLiteral("--gpu-api=opengl"),
                                   QStringLiteral("--gpu-sw=yes"),
                                   QStringLiteral("--geometry=%1x%2").arg(kWidth).arg(kHeight),
                                   QStringLiteral("--msg-level=all=v"),
                                   QStringLiteral("--msg-time"),
                                   QStringLiteral("--length=%1").arg(playSeconds + 5),
                                   url};
    sinceLaunch.start();
    mpv.start(QStringLiteral("mpv"), arguments);
    if (!mpv.waitForStarted(5000))
        return run;
    QByteArray pending;
    const bool shown = runUntil(
        [&] {
            // Output is added up, so a log line that arrives in pieces is still found. The
            // condition also holds when mpv has exited, which ends the wait early; `shown` can
            // therefore be true without a frame, and fromLaunchMs is what tells the two apart.
            pending += mpv.readAll();
            const qsizetype at = pending.indexOf("first video frame after restart shown");
            if (at < 0)
                return mpv.state() == QProcess::NotRunning;
            if (run.fromLaunchMs < 0) {
                run.fromLaunchMs = double(sinceLaunch.nsecsElapsed()) / 1e6;
                // The line reads "[  0.191961] [cplayer] first video frame after restart shown".
                const qsizetype lineStart = pending.lastIndexOf('\n', at) + 1;
                const qsizetype close = pending.indexOf(']', lineStart);
                // Takes the text between the brackets at the start of the line: "  0.191961" is
                // trimmed, read as seconds and kept as 191.961 ms.
                run.fromCoreMs =
                    pending.mid(lineStart + 1, close - lineStart - 1).trimmed().toDouble() * 1000;
            }
            return true;
        },
        20000);
    if (shown && run.fromLaunchMs >= 0 && playSeconds > 0) {
        runUntil(
            [&] {
                // The verbose log goes on during playback; reading and dropping it keeps it from
                // piling up in the QProcess buffer.
                mpv.readAll();
                return false;
            },
            1000);
        const double cpuBefore = childCpuSeconds(mpv.processId());
        QElapsedTimer wall;
        wall.start();
        runUntil(
            [&] {
                mpv.readAll();
                return false;
            },
            playSeconds * 1000);
        // Read while mpv is still running, because its entry in /proc goes away with the process.
        run.cpuPercent =
            100.0 * (childCpuSeconds(mpv.processId()) - cpuBefore) / (double(wall.nsecsElapsed()) / 1e9);
    }
    // Asks mpv to quit first, and kills it if it has not gone after three seconds.
    mpv.terminate();
    if (!mpv.waitForFinished(3000))
        mpv.kill();
    return run;
}

} // namespace

int main(int argc, char* argv[]) {
    // Has to come before the first window is made. The player's frames are drawn through OpenGL,
    // so the scene must use it as well.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // The engine's own lines would drown the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    QCommandLineParser parser;
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Openings per player."), QStringLiteral("N"),
                      QStringLiteral("5")});
    parser.addOption({QStringLiteral("play-seconds"),
                      QStringLiteral("Seconds of playback for the CPU figure."), QStringLiteral("S"),
                      QStringLiteral("10")});
    parser.addPositionalArgument(QStringLiteral("url"),
                                 QStringLiteral("Stream to open (default: a generated clip)."));
    parser.process(app);
    // Text that is not a number reads as 0, which gives one run here and no playback measurement
    // below.
    const int runs = qMax(1, parser.value(QStringLiteral("runs")).toInt());
    const int playSeconds = qMax(0, parser.value(QStringLiteral("play-seconds")).toInt());

    QTemporaryDir dir;
    LoopbackHttpServer server;
    QString url = parser.positionalArguments().value(0);
    if (url.isEmpty()) {
        const QString clip = dir.filePath(QStringLiteral("bench720.ts"));
        std::printf("Making a 30 s 1280x720 clip with ffmpeg...\n");
        std::fflush(stdout);
        // Blocks until ffmpeg ends. A program that cannot be started or crashes gives a negative
        // result, so testing against 0 covers those cases as well as ffmpeg's own errors.
        const int made =
            QProcess::execute(QStringLiteral("ffmpeg"),
                              {"-nostdin", "-loglevel", "error",    "-y",
                               "-f",       "lavfi",     "-i",       "testsrc2=size=1280x720:rate=30",
                               "-f",       "lavfi",     "-i",       "sine=frequency=440:sample_rate=48000",
                               "-t",       "30",        "-map",     "0:v",
                               "-map",     "1:a",       "-c:v",     "libx264",
                               "-preset",  "veryfast",  "-pix_fmt", "yuv420p",
                               "-g",       "60",        "-c:a",     "aac",
                               "-b:a",     "96k",       clip});
        if (made != 0) {
            std::fprintf(stderr, "ffmpeg could not make the clip; give a URL instead\n");
            return 1;
        }
        // The path is captured by value, since `clip` ends with this block while the server goes
        // on answering until the end of main.
        server.setHandler([clip](const LoopbackHttpRequest& request) {
            return LoopbackHttpReply::file(request, clip, "video/mp2t");
        });
        if (!server.listen()) {
            std::fprintf(stderr, "no loopback port\n");
            return 1;
        }
        url = QStringLiteral("http://127.0.0.1:%1/live/bench/bench/1.ts").arg(server.port());
    }
    PlaybackEngine::initialize();
    std::printf("URL: %s\nlibmpv %s, %d openings each, window %dx%d\n\n", qPrintable(url),
                qPrintable(PlaybackEngine::versionText()), runs, kWidth, kHeight);
    std::fflush(stdout);

    Stats appOpen, appCreation, cliLaunch, cliCore;
    double appCpu = -1, cliCpu = -1, appVideoFps = -1, appSceneFps = -1;
    // Playback is measured in the last run alone: with five runs and 10 s, the first four just
    // time the opening. The two players take turns, so changes in the machine's load fall on both.
    for (int i = 0; i < runs; ++i) {
        const bool last = i == runs - 1;
        const AppRun a = measureApp(url, last ? playSeconds : 0);
        // A failed opening adds nothing, so it cannot pull the median down with its -1.
        if (a.fromOpenMs >= 0) {
            appOpen.add(a.fromOpenMs);
            appCreation.add(a.fromCreationMs);
        }
        if (last) {
            appCpu = a.cpuPercent;
            appVideoFps = a.videoFramesPerSecond;
            appSceneFps = a.sceneFramesPerSecond;
        }
        const CliRun c = measureCli(url, last ? playSeconds : 0);
        if (c.fromLaunchMs >= 0) {
            cliLaunch.add(c.fromLaunchMs);
            cliCore.add(c.fromCoreMs);
        }
        if (last)
            cliCpu = c.cpuPercent;
    }

    std::printf("First frame on screen\n");
    std::printf("  app, open() to first frame (render context ready):   %s\n", qPrintable(appOpen.text()));
    std::printf("  app, new player + render context + open:             %s\n",
                qPrintable(appCreation.text()));
    std::printf("  mpv CLI, process launch to first frame:              %s\n", qPrintable(cliLaunch.text()));
    std::printf("  mpv CLI, its core start to first frame (--msg-time): %s\n", qPrintable(cliCore.text()));
    // The CPU and frame rates come from one run and have no spread. A figure of -1 means there was
    // no measurement, as with --play-seconds 0 or a last opening that failed.
    std::printf("\nCPU while playing (%d s, %% of one core)\n", playSeconds);
    std::printf("  app (whole process: engine + Qt Quick scene):        %.0f %%  (%.1f video frames/s, %.1f "
                "window frames/s)\n",
                appCpu, appVideoFps, appSceneFps);
    std::printf("  mpv CLI:                                             %.0f %%\n", cliCpu);
    return 0;
}
