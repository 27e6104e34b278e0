/*
 * Runs the player screen inside the application's real QML window against a local fake portal and
 * checks what a viewer sees and does: the picture, the controls, the keys and the error views. For
 * each test, init builds a fresh profile, sign-in, portal, settings and QML engine in that order,
 * and cleanup pops the screens before it takes the rest down. A test pushes a screen through the
 * Navigator, waits for drawn frames, then sends mouse or key events and reads the outcome from the
 * screen, its controls or QML items found by object name. The preferences, settings and Navigator
 * are process-wide, so what one test leaves in them would reach the next.
 */
#include "app/Startup.h"
#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/GlobalVideoManager.h"
#include "core/PrefsHelper.h"
#include "core/StoredCredentials.h"
#include "playback/VideoView.h"
#include "screens/player/VideoPlayerScreen.h"
#include "support/Await.h"
#include "support/FakePortal.h"
#include "support/SavedSignIn.h"
#include "ui/Navigator.h"
#include "ui/Openers.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

// The module is linked in as a static plugin. Naming it here makes the linker keep it, so that the
// engine can resolve the module's types when init loads Main.qml.
Q_IMPORT_QML_PLUGIN(VantoraPlugin)

using namespace std::chrono_literals;

namespace {
// The type and extension are more than labels: they end up in the stream's URL, and the fake
// portal picks its answer by path, such as /movie/ or /live/.
Channel content(const QString& type, qint64 id, const QString& name, const QString& extension) {
    Channel c;
    c.name = name;
    c.streamId = id;
    c.streamType = type;
    c.containerExtension = extension;
    return c;
}
} // namespace

// The player screen in the real application window, drawn by the real render path (Mesa's software
// OpenGL under Xvfb). Each state is saved as a picture beside the test binary (player-*.png).
class PlayerViewTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    // Screens stream from it, so cleanup destroys it after the screens and the engine.
    std::unique_ptr<FakePortal> m_portal;
    // Owns the window that the helpers below work on, which makes them usable only between init
    // and cleanup.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // The live clip, read once for the whole run and sent as the body of each successful live
    // reply.
    QByteArray m_liveBytes;

    // Null when the QML failed to load, since value(0) on an empty list gives a null pointer; init
    // checks this right after loading.
    QQuickWindow* window() { return qobject_cast<QQuickWindow*>(m_engine->rootObjects().value(0)); }
    // Items by object name, through the visual tree (delegates and popups included).
    static void collect(QQuickItem* root, const QString& name, QList<QQuickItem*>& found) {
        // A parent is added before its children, and siblings in childItems order. The callers
        // rely on this: item searches from the end, and liveChannel addresses the guide's cards by
        // index.
        if (root->objectName() == name)
            found.append(root);
        for (QQuickItem* child : root->childItems())
            collect(child, name, found);
    }
    // Looks the name up anew at each call, so inside a QTRY macro it also finds items that QML
    // creates while the test waits.
    QQuickItem* item(const QString& name) {
        QList<QQuickItem*> found;
        // Starts one level above the content item when it has a parent, so that the content item's
        // siblings are searched too.
        collect(window()->contentItem()->parentItem() ? window()->contentItem()->parentItem()
                                                      : window()->contentItem(),
                name, found);
        // The newest screen's item: views of closed screens may still be animating out.
        for (auto it = found.crbegin(); it != found.crend(); ++it)
            if ((*it)->isVisible())
                return *it;
        // With no visible match, the first hidden one is returned, which lets a test assert that
        // an item is hidden. A name that is nowhere in the tree gives null, so a test that polls
        // for an item checks the pointer before it calls isVisible().
        return found.value(0);
    }
    // Null while there is no video view, because qobject_cast passes a null pointer through;
    // waitForPicture can therefore poll it from the start.
    VideoView* video() { return qobject_cast<VideoView*>(item("videoView")); }

    // The screen is handed to the Navigator and no test deletes it. The returned pointer is for
    // looking at the screen while it is on the stack.
    VideoPlayerScreen* open(const Channel& channel, bool flag) {
        auto* screen = new VideoPlayerScreen(channel, std::nullopt, flag);
        Navigator::instance().push(screen);
        return screen;
    }
    // Waits in three stages: the player exists and loading is over, frames have been drawn, and
    // playback has reached atLeast seconds. A failed QTRY macro returns from this helper only, not
    // from the test, which is why callers ask currentTestFailed() before they touch the player.
    void waitForPicture(VideoPlayerScreen* screen, double atLeast = 1.5) {
        QTRY_VERIFY_WITH_TIMEOUT(screen->player() && !screen->isLoading(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(video() && video()->framesRendered() > 3, 15000);
        // A paused player would not reach the position, so this stage is for a playing one.
        if (screen->player()->playing())
            QTRY_VERIFY_WITH_TIMEOUT(screen->player()->position() >= atLeast, 15000);
    }
    // Waits, grabs and saves the window. The wait also runs the event loop, so bindings changed
    // just before have settled when the caller reads properties afterwards.
    QImage snapshot(const QString& name) {
        QTest::qWait(400); // fades run 300 ms
        const QImage image = window()->grabWindow();
        image.save(QCoreApplication::applicationDirPath() + "/player-" + name + ".png");
        return image;
    }
    // mapToScene takes the position and scale of all the item's ancestors into account, and scene
    // coordinates are what QTest's mouse functions expect for a window.
    QPoint centreOf(QQuickItem* item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    // The event goes to the window, not to the item: whatever lies on top at that point receives
    // it, so the item must be non-null, laid out and uncovered.
    void click(QQuickItem* item) { QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(item)); }

private slots:
    // Runs once before the first init. If the clip cannot be opened, Qt Test runs none of the
    // tests.
    void initTestCase() {
        QFile ts(VANTORA_TEST_MEDIA_DIR "/clip20s.ts");
        QVERIFY(ts.open(QIODevice::ReadOnly));
        m_liveBytes = ts.readAll();
    }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        // The XDG folders are moved into the temporary directory before anything below looks up a
        // path, so that the test's data stays apart from the user's own.
        qputenv("XDG_DATA_HOME", m_dir->filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir->filePath("config").toUtf8());
        // Both keep their state in the process, so what the previous test left is dropped before
        // the new preferences file is opened. The sign-in is saved after that.
        PrefsHelper::resetForTests();
        StoredCredentials::resetForTests();
        awaitTask(PrefsHelper::init(m_dir->filePath("prefs.sqlite")));
        awaitTask(saveSignIn("viewer", "pw"));
        m_portal = std::make_unique<FakePortal>();
        // Tests count on this film lasting two minutes: the middle of the seek bar is 60 s and its
        // accessible maximum is 120.
        m_portal->serveFile("/movie/", PLAYER_MEDIA_DIR "/long120s.mkv", "video/x-matroska");
        m_portal->serveFile("/series/", PLAYER_MEDIA_DIR "/subtitles.mkv", "video/x-matroska");
        // Answers live paths. Channel 404 with extension ts asks for a path holding "/404." and
        // gets a 404, while type "live/slow" gives a path that starts with /live/ and also holds
        // /slow/, so it gets the clip after 3 s.
        m_portal->setHandler([this](const FakeRequest& request) {
            FakeReply reply{200, m_liveBytes, "video/mp2t"};
            if (request.path.contains("/slow/")) // a channel that takes its time to answer
                reply.delay = 3000ms;
            if (request.path.startsWith("/live/") && !request.path.contains("/404."))
                return reply;
            return FakeReply{404, "", "text/plain"};
        });
        // The portal's address is known only once it is running, so the settings are built after
        // it and installed before any screen can ask for a URL.
        AppSettings settings = AppSettings::builtIn();
        settings.portalBaseUrl = m_portal->baseUrl();
        AppSettings::install(settings);

        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Set before load, because Main.qml's bindings are evaluated during loading and would not
        // find the name otherwise.
        m_engine->rootContext()->setContextProperty(QStringLiteral("navigator"), &Navigator::instance());
        m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Vantora/app/Main.qml")));
        // load() reports no failure to its caller; QML that does not compile shows up here as a
        // missing window.
        QVERIFY(window());
        // The layout checks in the tests are worked out from this height of 800.
        window()->resize(1280, 800);
        // Quick draws nothing for a window that is not exposed, and waitForPicture counts drawn
        // frames.
        QVERIFY(QTest::qWaitForWindowExposed(window()));
    }
    void cleanup() {
        // Screens go while the QML that shows them is still alive.
        while (Navigator::instance().depth() > 0)
            Navigator::instance().pop();
        // Gives the closing screens time to animate out before their engine is destroyed.
        QTest::qWait(500);
        m_engine.reset();
        // Objects released with deleteLater() wait for an event loop to delete them. Sending the
        // events here deletes them now, while the portal still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_portal.reset();
        PrefsHelper::resetForTests();
    }

    void moviePlaying() {
        VideoPlayerScreen* screen = open(content("movie", 10, "Big Buck Test Pattern", "mkv"), true);
        waitForPicture(screen);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(item("modernControls")->isVisible());
        QVERIFY(item("movieDetailsPanel")->isVisible());
        QVERIFY(!item("liveGuidePanel")->isVisible());
        QVERIFY(item("videoProgressBar")->isVisible());
        QVERIFY(item("subtitlesButton")->isVisible());
        // The picture box has the window's 16:10 shape and sits in the upper three fifths.
        QQuickItem* area = item("playerArea");
        // (800 - 56) * 3 / 5 is 446.4. The 56 pixels come back in full screen, where liveChannel
        // finds the top bar hidden and the area 800 high.
        QCOMPARE(area->height(), (800 - 56) * 3.0 / 5.0);
        const QImage withControls = snapshot("movie");

        // A tap on the picture hides the controls: the picture itself shows.
        QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(200, 150));
        QTRY_VERIFY(!screen->controls()->showControls());
        const QImage picture = snapshot("movie-picture");
        const QPoint centre = centreOf(video());
        const QColor pixel = picture.pixelColor(centre);
        // Black has saturation 0 and value 0 and fails both halves. A strong colour passes by
        // saturation, and a mid grey with value 128 passes by value alone.
        QVERIFY2(pixel.saturation() > 40 || pixel.value() > 60,
                 qPrintable(QString("the picture is blank at the centre: %1").arg(pixel.name())));
        Q_UNUSED(withControls);

        // Seeking on the bar: a press at the middle goes to the middle of the two minutes.
        QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(200, 150));
        QTRY_VERIFY(screen->controls()->showControls());
        // Showing the controls starts a fade, so the bar is pressed only once they are fully
        // opaque.
        QTRY_COMPARE(item("modernControls")->opacity(), 1.0);
        QQuickItem* bar = item("videoProgressBar");
        // Half the bar's width stands for half of 120 s, so 60 s is expected. The margin of 2 s
        // covers playback running on while the position is polled.
        QTest::mouseClick(window(), Qt::LeftButton, {},
                          bar->mapToScene(QPointF(bar->width() / 2, 6)).toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(screen->player()->position() - 60) < 2, 5000);
    }

    void liveChannel() {
        // Five programmes around now: the one on air first, so the first card is live; the third row
        // holds one card.
        const QDateTime now = QDateTime::currentDateTime();
        // The first programme began 20 minutes ago and lasts an hour, so it has 40 minutes left.
        // The second starts when it ends and cannot be live yet.
        const QDateTime onAirStart = now.addSecs(-20 * 60);
        QStringList entries;
        const QStringList titles{"Evening News", "Weather", "Late Night Talk", "Documentary: The Deep Sea",
                                 "Night Movie"};
        for (int i = 0; i < 5; ++i) {
            const QDateTime start = onAirStart.addSecs(i * 3600);
            // Titles and descriptions travel as base64. The fourth programme (i == 3) has an empty
            // description, so the guide also has to lay out a card without one.
            entries << QString(R"({"id":"%1","title":"%2","start":"%3","end":"%4","description":"%5"})")
                           .arg(i)
                           .arg(QString::fromLatin1(titles[i].toUtf8().toBase64()),
                                start.toString("yyyy-MM-dd HH:mm:ss"),
                                start.addSecs(3600).toString("yyyy-MM-dd HH:mm:ss"),
                                i == 3 ? QString()
                                       : QString::fromLatin1(
                                             QByteArray("The day's stories, with reports from around the "
                                                        "world and a look at what comes tomorrow.")
                                                 .toBase64()));
        }
        // Registered before the screen opens, because the screen asks for the listing by itself.
        m_portal->onAction("get_short_epg", {200, "{\"epg_listings\":[" + entries.join(',').toUtf8() + "]}"});
        QList<Channel> guidesOpened;
        const auto savedOpener = Openers::table().catchupGuide;
        // Stands in for the real opener, so that using the button records the channel instead of
        // opening a guide.
        Openers::table().catchupGuide = [&](const Channel& channel) { guidesOpened << channel; };

        VideoPlayerScreen* screen = open(content("live", 1, "News 24", "ts"), false);
        waitForPicture(screen);
        if (QTest::currentTestFailed()) {
            Openers::table().catchupGuide = savedOpener;
            return;
        }
        QVERIFY(item("liveBadge")->isVisible());
        QVERIFY(item("liveGuidePanel")->isVisible());
        QTRY_VERIFY(!screen->isLoadingEpg());
        QCOMPARE(screen->epgListings()->count(), 5);
        QTRY_VERIFY(item("epgList") && item("epgList")->isVisible());
        QList<QQuickItem*> cards;
        // item() gives one match, so the cards are collected directly. They come in programme
        // order, two to a row: five programmes take three rows and six card items, the sixth being
        // the empty half.
        collect(window()->contentItem(), "modernEpgCard", cards);
        // The third row's right half holds no card.
        QCOMPARE(cards.size(), 6);
        QVERIFY(!cards[5]->isVisible());
        QCOMPARE(cards[0]->property("isLive").toBool(), true);
        QCOMPARE(cards[0]->property("title").toString(), QString("Evening News"));
        QCOMPARE(cards[1]->property("isLive").toBool(), false);
        snapshot("live-guide");
        // The mouse over a card grows it.
        QTest::mouseMove(window(), centreOf(cards[1]));
        // The growth is polled because the scale need not arrive with the mouse event.
        QTRY_COMPARE(cards[1]->scale(), 1.02);
        snapshot("live-guide-hover");
        // "CATCH-UP TV" by keyboard and by a click opens the channel's catch-up guide.
        item("catchupTvButton")->forceActiveFocus();
        // Return reaches the button only because it holds the active focus. The key and the click
        // must each call the opener once, which makes two entries.
        QTest::keyClick(window(), Qt::Key_Return);
        click(item("catchupTvButton"));
        QCOMPARE(guidesOpened.size(), 2);
        QCOMPARE(guidesOpened[0].streamId, qint64(1));
        Openers::table().catchupGuide = savedOpener;
        QVERIFY(!item("subtitlesButton")->isVisible());
        QVERIFY(!item("videoProgressBar")->isVisible());
        QVERIFY(item("fullScreenButton")->isVisible());
        // A live channel gives the picture half of the 744 pixels, 372, where a film gets three
        // fifths.
        QCOMPARE(item("playerArea")->height(), (800 - 56) / 2.0);
        snapshot("live");
        click(item("fullScreenButton"));
        QTRY_VERIFY(screen->controls()->isFullScreen());
        QTRY_VERIFY(!item("playerTopBar")->isVisible());
        QTRY_COMPARE(item("playerArea")->height(), 800.0);
        snapshot("live-fullscreen");
    }

    void controlsSubtitlesAndSpeed() {
        VideoPlayerScreen* screen = open(content("series", 78, "Dark S01E01", "mkv"), true);
        waitForPicture(screen);
        if (QTest::currentTestFailed())
            return;
        // The player reports five tracks, while the panel checked below lists four rows.
        QTRY_COMPARE(screen->player()->subtitleTracks().size(), 5);
        // Episodes show the player alone.
        QCOMPARE(item("playerArea")->height(), 800.0 - 56);

        click(item("volumeButton"));
        QTRY_VERIFY(item("volumePanel")->isVisible());
        // Calls the slider's handler directly, so no drag has to be aimed at an exact zero.
        screen->controls()->setVolumeFromSlider(0);
        snapshot("controls-volume-muted");
        QCOMPARE(item("volumeButton")->property("icon").toString(), QString("volume_off"));

        click(item("subtitlesButton"));
        QTRY_VERIFY(screen->controls()->showSubtitleOptions());
        QTRY_VERIFY(item("subtitleOptions"));
        QTRY_COMPARE(item("subtitleOptions")->property("count").toInt(), 4);
        snapshot("subtitles");
        // Choosing "English" closes the panel and shows the subtitle.
        QQuickItem* english = nullptr;
        // itemAtIndex belongs to the QML list, so it is called by name through the meta-object. It
        // gives null for a row that has no delegate at the moment, hence the check. Index 2 is the
        // third row, and its track id is the text "2".
        QMetaObject::invokeMethod(item("subtitleOptions"), "itemAtIndex", Q_RETURN_ARG(QQuickItem*, english),
                                  Q_ARG(int, 2));
        QVERIFY(english);
        QCOMPARE(english->property("label").toString(), QString("English"));
        click(english);
        QTRY_VERIFY(!screen->controls()->showSubtitleOptions());
        QTRY_COMPARE(screen->player()->subtitleTrackId(), QString("2"));

        click(item("speedChip"));
        // A popup is a QObject but not a QQuickItem, so the walk in collect cannot find it by
        // name; findChild goes through the object tree instead. The menu's entries are items, and
        // item() finds them once it is open.
        QTRY_VERIFY(window()->findChild<QObject*>("speedMenu")->property("opened").toBool());
        snapshot("speed");
        QQuickItem* fast = item("speed-1.5x");
        QVERIFY(fast);
        click(fast);
        QTRY_COMPARE(screen->controls()->playbackSpeedLabel(), QString("1.5x"));
        QTRY_VERIFY(!window()->findChild<QObject*>("speedMenu")->property("opened").toBool());
        screen->player()->seek(2);
        QTest::qWait(500);
        snapshot("controls-subtitle-shown");
    }

    void loadingAndErrorViews() {
        Channel slow = content("slow", 2, "Slow Channel", "ts");
        slow.streamType = "live/slow"; // its URL goes through the slow path of the fake portal
        VideoPlayerScreen* loading = open(slow, false);
        // The portal holds its answer for 3 s, which outlasts the 400 ms in snapshot, so the
        // picture still shows the loading view.
        QTRY_VERIFY(item("loadingView") && item("loadingView")->isVisible());
        snapshot("loading");
        Navigator::instance().pop();
        // Read straight after the pop, with no event loop in between, while the screen object
        // still exists.
        QVERIFY(loading->retired());

        ManualClock clock;
        // Installed before the screen opens, so that the pauses between retries are sleeps on this
        // clock and pass when the test says so.
        Clock::install(&clock);
        VideoPlayerScreen* screen = open(content("live", 404, "Gone Channel", "ts"), false);
        QTRY_VERIFY_WITH_TIMEOUT(screen->retryCount() == 1, 10000);
        snapshot("reconnecting");
        // Each round waits until the screen sleeps before its next retry or has given up, then
        // moves the clock exactly to the next deadline: with now at 3000 and the deadline at 5000
        // it advances by 2000. Going one deadline at a time lets each retry really run and fail
        // before the next pause begins.
        while (!screen->isStreamOffline() && !QTest::currentTestFailed()) {
            QTRY_VERIFY_WITH_TIMEOUT(clock.pendingSleeps() > 0 || screen->isStreamOffline(), 10000);
            if (clock.pendingSleeps() > 0)
                clock.advance(std::chrono::milliseconds(clock.nextDeadlineMs() - clock.nowMs()));
        }
        QTRY_VERIFY(item("errorView") && item("errorView")->isVisible());
        snapshot("offline");
        Clock::install(nullptr);
        Navigator::instance().pop();
        // Closing the screen must also give up its place as the current player.
        QCOMPARE(GlobalVideoManager::instance().currentPlayerId(), std::nullopt);
    }

    // A stream server whose certificate is refused: the error view at once, not the reconnection.
    void certificateRefusedView() {
        // Passing a certificate makes this server speak TLS. It lives in this function, so the
        // screen is popped before the function ends.
        FakePortal server(FakePortal::testCertificate());
        server.serveFile("/movie/", PLAYER_MEDIA_DIR "/long120s.mkv", "video/x-matroska");
        // Starts from the installed settings and changes the address alone; the next init installs
        // its own again.
        AppSettings settings = AppSettings::current();
        settings.portalBaseUrl = server.baseUrl();
        AppSettings::install(settings);
        VideoPlayerScreen* screen = open(content("movie", 10, "Big Buck Test Pattern", "mkv"), true);
        QTRY_VERIFY_WITH_TIMEOUT(item("errorView") && item("errorView")->isVisible(), 15000);
        // No retry was counted, so the refusal did not go down the reconnection path. No request
        // reached the server either, since the connection ended before any HTTP was sent.
        QCOMPARE(screen->retryCount(), 0);
        QCOMPARE(server.requestCount(), 0);
        snapshot("certificate-refused");
        Navigator::instance().pop();
    }

    // Qt Test runs private slots without parameters, so this one is not taken for a test although
    // it stands among them.
    void key(Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(window(), k, m); }

    // One long session in which each step starts from the position, volume and speed that the step
    // before it left behind, so moving or dropping a step changes the numbers expected later.
    void movieKeys() {
        VideoPlayerScreen* screen = open(content("movie", 10, "Big Buck Test Pattern", "mkv"), true);
        waitForPicture(screen, 3.0);
        if (QTest::currentTestFailed())
            return;
        MpvPlayer* player = screen->player();

        // Space and K pause and play.
        key(Qt::Key_Space);
        QTRY_VERIFY(!player->playing());
        key(Qt::Key_K);
        QTRY_VERIFY(player->playing());
        key(Qt::Key_K);
        // Playback stays paused from here on, so the positions compared below change through the
        // keys and not by themselves.
        QTRY_VERIFY(!player->playing());

        // Right and Left seek 10 s.
        const double before = player->position();
        key(Qt::Key_Right);
        QTRY_VERIFY(qAbs(player->position() - (before + 10)) < 1.0);
        key(Qt::Key_Left);
        QTRY_VERIFY(qAbs(player->position() - before) < 1.0);
        // Quick presses add up: the engine has reported nothing between them.
        key(Qt::Key_Right);
        key(Qt::Key_Right);
        key(Qt::Key_Right);
        // Each press has to build on the previous target. If each started from the last reported
        // position, three presses would end near before + 10 instead of before + 30.
        QTRY_VERIFY2(qAbs(player->position() - (before + 30)) < 1.0,
                     qPrintable(QString::number(player->position())));
        // Quickly back past the start stops at the start.
        for (int i = 0; i < 4; ++i)
            key(Qt::Key_Left);
        // With before at 3 s the player stands at 33 s, and four presses ask for -7 s. The press
        // to the right that follows must land at 10: a target remembered as -7 would give 3.
        QTRY_VERIFY2(player->position() < 0.5, qPrintable(QString::number(player->position())));
        QVERIFY(player->position() >= 0);
        key(Qt::Key_Right);
        QTRY_VERIFY2(qAbs(player->position() - 10) < 1.0, qPrintable(QString::number(player->position())));

        // Up and Down change the volume by 5 %; M mutes and gives the volume back.
        key(Qt::Key_Down);
        // Starting from 100, the steps give 95, 90 and 95 again. The player's volume is a
        // floating-point number, so it is rounded before it is compared.
        QTRY_COMPARE(qRound(player->volume()), 95);
        key(Qt::Key_Down);
        QTRY_COMPARE(qRound(player->volume()), 90);
        key(Qt::Key_Up);
        QTRY_COMPARE(qRound(player->volume()), 95);
        key(Qt::Key_M);
        QTRY_COMPARE(qRound(player->volume()), 0);
        QVERIFY(screen->controls()->isMuted());
        QCOMPARE(item("volumeButton")->property("accessibleName").toString(), QString("Unmute"));
        key(Qt::Key_M);
        // Back to 95, the level before muting, and not to the full 100.
        QTRY_COMPARE(qRound(player->volume()), 95);
        QVERIFY(!screen->controls()->isMuted());
        QCOMPARE(item("volumeButton")->property("accessibleName").toString(), QString("Volume"));

        // [ and ] step through the speeds, and stop at the ends.
        key(Qt::Key_BracketRight);
        // One press up gives 1.25. Two presses down give 1.0 and then 0.75. The four that follow
        // reach 0.5 with the first and stay there.
        QTRY_COMPARE(player->speed(), 1.25);
        key(Qt::Key_BracketLeft);
        key(Qt::Key_BracketLeft);
        QTRY_COMPARE(player->speed(), 0.75);
        for (int i = 0; i < 4; ++i)
            key(Qt::Key_BracketLeft);
        QTRY_COMPARE(player->speed(), 0.5);
        QCOMPARE(screen->controls()->playbackSpeedLabel(), QString("0.5x"));

        // The seek bar tells assistive technology where playback is.
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(item("videoProgressBar"));
        QVERIFY(bar && bar->valueInterface());
        // The accessible value is in seconds, like the player's position, and its maximum is the
        // length of the film.
        QVERIFY(qAbs(bar->valueInterface()->currentValue().toDouble() - player->position()) < 1.0);
        QVERIFY(qAbs(bar->valueInterface()->maximumValue().toDouble() - 120.0) < 1.0);

        // F makes the window itself full screen; Escape leaves it, then closes the subtitle panel, then goes
        // back.
        const QRect normal = window()->geometry();
        key(Qt::Key_F);
        QTRY_VERIFY(screen->controls()->isFullScreen());
        QTRY_COMPARE(window()->visibility(), QWindow::FullScreen);
        snapshot("fullscreen");
        key(Qt::Key_F11);
        QTRY_VERIFY(!screen->controls()->isFullScreen());
        QTRY_COMPARE(window()->visibility(), QWindow::Windowed);
        key(Qt::Key_F);
        QTRY_COMPARE(window()->visibility(), QWindow::FullScreen);
        key(Qt::Key_C);
        QTRY_VERIFY(screen->controls()->showSubtitleOptions());
        key(Qt::Key_Escape);
        QTRY_COMPARE(window()->visibility(), QWindow::Windowed);
        QTRY_COMPARE(window()->geometry().size(), normal.size());
        // One Escape undoes one thing: the panel opened in full screen must survive the Escape
        // that leaves full screen.
        QVERIFY(screen->controls()->showSubtitleOptions());
        snapshot("keys-subtitles");
        key(Qt::Key_Escape);
        QTRY_VERIFY(!screen->controls()->showSubtitleOptions());
        // The second Escape closed the panel and must not have gone back as well.
        QCOMPARE(Navigator::instance().top(), screen);

        // F1 lists the player's own keys.
        key(Qt::Key_F1);
        QObject* overlay = window()->findChild<QObject*>("shortcutsOverlay");
        QTRY_VERIFY(overlay->property("opened").toBool());
        // Each row is itself a list whose first entry is the text of the keys.
        QCOMPARE(overlay->property("rows").toList().first().toList().value(0).toString(),
                 QString("Space, K"));
        snapshot("shortcuts");
        key(Qt::Key_Escape);
        // A popup's opened turns false as soon as closing starts, while visible stays true until
        // the closing animation is over, so this waits for the overlay to be gone.
        QTRY_VERIFY(!overlay->property("visible").toBool());
        QCOMPARE(Navigator::instance().top(), screen);
    }

    // Any key brings the controls back after they hid.
    void anyKeyShowsControls() {
        VideoPlayerScreen* screen = open(content("movie", 10, "Big Buck Test Pattern", "mkv"), true);
        waitForPicture(screen);
        if (QTest::currentTestFailed())
            return;
        screen->controls()->_toggleControls();
        QTRY_VERIFY(!screen->controls()->showControls());
        // A modifier pressed alone is enough, and it does not pause, seek or change the volume on
        // the way.
        key(Qt::Key_Shift);
        QTRY_VERIFY(screen->controls()->showControls());
        QVERIFY(screen->controls()->controlsFadedIn());
    }

    // The volume slider set from outside (as assistive technology does) mutes at 0, as a drag does.
    void volumeSliderFromOutside() {
        VideoPlayerScreen* screen = open(content("movie", 10, "Big Buck Test Pattern", "mkv"), true);
        waitForPicture(screen);
        if (QTest::currentTestFailed())
            return;
        screen->controls()->_toggleVolumeSlider();
        QQuickItem* slider = item("volumeSlider");
        QVERIFY(slider);
        // Writing the property skips the mouse handling, so muting has to follow from the change
        // of value itself.
        slider->setProperty("value", 0.0);
        QTRY_VERIFY(screen->controls()->isMuted());
        QTRY_COMPARE(qRound(screen->player()->volume()), 0);
        key(Qt::Key_Up);
        // Up starts from the slider's 0 and adds one step of 5 %, which also ends the mute. The
        // slider runs from 0 to 1 where the player's volume runs to 100.
        QTRY_COMPARE(slider->property("value").toDouble(), 0.05);
        QVERIFY(!screen->controls()->isMuted());
    }

    // On a live channel the seek keys do nothing (it has no skip buttons); Escape goes back.
    void liveKeysAndBack() {
        // A second screen underneath gives Escape somewhere to go back to.
        VideoPlayerScreen* below = open(content("movie", 10, "Big Buck Test Pattern", "mkv"), false);
        QTRY_VERIFY_WITH_TIMEOUT(below->player() && !below->isLoading(), 15000);
        VideoPlayerScreen* screen = open(content("live", 7, "News 24", "ts"), true);
        waitForPicture(screen);
        if (QTest::currentTestFailed())
            return;
        // A seek would make the player ask the portal again, so an unchanged number of requests
        // after 300 ms shows that the key had no effect.
        const int seeksBefore = m_portal->requests().size();
        key(Qt::Key_Right);
        QTest::qWait(300);
        QCOMPARE(m_portal->requests().size(), seeksBefore);
        QCOMPARE(Navigator::instance().top(), screen);
        key(Qt::Key_Escape);
        QTRY_COMPARE(Navigator::instance().top(), below);
    }
};

// Written out instead of using a QTEST macro, because the graphics choice has to be made before
// the application object exists and the style before any QML controls are loaded.
int main(int argc, char* argv[]) {
    Startup::chooseGraphics(); // the video is drawn the way the app draws it
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material")); // as the application does
    PlayerViewTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_player_view.moc"
