/*
 * Opens catch-up streams in the player screen against a local HTTP portal and checks loading, the
 * error text, the order of closing and the controls. A test chooses its case by the stream name it
 * gives to open, which puts the name into the address where the portal's handler reads it back.
 * Engine and network report asynchronously, so most checks poll with a time limit. The navigator,
 * the video manager and the stores are shared by the whole process, so init sets them up anew and
 * cleanup empties the navigator and the manager.
 */
#include "core/AppSettings.h"
#include "core/GlobalVideoManager.h"
#include "core/PrefsHelper.h"
#include "core/StoredCredentials.h"
#include "screens/catchup/CatchupVideoPlayerScreen.h"
#include "screens/player/VideoPlayerScreen.h"
#include "support/Await.h"
#include "support/FakePortal.h"
#include "support/LogCapture.h"
#include "support/SavedSignIn.h"
#include "ui/Navigator.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

namespace {
// Percent-encoded in the address, as the portal client writes it.
const QString kPassword = QStringLiteral("s3cr#t/pw");
// Must be kept in step with kPassword: # becomes %23 and / becomes %2F. A bare # would start the
// fragment of the address, and everything after it would not be sent.
const QString kEncodedPassword = QStringLiteral("s3cr%23t%2Fpw");

// The stream id here does not choose the portal's answer; the address that open passes beside this
// channel does.
Channel programme() {
    Channel c;
    c.name = QStringLiteral("Evening News - May 01, 20:00");
    c.streamId = 1;
    c.streamType = QStringLiteral("catchup");
    c.containerExtension = QStringLiteral("ts");
    return c;
}
Channel liveChannel() {
    Channel c;
    c.name = QStringLiteral("News 24");
    c.streamId = 1;
    c.streamType = QStringLiteral("live");
    c.containerExtension = QStringLiteral("ts");
    return c;
}
// The id of the player the video manager holds at the moment, or nullopt if there is none.
std::optional<QString> registered() {
    return GlobalVideoManager::instance().currentPlayerId();
}
} // namespace

// The catch-up player screen against real libmpv (no picture, no sound) and the fake portal's
// timeshift interface. The stream decides the answer: "gone" is refused, "html" is not media, "slow"
// answers after three seconds, anything else is a 20 s clip.
class CatchupPlayerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakePortal> m_portal;
    // The clip, read once in initTestCase and served for each request that is answered with media.
    QByteArray m_clip;

    // The stream name goes in unescaped, so it has to be plain letters or digits. The base address
    // must end in a slash, as the path is joined straight to it.
    QString timeshiftUrl(const QString& stream) const {
        return m_portal->baseUrl() + "streaming/timeshift.php?username=viewer&password=" + kEncodedPassword +
               "&stream=" + stream + "&start=2024-05-01:20:00:00&duration=59";
    }
    // The caller gets a plain pointer that stops being valid once the screen is popped and its
    // deferred deletion has run. Tests that go that far hold a QPointer as well.
    CatchupVideoPlayerScreen* open(const QString& stream, bool autoPlay = true) {
        auto* screen = new CatchupVideoPlayerScreen(programme(), timeshiftUrl(stream), autoPlay);
        Navigator::instance().push(screen);
        return screen;
    }
    // Tests the player first because it can be null, for instance after a close. The limit is 10
    // seconds instead of the 5 that QTRY_VERIFY allows by default, since a real stream has to
    // open.
    static void waitUntilOpened(CatchupVideoPlayerScreen* screen) {
        QTRY_VERIFY_WITH_TIMEOUT(screen->player() && !screen->isLoading(), 10000);
    }
    // Counts only the timeshift path, so requests of the live player do not disturb it. One
    // opening may take more than one request, so the tests compare the result with zero or with an
    // earlier count.
    int timeshiftRequests() const {
        int count = 0;
        for (const FakeRequest& request : m_portal->requests())
            count += request.path == "/streaming/timeshift.php";
        return count;
    }

private slots:
    // If the clip cannot be opened, the check fails here and Qt Test runs none of the test
    // functions.
    void initTestCase() {
        QFile ts(VANTORA_TEST_MEDIA_DIR "/clip20s.ts");
        QVERIFY(ts.open(QIODevice::ReadOnly));
        m_clip = ts.readAll();
    }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_portal = std::make_unique<FakePortal>();
        m_portal->setHandler([this](const FakeRequest& request) {
            const QString stream = request.query.queryItemValue("stream");
            FakeReply media{200, m_clip, "video/mp2t"};
            // Has to come before the next check, which would refuse a live address for not being
            // the timeshift path.
            if (request.path.startsWith("/live/"))
                return media;
            if (request.path != "/streaming/timeshift.php" || stream == "gone")
                return FakeReply{404, "", "text/plain"};
            if (stream == "html")
                return FakeReply{200, "<html><body>No archive</body></html>", "text/html"};
            if (stream == "slow")
                media.delay = 3000ms;
            return media;
        });
        // The live player beneath reads the saved sign-in.
        PrefsHelper::resetForTests();
        // Both stores are reset before the new database is opened, so no sign-in from an earlier
        // test is left. Saving the sign-in comes last because it needs the opened store.
        StoredCredentials::resetForTests();
        awaitTask(PrefsHelper::init(m_dir->filePath("prefs.sqlite")));
        awaitTask(saveSignIn("viewer", kPassword));
        AppSettings settings = AppSettings::builtIn();
        // Lets the live player find the fake portal. The catch-up screen does not depend on it
        // here, as open gives it a complete address.
        settings.portalBaseUrl = m_portal->baseUrl();
        AppSettings::install(settings);
    }
    void cleanup() {
        while (Navigator::instance().depth() > 0)
            Navigator::instance().pop();
        // A pop leaves the screen to a deferred deletion, which is carried out here by hand so
        // that the screens are gone before the portal is.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The manager outlives the test, so an entry left by a failed test would otherwise show up
        // in the next one.
        if (const auto id = registered())
            GlobalVideoManager::instance().unregisterPlayer(*id);
        m_portal.reset();
        // The store is let go while its directory still exists; m_dir is replaced only by the next
        // init.
        PrefsHelper::resetForTests();
    }

    // ---- Opening ----

    void opensTheAddressAndEndsLoadingWhenTheOpenReturns_data() {
        QTest::addColumn<bool>("autoPlay");
        QTest::newRow("playing") << true;
        QTest::newRow("paused") << false;
    }
    void opensTheAddressAndEndsLoadingWhenTheOpenReturns() {
        QFETCH(bool, autoPlay);
        // Must exist before the screen is opened, since the address and the registration are
        // logged during the opening.
        LogCapture console;
        CatchupVideoPlayerScreen* screen = open("1", autoPlay);
        QVERIFY(screen->isLoading());
        QCOMPARE(screen->errorMessage(), QString());

        // The open returns when the stream has loaded, before the engine has buffered its first frame:
        // the loading view closes there and then.
        std::optional<bool> bufferingWhenLoaded;
        // Keeps only the first value: once bufferingWhenLoaded is set, later state changes are
        // ignored. Reading it inside the signal catches the moment itself, which a polling check
        // could miss.
        connect(screen, &CatchupVideoPlayerScreen::loadStateChanged, this, [&] {
            if (!screen->isLoading() && !bufferingWhenLoaded && screen->player())
                bufferingWhenLoaded = screen->player()->buffering();
        });
        waitUntilOpened(screen);
        QCOMPARE(bufferingWhenLoaded, std::optional<bool>(true));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->player()->buffering(), 10000);
        // Compared only after buffering has ended, and the paused row must not have started to
        // play by then.
        QCOMPARE(screen->player()->playing(), autoPlay);
        QCOMPARE(screen->errorMessage(), QString());
        QCOMPARE(registered(), std::optional<QString>("catchup_player"));
        QVERIFY(console.contains("✅ Video Manager: Registered player \"catchup_player\""));
        // The end of buffering after loading switches nothing on: only a playing picture keeps the
        // display awake.
        QCOMPARE(screen->keepsScreenAwake(), autoPlay);

        QCOMPARE(timeshiftRequests() > 0, true);
        const FakeRequest request = m_portal->requests().constLast();
        QVERIFY(request.target.contains("password=" + kEncodedPassword.toUtf8()));
        // The address is on the console, masked.
        QVERIFY(console.contains("Catch-up stream URL => " + m_portal->baseUrl() +
                                 "streaming/timeshift.php?username=viewer&password=****&stream=1"));
        // The first four letters are the same in the plain and in the encoded password, so this
        // one search rules out both.
        QVERIFY(!console.joined().contains("s3cr"));
    }

    // Both screens share the one place in the video manager, so the second player's arrival pauses
    // the first. The live player has to be playing before that, or its being paused would prove
    // nothing.
    void theLivePlayerBeneathIsPausedAndStaysPaused() {
        LogCapture console;
        auto* live = new VideoPlayerScreen(liveChannel(), std::nullopt, false);
        Navigator::instance().push(live);
        QTRY_VERIFY_WITH_TIMEOUT(live->player() && live->player()->playing(), 10000);

        CatchupVideoPlayerScreen* screen = open("1");
        QTRY_VERIFY(!live->player()->playing());
        QVERIFY(console.contains("⏸️ Video Manager: Pausing current player \"main_player\""));
        waitUntilOpened(screen);
        QTRY_VERIFY(screen->player()->playing());

        Navigator::instance().pop();
        QVERIFY(console.contains("❌ Video Manager: Unregistered player \"catchup_player\""));
        QCOMPARE(registered(), std::nullopt);
        // Gives a late resume half a second to show itself before the check.
        QTest::qWait(500);
        QVERIFY(!live->player()->playing()); // nobody resumes it
    }

    // ---- Errors ----

    void anErrorReportShowsTheFixedTextAndStays_data() {
        QTest::addColumn<QString>("stream");
        QTest::newRow("refused by the portal") << "gone";
        QTest::newRow("not media") << "html";
    }
    // One stream is refused with 404 and the other answers 200 with a page that is not media; both
    // must lead to the same text.
    void anErrorReportShowsTheFixedTextAndStays() {
        QFETCH(QString, stream);
        LogCapture console;
        CatchupVideoPlayerScreen* screen = open(stream);
        QTRY_COMPARE_WITH_TIMEOUT(
            screen->errorMessage(),
            QString("Error playing catch-up: Catch up is not available at the moment..."), 10000);
        QVERIFY(!screen->isLoading());
        QVERIFY(!screen->keepsScreenAwake());
        // Counted after the error has appeared, so the comparison one second later shows requests
        // that came from a retry.
        const int requests = timeshiftRequests();
        QTest::qWait(1000);
        // No retry, and the text stays.
        QCOMPARE(timeshiftRequests(), requests);
        QCOMPARE(screen->errorMessage(),
                 QString("Error playing catch-up: Catch up is not available at the moment..."));
        QVERIFY(!screen->isLoading());
        QVERIFY(!console.joined().contains("s3cr"));
    }

    // ---- Closing ----

    void closesInOrder() {
        LogCapture console;
        CatchupVideoPlayerScreen* screen = open("1");
        waitUntilOpened(screen);
        QTRY_VERIFY(screen->keepsScreenAwake());
        // These three start as the opposite of what is expected afterwards, so the checks fail if
        // the lambda never runs.
        bool released = false;
        std::optional<QString> registeredWhenReleased = CatchupVideoPlayerScreen::kPlayerId;
        bool awakeWhenReleased = false;
        // destroyed is sent while the player is being deleted, so the lambda sees the registration
        // and the display state exactly between the steps of the close.
        connect(screen->player(), &QObject::destroyed, this, [&] {
            released = true;
            registeredWhenReleased = registered();
            awakeWhenReleased = screen->keepsScreenAwake();
        });
        QPointer<CatchupVideoPlayerScreen> guard = screen;
        Navigator::instance().pop();
        // Unregistered first, then the player released, then the display let go.
        QVERIFY(console.contains("❌ Video Manager: Unregistered player \"catchup_player\""));
        QVERIFY(released);
        QCOMPARE(registeredWhenReleased, std::nullopt);
        QVERIFY(awakeWhenReleased);
        // The player is already gone, but the screen itself lives until its deferred deletion is
        // sent, which is why it may still be read here.
        QVERIFY(guard);
        QVERIFY(!screen->keepsScreenAwake());
        QCOMPARE(screen->player(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
    }

    void aCloseWhileOpeningReleasesEverything_data() {
        QTest::addColumn<bool>("beforeTheRequest");
        QTest::newRow("at once") << true;
        QTest::newRow("while the portal answers") << false;
    }
    // In the first row the pop follows the push directly, before the start sequence has gone on,
    // so there is no registration and no request. In the second the request is out and its answer
    // is three seconds away.
    void aCloseWhileOpeningReleasesEverything() {
        QFETCH(bool, beforeTheRequest);
        LogCapture console;
        CatchupVideoPlayerScreen* screen = open("slow");
        // Stays null in the "at once" row, so the later check on it has meaning only when the
        // portal was already asked.
        QPointer<MpvPlayer> player;
        if (!beforeTheRequest) {
            QTRY_VERIFY_WITH_TIMEOUT(timeshiftRequests() > 0, 10000);
            QVERIFY(screen->isLoading());
            player = screen->player();
            QVERIFY(player);
        }
        QPointer<CatchupVideoPlayerScreen> guard = screen;
        Navigator::instance().pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
        QVERIFY(!player);
        // Whatever the start sequence and the engine still report afterwards changes nothing.
        QTest::qWait(1500);
        QCOMPARE(registered(), std::nullopt);
        QVERIFY(!console.contains("Catch-up playback error"));
        QVERIFY(!console.contains("Catch-up player could not start"));
        if (beforeTheRequest) {
            QVERIFY(!console.contains("Registered player \"catchup_player\""));
            QCOMPARE(timeshiftRequests(), 0);
        }
    }

    // ---- Controls ----

    void seeksByTenSecondsAndEscapeLeavesFullScreenFirst() {
        // Opened paused, so the position changes only through the seeks.
        CatchupVideoPlayerScreen* screen = open("1", false);
        waitUntilOpened(screen);
        // The length is known only some time after the opening. Waiting for it makes sure that a
        // jump to 10 seconds lies inside the 20 second clip.
        QTRY_VERIFY_WITH_TIMEOUT(screen->player()->duration() > 19, 10000);
        screen->_seekRelative(10);
        // A tolerance of 1.5 seconds, as a seek need not land exactly on the asked position.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(screen->player()->position() - 10) < 1.5, 10000);
        screen->_seekRelative(-10);
        QTRY_VERIFY_WITH_TIMEOUT(screen->player()->position() < 1.5, 10000);
        screen->playOrPause();
        QTRY_VERIFY(screen->player()->playing());
        screen->playOrPause();
        QTRY_VERIFY(!screen->player()->playing());

        // Escape acts in two steps: in full screen it only leaves full screen and the screen stays
        // on top, and the next one closes the screen. After that only the navigator is asked, not
        // the closed screen.
        screen->_toggleFullScreen();
        QVERIFY(screen->isFullScreen());
        screen->_handleEscape();
        QVERIFY(!screen->isFullScreen());
        QCOMPARE(Navigator::instance().top(), screen);
        screen->_handleEscape();
        QCOMPARE(Navigator::instance().depth(), 0);
    }
};

QTEST_GUILESS_MAIN(CatchupPlayerTest)
#include "tst_catchup_player.moc"
