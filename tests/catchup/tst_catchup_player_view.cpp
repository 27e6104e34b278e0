/*
 * Plays catch-up streams from a fake portal and checks what the viewer sees while loading, playing
 * and failing. The clip is loaded once, and a new portal is started for each test. The portal
 * picks its reply by the stream parameter in the address, so a test chooses its state through the
 * first argument of open(). Screens go onto the shared Navigator; their items are then looked up
 * by name and polled, because they may appear some frames after the push.
 */
#include "app/Startup.h"
#include "core/GlobalVideoManager.h"
#include "playback/VideoView.h"
#include "screens/catchup/CatchupVideoPlayerScreen.h"
#include "support/AppWindow.h"
#include "support/FakePortal.h"
#include "ui/Navigator.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

// Links the statically built QML module into this executable; without a reference to it, the QML
// engine could not find the module's types at run time.
Q_IMPORT_QML_PLUGIN(VantoraPlugin)

using namespace std::chrono_literals;

// The catch-up player in the real application window, drawn by the real render path (Mesa's software
// OpenGL under Xvfb). Each state is saved as a picture beside the test binary (catchup-player-*.png).
class CatchupPlayerViewTest : public QObject, AppWindow {
    Q_OBJECT
    std::unique_ptr<FakePortal> m_portal;
    // The bytes of the media file, read once before the first test and then shared by the replies
    // of every portal.
    QByteArray m_clip;

    // Null while the item does not exist or is of another type, so callers test the pointer before
    // using it.
    VideoView* video() { return qobject_cast<VideoView*>(item("videoView")); }
    // Puts the stream value into the timeshift address, where the portal's handler reads it back:
    // "slow" is delayed, "gone" is answered with 404, and other values get the clip at once. The
    // returned pointer lets a test read the player and the state behind the drawn items.
    CatchupVideoPlayerScreen* open(const QString& stream, const QString& name) {
        Channel programme;
        programme.name = name;
        programme.streamId = 7;
        programme.streamType = QStringLiteral("catchup");
        programme.containerExtension = QStringLiteral("ts");
        const QString url = m_portal->baseUrl() +
                            "streaming/timeshift.php?username=viewer&password=pw&stream=" + stream +
                            "&start=2024-05-01:20:00:00&duration=59";
        auto* screen = new CatchupVideoPlayerScreen(programme, url, true);
        Navigator::instance().push(screen);
        return screen;
    }
    QImage snapshot(const QString& name) {
        QTest::qWait(400); // the stack's push transition
        return savePicture("catchup-player-" + name);
    }
    // An item without an accessible interface gives the same empty string as one without a name,
    // so a single emptiness check covers both.
    static QString accessibleName(QQuickItem* item) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
        return face ? face->text(QAccessible::Name) : QString();
    }
    // Distinct colours in a grid of samples over the rectangle: a picture has many, black bars one.
    static int coloursIn(const QImage& image, const QRect& area) {
        QSet<QRgb> colours;
        // Samples every eighth pixel in both directions: an area of 480 by 220 gives 60 columns
        // and 28 rows, 1680 samples. The area must lie inside the image, since pixel() needs valid
        // coordinates.
        for (int y = area.top(); y < area.bottom(); y += 8)
            for (int x = area.left(); x < area.right(); x += 8)
                colours.insert(image.pixel(x, y));
        return int(colours.size());
    }

private slots:
    void initTestCase() {
        QFile ts(VANTORA_TEST_MEDIA_DIR "/clip20s.ts");
        // A failure here makes Qt Test skip all the test functions, so none of them runs with an
        // empty clip.
        QVERIFY(ts.open(QIODevice::ReadOnly));
        m_clip = ts.readAll();
    }

    void init() {
        m_portal = std::make_unique<FakePortal>();
        // The handler reads m_clip through this when a request arrives, so the clip has to be
        // loaded before the first screen is opened.
        m_portal->setHandler([this](const FakeRequest& request) {
            const QString stream = request.query.queryItemValue("stream");
            FakeReply media{200, m_clip, "video/mp2t"};
            if (stream == "gone")
                return FakeReply{404, "", "text/plain"};
            // Five seconds keep the screen in its loading state long enough for the checks and the
            // picture.
            if (stream == "slow")
                media.delay = 5000ms;
            return media;
        });
        QVERIFY(openMain({1280, 720}));
    }
    void cleanup() {
        // The application closes first, so the portal outlives the screens that hold its address.
        closeApp();
        m_portal.reset();
    }

    void loading() {
        open("slow", "Evening News - May 01, 20:00");
        QTRY_VERIFY(item("loadingView") && item("loadingView")->isVisible());
        QTRY_VERIFY(item("titleBar")->isVisible());
        QCOMPARE(item("programmeTitle")->property("text").toString(),
                 QString("Evening News - May 01, 20:00"));
        // The view may still be binding its properties (it is built over several frames).
        QTRY_VERIFY(!item("catchupControls")->isVisible());
        // Checked again after the wait above: the controls must be hidden while loading is still
        // going on, not after the screen has moved to another state.
        QVERIFY(item("loadingView")->isVisible());
        snapshot("loading");
    }

    void playingWithControlsAndKeys() {
        const QString name =
            "The Very Long Documentary About Everything That Happened In The World Last Year "
            "And Some More - May 01, 20:00";
        CatchupVideoPlayerScreen* screen = open("1", name);
        // player() is tested first because it can still be null here. Opening real media gets 15
        // seconds instead of the usual 5 of QTRY_VERIFY.
        QTRY_VERIFY_WITH_TIMEOUT(screen->player() && !screen->isLoading(), 15000);
        // A finished load does not prove that anything was drawn, so the test also waits for
        // rendered frames before it takes the picture.
        QTRY_VERIFY_WITH_TIMEOUT(video() && video()->framesRendered() > 3, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(screen->player()->position() >= 1.5, 15000);
        QVERIFY(item("catchupControls")->isVisible());
        // The name was made long enough that the title bar cannot show it whole.
        QVERIFY(item("programmeTitle")->property("truncated").toBool());
        const QImage image = snapshot("playing");
        // The picture is drawn in the middle of the body.
        QVERIFY(coloursIn(image, QRect(400, 250, 480, 220)) > 10);

        // Every control is a named button reachable with Tab.
        for (const char* name : {"backButton", "playPauseButton", "fullScreenButton"}) {
            QQuickItem* control = item(name);
            QVERIFY2(control && control->activeFocusOnTab(), name);
            QVERIFY2(!accessibleName(control).isEmpty(), name);
        }
        QCOMPARE(accessibleName(item("playPauseButton")), QString("Pause"));

        // Space pauses and plays, Right and Left seek ten seconds.
        QTest::keyClick(window(), Qt::Key_Space);
        QTRY_VERIFY(!screen->player()->playing());
        QCOMPARE(accessibleName(item("playPauseButton")), QString("Play"));
        // Playback is paused, so the position changes through the seeks alone. The margins allow
        // for inexact landing: from 2.0, Right must pass 10.0 and Left must then come back below
        // 4.0.
        const double before = screen->player()->position();
        QTest::keyClick(window(), Qt::Key_Right);
        QTRY_VERIFY_WITH_TIMEOUT(screen->player()->position() > before + 8, 10000);
        QTest::keyClick(window(), Qt::Key_Left);
        QTRY_VERIFY_WITH_TIMEOUT(screen->player()->position() < before + 2, 10000);
        QTest::keyClick(window(), Qt::Key_Space);
        QTRY_VERIFY(screen->player()->playing());

        // F enters full screen (no title bar), Escape leaves it, Escape again goes back.
        QTest::keyClick(window(), Qt::Key_F);
        // The screen's own state is checked at once after the key, while the title bar, which
        // follows through the QML bindings, is polled.
        QVERIFY(screen->isFullScreen());
        QTRY_VERIFY(!item("titleBar")->isVisible());
        snapshot("fullscreen");
        QTest::keyClick(window(), Qt::Key_Escape);
        QVERIFY(!screen->isFullScreen());
        QTRY_VERIFY(item("titleBar")->isVisible());

        // Tab reaches the back button; Enter on it goes back to the guide.
        QQuickItem* back = item("backButton");
        // Stops as soon as the button has focus; the limit of four keeps a broken focus chain from
        // looping forever.
        for (int i = 0; i < 4 && !back->hasActiveFocus(); ++i)
            QTest::keyClick(window(), Qt::Key_Tab);
        QVERIFY(back->hasActiveFocus());
        QTest::keyClick(window(), Qt::Key_Return);
        QCOMPARE(Navigator::instance().depth(), 0);
        // Leaving the screen must also release its place as the current player, not just remove it
        // from the stack.
        QCOMPARE(GlobalVideoManager::instance().currentPlayerId(), std::nullopt);
    }

    void error() {
        CatchupVideoPlayerScreen* screen = open("gone", "Evening News - May 01, 20:00");
        QTRY_VERIFY_WITH_TIMEOUT(item("errorView") && item("errorView")->isVisible(), 15000);
        // Compares the drawn text with the screen's own message, so the exact wording is not fixed
        // by this test.
        QCOMPARE(item("errorText")->property("text").toString(), screen->errorMessage());
        QVERIFY(!item("catchupControls")->isVisible());
        snapshot("error");
        QTest::keyClick(window(), Qt::Key_Escape);
        QCOMPARE(Navigator::instance().depth(), 0);
    }
};

int main(int argc, char* argv[]) {
    // Runs before the application object exists, because Qt takes choices such as the OpenGL
    // implementation up to that point.
    Startup::chooseGraphics();
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material")); // as the application does
    CatchupPlayerViewTest test;
    // The number of failed tests becomes the exit code, so zero means success.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_catchup_player_view.moc"
