/*
 * Drives the sign-in screen without a window, against a fake portal, and checks its state, the
 * console, the preferences and the requests that arrived. Opening the screen starts a version
 * check, answered from a cached reply or by the portal; approval lets the form appear and sign-in
 * go on. startStreaming() then takes three lists from the cache or the portal and ends with the
 * home screen on top of the Navigator. Replies arrive through the event loop while time limits run
 * on the test clock, so tests wait with the QTRY macros until a request is under way before they
 * advance the clock.
 */
#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/PrefsHelper.h"
#include "core/ProtectedValues.h"
#include "core/StoredCredentials.h"
#include "screens/home/CategorySelectionScreen.h"
#include "screens/signin/PlaylistInputScreen.h"
#include "support/Await.h"
#include "support/LogCapture.h"
#include "support/SavedSignIn.h"
#include "support/TestProfile.h"
#include "ui/AppControl.h"
#include "ui/Navigator.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

namespace {
// In milliseconds, the unit of the clock and of the stored cache time.
constexpr qint64 kHour = 3'600'000;
// The three lists hold two, one and three entries, so a list that ends up in the wrong place shows
// in the counts of the home screen. The tests also compare the cached bytes with these constants,
// so the space after the comma matters.
const QByteArray kLive =
    "[{\"name\":\"News 24\",\"stream_id\":1,\"stream_type\":\"live\",\"category_id\":\"1\"}, "
    "{\"name\":\"Sport\",\"stream_id\":2,\"stream_type\":\"live\",\"category_id\":\"2\"}]";
const QByteArray kMovies = "[{\"name\":\"Dune\",\"stream_id\":10,\"stream_type\":\"movie\",\"container_"
                           "extension\":\"mkv\",\"added\":\"5\"}]";
const QByteArray kSeries = "[{\"name\":\"Dark\",\"series_id\":20},{\"name\":\"Lost\",\"series_id\":21},{"
                           "\"name\":\"Fargo\",\"series_id\":22}]";
} // namespace

class SignInTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<ManualClock> m_clock;
    // Counts requests to end the app; init() puts a counter in place of the real action, which
    // would end the test run.
    int m_quits = 0;
    QString m_clipboard;

    PrefsStore& store() { return PrefsHelper::instance(); }

    // The screen is handed to the Navigator, which deletes it after a pop, so a test must not
    // delete it. Anything the version check should find, such as cached values or a portal answer,
    // has to be set up before this call.
    PlaylistInputScreen* openSignIn() {
        auto* screen = new PlaylistInputScreen();
        Navigator::instance().push(screen);
        return screen;
    }
    // Null as long as another screen is on top, so waiting for home() to be non-null is waiting
    // for the sign-in to succeed.
    CategorySelectionScreen* home() {
        return qobject_cast<CategorySelectionScreen*>(Navigator::instance().top());
    }
    // Replaces an earlier answer for the same path, which is how a test overrides the one set in
    // init().
    void answerVersion(int status, QByteArray body, std::chrono::milliseconds delay = 0ms) {
        FakeReply reply{status, body};
        reply.delay = delay;
        m_profile->portal().onPath("/seller/version.php", reply);
    }
    // With another movie status the first and third list still have good answers, so the load
    // breaks after the live list has already arrived.
    void answerLists(int movieStatus = 200, QByteArray live = kLive) {
        m_profile->portal().onAction("get_live_streams", {200, live});
        m_profile->portal().onAction("get_vod_streams",
                                     {movieStatus, movieStatus == 200 ? kMovies : QByteArray("{}")});
        m_profile->portal().onAction("get_series", {200, kSeries});
    }
    // Zero is a result of its own here: it proves that the cached answer was used.
    int versionRequests() const {
        int n = 0;
        for (const FakeRequest& r : m_profile->portal().requests())
            n += r.path == "/seller/version.php";
        return n;
    }
    // Gives the actions in the order the portal received them and leaves out the version requests,
    // which go to another path.
    QStringList actionsRequested() const {
        QStringList actions;
        for (const FakeRequest& r : m_profile->portal().requests())
            if (r.path == "/player_api.php")
                actions << r.query.queryItemValue("action");
        return actions;
    }

private slots:
    // The clock is installed before the profile is built. The version answer at the end is the
    // current one, so tests about other things pass the check without setting it up.
    void init() {
        m_clock = std::make_unique<ManualClock>(1'750'000'000'000);
        Clock::install(m_clock.get());
        m_profile = std::make_unique<TestProfile>();
        m_quits = 0;
        m_clipboard.clear();
        // Both actions capture this fixture, and they are set anew for each test along with the
        // values they write to.
        AppControl::instance().quitAction = [this] { ++m_quits; };
        AppControl::instance().clipboardAction = [this](const QString& text) { m_clipboard = text; };
        answerVersion(200, "{\"version\":\"3.6\",\"is_android_online\":true,\"android_doanload_link\":\"\"}");
    }
    // Takes things down in the reverse order of init(): the profile goes while the clock is still
    // installed.
    void cleanup() {
        m_profile.reset();
        Clock::install(nullptr);
    }

    // ---- Version check ----

    void versionCacheAge_data() {
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<bool>("requested");
        QTest::newRow("47 hours") << 47 * kHour << false;
        // The limit is exclusive: at 48 hours less one millisecond the cached answer still counts,
        // at exactly 48 hours it does not.
        QTest::newRow("just under 48 hours") << 48 * kHour - 1 << false;
        QTest::newRow("48 hours") << 48 * kHour << true;
        QTest::newRow("a week") << 168 * kHour << true;
        // A negative age puts the stored time five hours ahead of the clock. The age is then below
        // the limit, so the cached answer is used.
        QTest::newRow("stored in the future") << -5 * kHour << false;
    }
    void versionCacheAge() {
        QFETCH(qint64, ageMs);
        QFETCH(bool, requested);
        awaitTask(store().setString("cached_version_response", "{\"version\":\"3.6\"}"));
        // The answer and its time are two separate entries, and the age is worked out from this
        // one.
        awaitTask(store().setInt("version_cache_timestamp", m_clock->nowMs() - ageMs));
        LogCapture console;
        auto* screen = openSignIn();
        // The entrance starts once the check has approved, so this waits for the end of the check
        // whichever way the answer came.
        QTRY_VERIFY(screen->entranceStarted());
        QVERIFY(screen->versionApproved());
        QCOMPARE(versionRequests(), requested ? 1 : 0);
        QCOMPARE(console.contains("✅ Loading version info from cache"), !requested);
        if (requested) // a fresh answer replaces the cache
            QCOMPARE(store().getInt("version_cache_timestamp"), m_clock->nowMs());
    }

    void versionOutcomes_data() {
        // Approval and caching are separate results. A check that fails for a technical reason
        // approves, so that a broken service does not lock users out; a readable answer is cached
        // even when it blocks the sign-in.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expectedLine");
        QTest::addColumn<bool>("approved");
        QTest::addColumn<bool>("cached");
        QTest::newRow("current") << 200 << QByteArray("{\"version\":\"3.6\",\"is_android_online\":true}")
                                 << "✅ Version matched - proceeding" << true << true;
        QTest::newRow("online missing")
            << 200 << QByteArray("{\"version\":\"3.6\"}") << "Is Online: true" << true << true;
        QTest::newRow("nulls take defaults")
            << 200
            << QByteArray("{\"version\":\"3.6\",\"is_android_online\":null,\"android_doanload_link\":null}")
            << "Download Link: " << true << true;
        QTest::newRow("503") << 503 << QByteArray("busy") << "⚠️ Non-200 status code: 503" << true
                             << false;
        QTest::newRow("not json") << 200 << QByteArray("<html>") << "❌ Error: " << true << false;
        QTest::newRow("not an object") << 200 << QByteArray("[1]") << "❌ Error: " << true << false;
        // Stored although it ends in an error: the body is a valid JSON object, and that is enough
        // for the cache. The wrong type of the member shows up later and leads to approval like
        // other errors.
        QTest::newRow("version as number")
            << 200 << QByteArray("{\"version\":3.6}") << "❌ Error: " << true << true;
        QTest::newRow("online as text")
            << 200 << QByteArray("{\"version\":\"3.6\",\"is_android_online\":\"yes\"}") << "❌ Error: " << true
            << true;
        // Versions are compared as text, so "3.6.0" does not match "3.6" although the numbers mean
        // the same.
        QTest::newRow("3.6.0 is another version")
            << 200 << QByteArray("{\"version\":\"3.6.0\",\"android_doanload_link\":\"https://x/y\"}")
            << "⚠️ Version mismatch - showing update dialog" << false << true;
        // A matching version is not enough: the offline flag blocks the sign-in on its own.
        QTest::newRow("offline") << 200 << QByteArray("{\"version\":\"3.6\",\"is_android_online\":false}")
                                 << "⚠️ Service is offline" << false << true;
    }
    void versionOutcomes() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expectedLine);
        QFETCH(bool, approved);
        QFETCH(bool, cached);
        answerVersion(status, body);
        LogCapture console;
        auto* screen = openSignIn();
        QTRY_VERIFY(console.contains(expectedLine));
        QTRY_COMPARE(screen->entranceStarted(), approved);
        QCOMPARE(screen->versionApproved(), approved);
        QVERIFY(console.contains("Version Checking Started =======>"));
        QVERIFY(console.contains("Making HTTP request to: " + m_profile->portal().baseUrl() +
                                 "seller/version.php"));
        // The answer and its time are written together or not at all; one without the other would
        // leave the age of the cache undefined.
        QCOMPARE(store().contains("cached_version_response"), cached);
        QCOMPARE(store().contains("version_cache_timestamp"), cached);
        QCOMPARE(m_profile->portal().requests().first().header("Content-Type"),
                 QByteArray("application/json"));
    }

    void slowVersionServiceTimesOutAfterTenSeconds() {
        // The late answer names a version that would block the sign-in, so approval below can come
        // just from the time limit.
        answerVersion(200, "{\"version\":\"9.9\"}", 60s);
        LogCapture console;
        auto* screen = openSignIn();
        QTRY_COMPARE(versionRequests(), 1);
        // The request and its time limit both have to be running before the clock moves. Advancing
        // earlier would let the limit start from the later time, and the next advance would not
        // reach it.
        QTRY_COMPARE(m_clock->pendingSleeps(), 1);
        QCOMPARE(m_clock->nextDeadlineMs(), m_clock->nowMs() + 10'000);
        m_clock->advance(9999ms);
        QCOMPARE(m_clock->pendingSleeps(), 1); // an ended sleep resumes inside advance()
        QVERIFY(!screen->versionApproved());
        // 9,999 ms and this one make the full 10,000 ms.
        m_clock->advance(1ms);
        QTRY_VERIFY(screen->entranceStarted());
        QVERIFY(screen->versionApproved());
        QVERIFY(console.contains("⚠️ HTTP Request Timeout!"));
        QVERIFY(console.contains("❌ TimeoutException: Request timeout"));
        QVERIFY(!store().contains("cached_version_response"));
    }

    void mismatchBlocksSignIn() {
        answerVersion(200, "{\"version\":\"3.7\",\"android_doanload_link\":\"https://example.invalid/a/very/"
                           "long/path/vantora-3.7-setup.exe\"}");
        auto* screen = openSignIn();
        QTRY_VERIFY(screen->updateNoticeOpen());
        QCOMPARE(screen->latestVersion(), QString("3.7"));
        QVERIFY(!screen->entranceStarted());
        // Both fields are filled in, so the refusal below cannot come from the check for empty
        // fields.
        screen->setUsername("u");
        screen->setPassword("p");
        screen->startStreaming(); // refused at once: a load would have set isLoading before returning
        QVERIFY(!screen->isLoading());
        QVERIFY(actionsRequested().isEmpty());

        screen->updatePressed();
        QVERIFY(screen->downloadNoticeOpen());
        screen->copyDownloadLink();
        QCOMPARE(m_clipboard, QString("https://example.invalid/a/very/long/path/vantora-3.7-setup.exe"));
        QCOMPARE(Toaster::instance().lastMessage(), QString("Link copied to clipboard!"));
        // The download notice lies over the update notice. Closing it leads back there and not to
        // the form, so the outdated version stays blocked.
        screen->closeDownloadNotice();
        QVERIFY(!screen->downloadNoticeOpen());
        QVERIFY(screen->updateNoticeOpen());
        QCOMPARE(m_quits, 0);
        screen->exitApp();
        QCOMPARE(m_quits, 1);
    }

    // With no link in the answer there is nothing to show, so the update button ends the app
    // directly instead of opening the download notice.
    void updateWithoutLinkEndsTheApp() {
        answerVersion(200, "{\"version\":\"4.0\"}");
        auto* screen = openSignIn();
        QTRY_VERIFY(screen->updateNoticeOpen());
        screen->updatePressed();
        QCOMPARE(m_quits, 1);
        QVERIFY(!screen->downloadNoticeOpen());
    }

    // A cached "offline" answer opens the notice at start without asking the service; RETRY asks anew.
    void retryAsksTheServiceAnew_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<bool>("approved");
        QTest::addColumn<bool>("cacheReplaced");
        QTest::newRow("current answer")
            << 200 << QByteArray("{\"version\":\"3.6\",\"is_android_online\":true}") << false << true << true;
        QTest::newRow("still offline")
            << 200 << QByteArray("{\"version\":\"3.6\",\"is_android_online\":false}") << false << false
            << true;
        // A failed retry approves the sign-in but leaves the cached offline answer and its time
        // untouched, so cacheReplaced is false although approved is true.
        QTest::newRow("status 503") << 503 << QByteArray("busy") << false << true << false;
        QTest::newRow("no answer") << 200 << QByteArray() << true << true << false;
    }
    void retryAsksTheServiceAnew() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, dropped);
        QFETCH(bool, approved);
        QFETCH(bool, cacheReplaced);
        const QString offline = "{\"version\":\"3.6\",\"is_android_online\":false}";
        // One hour old and so well inside the 48 hours, which makes it certain that the first
        // check reads the cache and that a retry has to bypass it.
        const qint64 storedAt = m_clock->nowMs() - kHour;
        awaitTask(store().setString("cached_version_response", offline));
        awaitTask(store().setInt("version_cache_timestamp", storedAt));
        auto* screen = openSignIn();
        QTRY_VERIFY(screen->technicalIssuesNoticeOpen());
        QCOMPARE(versionRequests(), 0); // a normal start reads the cache

        FakeReply reply{status, body};
        reply.dropConnection = dropped;
        m_profile->portal().onPath("/seller/version.php", reply);
        // Moves the clock between opening and retry, so a new cache time can be told from the
        // moment the screen was opened.
        m_clock->advance(1000ms);
        // Starts after the screen has read the cache, so the line about the cache must not appear
        // in it: if it does, it came from the retry.
        LogCapture console;
        screen->retryVersionCheck();
        QTRY_VERIFY(versionRequests() >= 1); // Qt sends a request once more when the connection drops
        if (approved) {
            QTRY_VERIFY(screen->entranceStarted());
            QVERIFY(!screen->technicalIssuesNoticeOpen());
        } else {
            QTRY_VERIFY(screen->technicalIssuesNoticeOpen());
            QVERIFY(!screen->entranceStarted());
        }
        QCOMPARE(screen->versionApproved(), approved);
        QVERIFY(!console.contains("✅ Loading version info from cache"));
        QCOMPARE(store().getString("cached_version_response"), cacheReplaced ? QString(body) : offline);
        QCOMPARE(store().getInt("version_cache_timestamp"), cacheReplaced ? m_clock->nowMs() : storedAt);
    }

    void retryHasTheSameTimeLimit() {
        // This answer has no version at all, and the offline flag alone opens the notice.
        awaitTask(store().setString("cached_version_response", "{\"is_android_online\":false}"));
        awaitTask(store().setInt("version_cache_timestamp", m_clock->nowMs()));
        auto* screen = openSignIn();
        QTRY_VERIFY(screen->technicalIssuesNoticeOpen());
        // The late answer says offline again, so the approval below shows that it was given up and
        // not used.
        answerVersion(200, "{\"version\":\"3.6\",\"is_android_online\":false}", 60s);
        LogCapture console;
        screen->retryVersionCheck();
        QTRY_COMPARE(versionRequests(), 1);
        QTRY_COMPARE(m_clock->pendingSleeps(), 1);
        QCOMPARE(m_clock->nextDeadlineMs(), m_clock->nowMs() + 10'000);
        m_clock->advance(10s);
        QTRY_VERIFY(screen->entranceStarted());
        QVERIFY(screen->versionApproved());
        QVERIFY(console.contains("❌ TimeoutException: Request timeout"));
    }

    // The version answer is checked whole: a cut or oversize answer is a network failure, which
    // approves sign-in, even when the part that arrived reads as valid JSON.
    void damagedVersionAnswerApproves_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("cutAfter");
        QTest::addColumn<QString>("expectedLine");
        const QByteArray offline = "{\"version\":\"3.6\",\"is_android_online\":false}";
        // What arrives is a complete object that says offline, and the loss is just the 100 spaces
        // after it. Parsed without a check of the length, it would block the sign-in.
        QTest::newRow("cut after a whole object")
            << offline + QByteArray(100, ' ') << qint64(offline.size()) << "❌ Error: NetworkError: ";
        // chopped(1) takes off the closing brace so that a padding member can be added before it
        // is closed again. The body stays valid JSON, but the padding alone has 1,048,576 bytes
        // and the rest takes it over the limit. The -1 means that nothing is cut.
        QTest::newRow("over the size limit")
            << offline.chopped(1) + ",\"pad\":\"" + QByteArray(1 << 20, 'x') + "\"}" << qint64(-1)
            << "is too large (more than 1048576 bytes)";
    }
    void damagedVersionAnswerApproves() {
        QFETCH(QByteArray, body);
        QFETCH(qint64, cutAfter);
        QFETCH(QString, expectedLine);
        FakeReply reply{200, body};
        reply.cutBodyAfter = cutAfter;
        m_profile->portal().onPath("/seller/version.php", reply);
        LogCapture console;
        auto* screen = openSignIn();
        QTRY_VERIFY(screen->entranceStarted());
        QVERIFY(screen->versionApproved());
        QVERIFY(!screen->technicalIssuesNoticeOpen());
        // The failure text is limited to 2,000 characters, because the captured console may hold a
        // very large body.
        QVERIFY2(console.contains(expectedLine), qPrintable(console.joined().left(2000)));
        QVERIFY(!store().contains("cached_version_response"));
    }

    // Server bodies reach the console without their control characters.
    void versionBodyEscapesAreNotWritten() {
        // On a terminal these sequences would set the window title and clear the screen. The
        // escape character is replaced and the harmless text around it stays, so the line can
        // still be read.
        answerVersion(503, "\x1b]0;pwned\x07\x1b[2Jbusy");
        LogCapture console;
        auto* screen = openSignIn();
        QTRY_VERIFY(screen->entranceStarted());
        QVERIFY(console.contains("Response Body: " + QString(QChar::ReplacementCharacter) + "]0;pwned"));
        QVERIFY(!console.joined().contains(QChar(0x1b)));
        QVERIFY(!console.joined().contains(QChar(0x07)));
    }

    // ---- Playlist loading ----

    void emptyFieldsAreRefused_data() {
        // Both fields are trimmed before they are checked, so spaces and tabs count as empty, and
        // one empty field is enough for the refusal.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("both empty") << ""
                                    << "";
        QTest::newRow("spaces only") << "   "
                                     << "secret";
        QTest::newRow("password spaces") << "user"
                                         << " \t ";
    }
    void emptyFieldsAreRefused() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        auto* screen = openSignIn();
        QTRY_VERIFY(screen->entranceStarted());
        screen->setUsername(user);
        screen->setPassword(password);
        screen->startStreaming();
        QCOMPARE(screen->errorMessage(), QString("Please enter both username and password"));
        QVERIFY(!screen->isLoading());
        // The refusal comes before anything is saved, so a half-filled form does not become a
        // stored sign-in.
        QVERIFY(!store().contains("playlist_username"));
    }

    void signInLoadsFromThePortalAndCaches() {
        answerLists();
        LogCapture console;
        auto* screen = openSignIn();
        QTRY_VERIFY(screen->entranceStarted());
        // Nothing was saved in this fresh profile, so the screen waits for the user instead of
        // signing in by itself.
        QVERIFY(!screen->autoSignInPending());
        screen->setUsername("  viewer ");
        // The outer spaces have to be trimmed, while the ampersand inside has to be kept and
        // encoded in the query. Sent as it is, it would end the parameter and the portal would see
        // "s3cret".
        screen->setPassword(" s3cret&x ");
        screen->startStreaming();
        QVERIFY(screen->isLoading());
        QTRY_VERIFY(home());
        QCOMPARE(home()->channelCount(), 2);
        QCOMPARE(home()->movieCount(), 1);
        QCOMPARE(home()->seriesCount(), 3);
        // The lists come one after the other; the home screen then asks for its featured descriptions.
        QCOMPARE(actionsRequested().mid(0, 3),
                 QStringList({"get_live_streams", "get_vod_streams", "get_series"}));
        QCOMPARE(m_profile->portal().requests().last().query.queryItemValue("password", QUrl::FullyDecoded),
                 QString("s3cret&x"));
        QVERIFY(console.contains("Loading playlist from server"));
        // The cache holds the bytes as the portal sent them, not a list written again from parsed
        // entries.
        QCOMPARE(store().getUtf8("cached_channels"), kLive);
        QCOMPARE(store().getUtf8("cached_movies"), kMovies);
        QCOMPARE(store().getUtf8("cached_series"), kSeries);
        const auto saved = awaitTask(StoredCredentials::read());
        QCOMPARE(saved.userName, QString("viewer"));
        QCOMPARE(saved.password, QString("s3cret&x"));
        // The search leaves out the end of the password, so it finds both its plain and its
        // encoded form in a logged address.
        QVERIFY(!console.joined().contains("s3cret"));
    }

    // A key file that cannot be read: the sign-in goes on for this session and says it cannot be saved.
    void signInThatCannotBeSavedStillSignsIn() {
        AppSettings settings = AppSettings::current();
        settings.protectionKeyStore = AppSettings::KeyStore::KeyFile;
        AppSettings::install(settings);
        StoredCredentials::resetForTests();
        // A directory in the place of the key file cannot be read as a file, so protecting the
        // password fails. The key store is switched and the remembered credentials are reset
        // first, so that nothing from before is used.
        QVERIFY(QDir().mkdir(ProtectedValues::keyFilePath(store().filePath())));
        answerLists();
        QSignalSpy toasts(&Toaster::instance(), &Toaster::messageShown);
        LogCapture console;
        auto* screen = openSignIn();
        QTRY_VERIFY(screen->entranceStarted());
        screen->setUsername("viewer");
        screen->setPassword("Session-Only-1");
        screen->startStreaming();
        QTRY_VERIFY(home());
        QCOMPARE(toasts.size(), 1);
        const QString toast = toasts[0][0].toString();
        QVERIFY2(toast.startsWith("The sign-in cannot be saved: the key file "), qPrintable(toast));
        QVERIFY(console.contains("The sign-in cannot be saved: the key file "));
        // The password is available from memory for this session, while the next line shows that
        // it has not been written to the preferences.
        QCOMPARE(awaitTask(StoredCredentials::read()).password, QString("Session-Only-1"));
        QVERIFY(!store().contains("playlist_password"));
        QVERIFY(!console.joined().contains("Session-Only-1"));
    }

    void fullCacheNeedsNoPortal() {
        // All three lists have to be present for the cache to be used; partialCacheIsReloaded()
        // covers the case where one is missing.
        for (auto [key, body] :
             {std::pair{"cached_channels", kLive}, {"cached_movies", kMovies}, {"cached_series", kSeries}})
            awaitTask(store().setUtf8(key, body));
        LogCapture console;
        auto* screen = openSignIn();
        QTRY_VERIFY(screen->entranceStarted());
        // No account has been saved and this name gets no portal check: with a full cache the
        // lists are shown for whatever name is entered.
        screen->setUsername("another-account");
        screen->setPassword("pw");
        screen->startStreaming();
        QTRY_VERIFY(home());
        QCOMPARE(home()->seriesCount(), 3);
        // Looks for the three list actions by name instead of expecting no request at all, because
        // the home screen asks the portal for descriptions on its own.
        for (const char* list : {"get_live_streams", "get_vod_streams", "get_series"})
            QVERIFY(!actionsRequested().contains(list));
        QVERIFY(console.contains("Loading from cache"));
    }

    void partialCacheIsReloaded() {
        // The movie list is missing, so the two stored lists are not used either, although "[]" is
        // a valid list. All three are asked for again and replaced.
        awaitTask(store().setUtf8("cached_channels", "[]"));
        awaitTask(store().setUtf8("cached_series", "[]"));
        answerLists();
        auto* screen = openSignIn();
        QTRY_VERIFY(screen->entranceStarted());
        screen->setUsername("u");
        screen->setPassword("p");
        screen->startStreaming();
        QTRY_VERIFY(home());
        QCOMPARE(actionsRequested().mid(0, 3),
                 QStringList({"get_live_streams", "get_vod_streams", "get_series"}));
        QCOMPARE(store().getUtf8("cached_channels"), kLive);
        QCOMPARE(store().getUtf8("cached_series"), kSeries);
    }

    void failedLoads_data() {
        QTest::addColumn<int>("movieStatus");
        QTest::addColumn<QByteArray>("liveBody");
        QTest::addColumn<QString>("message");
        // The live list has already been received when this fails, so the row also checks that no
        // part of a failed load is left in the cache.
        QTest::newRow("movie list 500")
            << 500 << kLive << "Failed to load playlist data. Check your credentials.";
        QTest::newRow("stream id as text") << 200 << QByteArray("[{\"name\":\"x\",\"stream_id\":\"7\"}]")
                                           << "Error loading playlist: FormatException: Element 0 of the "
                                              "live stream list: \"stream_id\" is not an integer";
        // Portals answer a wrong password with status 200 and this object where the list belongs.
        QTest::newRow("not signed in") << 200 << QByteArray("{\"user_info\":{\"auth\":0}}")
                                       << "Failed to load playlist data. Check your credentials.";
        // The flag may arrive as text and the body may begin with a space; both still have to be
        // recognised as a refused sign-in and not reported as a format error.
        QTest::newRow("not signed in, flag as text")
            << 200 << QByteArray(" {\"user_info\":{\"status\":\"Disabled\",\"auth\":\"0\"}}")
            << "Failed to load playlist data. Check your credentials.";
        QTest::newRow("signed in but not a list")
            << 200 << QByteArray("{\"user_info\":{\"auth\":1}}")
            << "Error loading playlist: FormatException: The live stream list is not a JSON array";
        // The body is a marker and is not sent: failedLoads() replaces it with a real list that is
        // cut in the middle.
        QTest::newRow("cut off mid-list")
            << 200 << QByteArray("cut") << "Error loading playlist: NetworkError: ";
    }
    void failedLoads() {
        QFETCH(int, movieStatus);
        QFETCH(QByteArray, liveBody);
        QFETCH(QString, message);
        answerLists(movieStatus, liveBody);
        if (liveBody == "cut") {
            FakeReply cut{200, kLive};
            cut.cutBodyAfter = kLive.size() / 2;
            m_profile->portal().onAction("get_live_streams", cut);
        }
        auto* screen = openSignIn();
        QTRY_VERIFY(screen->entranceStarted());
        screen->setUsername("u");
        screen->setPassword("p");
        screen->startStreaming();
        // startStreaming() sets isLoading before it returns, so this cannot pass before the load
        // has ended.
        QTRY_VERIFY(!screen->isLoading());
        // Compares the beginning, because the details after "NetworkError: " depend on the network
        // layer.
        QVERIFY2(screen->errorMessage().startsWith(message), qPrintable(screen->errorMessage()));
        QVERIFY(!home());
        // No answer of a failed load stays in the cache; the sign-in stays saved for the next start.
        QVERIFY(!store().contains("cached_channels") && !store().contains("cached_movies") &&
                !store().contains("cached_series"));
        // The sign-in is kept even when the portal refuses it, so the next start tries it again
        // and fills in the form.
        QVERIFY(awaitTask(StoredCredentials::isComplete()));
    }

    void unreachablePortalIsAnError() {
        AppSettings settings = AppSettings::current();
        // A local port where nothing is expected to listen, so the connection is refused quickly
        // and no real server is needed.
        settings.portalBaseUrl = "http://127.0.0.1:1/";
        AppSettings::install(settings);
        auto* screen = openSignIn();
        QTRY_VERIFY(screen->entranceStarted());
        screen->setUsername("u");
        screen->setPassword("p");
        screen->startStreaming();
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY2(screen->errorMessage().startsWith("Error loading playlist: NetworkError: "),
                 qPrintable(screen->errorMessage()));
    }

    void savedSignInWithAWrongPassword() {
        awaitTask(saveSignIn("viewer", "old-password"));
        m_profile->portal().setHandler([](const FakeRequest&) {
            return FakeReply{401, "{\"user_info\":{\"auth\":0}}"};
        });
        // Built by hand instead of with openSignIn(), because the signal has to be connected
        // before the push starts the automatic sign-in; a later connection could miss the loading
        // state.
        auto* screen = new PlaylistInputScreen();
        bool loadingCardShown = false;
        connect(screen, &PlaylistInputScreen::loadStateChanged, this, [&] {
            // This combination exists just while the saved sign-in is being tried: loading is on
            // and the form has not appeared yet. It is noted in a flag because it is over by the
            // time the test looks.
            if (screen->autoSignInPending() && screen->isLoading() && !screen->entranceStarted())
                loadingCardShown = true;
        });
        Navigator::instance().push(screen);
        QTRY_VERIFY(screen->entranceStarted()); // the form fades in with the message
        QVERIFY(loadingCardShown);
        QVERIFY(!screen->isLoading());
        QCOMPARE(screen->errorMessage(), QString("Failed to load playlist data. Check your credentials."));
        QCOMPARE(screen->username(), QString("viewer"));
        QCOMPARE(screen->password(), QString("old-password"));
        // The flag stays set after the failure, so it tells that this start used a saved sign-in
        // and not that one is still running.
        QVERIFY(screen->autoSignInPending());
    }

    void resultAfterTheScreenClosedChangesNothing() {
        answerVersion(200, "{\"version\":\"3.6\"}", 60s);
        LogCapture console;
        auto* screen = openSignIn();
        QPointer<PlaylistInputScreen> guard = screen;
        QTRY_COMPARE(versionRequests(), 1);
        QTRY_COMPARE(m_clock->pendingSleeps(), 1);
        Navigator::instance().pop();
        // The popped screen is deleted through a deferred delete, which normally waits for the
        // event loop. Sending it here makes sure that the screen is gone before the time limit
        // ends; the guard turns null to prove it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
        m_clock->advance(10s); // the time limit ends the request for a screen that is gone
        QTRY_VERIFY(console.contains("⚠️ HTTP Request Timeout!"));
        // The request logs its own timeout, but the screen's handling of it must not run any more.
        // The missing line shows that the work stopped with the screen.
        QVERIFY(!console.contains("❌ TimeoutException"));
        QCOMPARE(Navigator::instance().depth(), 0);
    }
};

// Uses a QCoreApplication, so the screens are tested as plain objects without a display. As the
// test class is defined in this source file, its .moc file has to be included after it.
QTEST_GUILESS_MAIN(SignInTest)
#include "tst_signin.moc"
