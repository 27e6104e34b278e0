// The browsing screen's grid with the large movie catalogue (120,000 items) in a real window: time from
// the category answer to the first frame that shows the grid, frame times while the grid scrolls, and
// the process memory with the catalogue loaded. Run under a display (xvfb-run works):
//   xvfb-run -a bench_browse_grid
#include "CatalogueGenerator.h"
#include "app/Startup.h"
#include "core/PrefsHelper.h"
#include "screens/browse/ChannelListScreen.h"
#include "services/CatalogueDecoder.h"
#include "ui/Navigator.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(VantoraPlugin)

namespace {
double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
void wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
} // namespace

int main(int argc, char* argv[]) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    Startup::registerPlatformServices();

    const double before = residentMegabytes();
    const QByteArray body = generateCatalogueJson(CatalogueShape::Movies, kLargeCatalogueCounts.movies);
    CatalogueRef movies = decodeCatalogue(CatalogueKind::Movie, body);
    std::printf(
        "Browse grid benchmark: %lld movies; RSS %.0f MB before, %.0f MB with the catalogue (and its JSON)\n",
        (long long)movies->size(), before, residentMegabytes());

    QQmlApplicationEngine engine;
    QElapsedTimer clock;
    clock.start();
    // Start-up as the app does it; with no saved sign-in the category request fails at once, which
    // stands for an immediate category answer.
    bool started = false;
    [&]() -> QCoro::Task<> {
        co_await Startup::run(engine);
        started = true;
    }();
    while (!started)
        QCoreApplication::processEvents();
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    window->resize(1440, 900);
    wait(500);
    Navigator::instance().pop(); // the sign-in screen

    std::vector<qint64> frames;
    QObject::connect(window, &QQuickWindow::frameSwapped, [&] { frames.push_back(clock.nsecsElapsed()); });

    auto* screen = new ChannelListScreen(movies, QStringLiteral("Movies"));
    qint64 answeredAt = 0;
    QObject::connect(screen, &ChannelListScreen::loadingChanged, [&] {
        if (!screen->isLoading() && answeredAt == 0)
            answeredAt = clock.nsecsElapsed();
    });
    Navigator::instance().push(screen);
    while (answeredAt == 0)
        QCoreApplication::processEvents();
    frames.clear();
    QQuickItem* grid = nullptr;
    while (!grid || frames.empty()) {
        QCoreApplication::processEvents();
        grid = window->findChild<QQuickItem*>(QStringLiteral("channelGrid"));
    }
    // The grid shows once a frame has been swapped with its cards in place.
    while (grid->property("count").toInt() == 0 || grid->childItems().isEmpty())
        QCoreApplication::processEvents();
    const qint64 firstFrame = frames.back();
    std::printf("  category answer to the first frame with the grid: %.1f ms (goal at most 300 ms)\n",
                (firstFrame - answeredAt) / 1e6);
    std::printf("  RSS with the grid shown: %.0f MB\n", residentMegabytes());

    // Scroll down at a steady pace for 4 seconds and record the frame intervals.
    wait(500);
    frames.clear();
    const double contentHeight = grid->property("contentHeight").toDouble();
    QElapsedTimer scroll;
    scroll.start();
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, [&] {
        grid->setProperty("contentY", std::min(contentHeight - grid->height(), scroll.elapsed() * 3.0));
    });
    pace.start(8);
    wait(4000);
    pace.stop();
    std::vector<double> intervals;
    for (size_t i = 1; i < frames.size(); ++i)
        intervals.push_back((frames[i] - frames[i - 1]) / 1e6);
    std::sort(intervals.begin(), intervals.end());
    if (!intervals.empty())
        std::printf("  scrolling (3000 px/s, 4 s): %zu frames, interval median %.1f ms, 95th %.1f ms, worst "
                    "%.1f ms\n",
                    intervals.size() + 1, intervals[intervals.size() / 2],
                    intervals[intervals.size() * 95 / 100], intervals.back());
    std::printf("  RSS after scrolling: %.0f MB\n", residentMegabytes());
    PrefsHelper::resetForTests();
    return 0;
}
