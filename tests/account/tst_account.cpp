/*
 * Drives the account page through the Navigator, the preference store and the shared HTTP client
 * against a fake portal, and checks loading, errors, shown details, expiry dates, sign-out and the
 * way back. Each test and each data row gets its own profile from init(), which cleanup() drops
 * again. A portal reply has to be set before the page opens, because a signed-in page sends its
 * request at once. The expected dates rest on the locale and time zone that main() sets before the
 * application object exists.
 */
#include "core/PrefsHelper.h"
#include "core/StoredCredentials.h"
#include "screens/account/AccountDetailsScreen.h"
#include "screens/home/CategorySelectionScreen.h"
#include "screens/signin/PlaylistInputScreen.h"
#include "services/HttpClient.h"
#include "support/Await.h"
#include "support/TestProfile.h"
#include "ui/AppControl.h"
#include "ui/Navigator.h"
#include "ui/Openers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <atomic>
#include <ctime>

namespace {

// The order matters: sign-out deletes the keys in this order, and logoutRemovesTheSignInOnly
// compares the removal log with the whole list.
const QStringList kSignInKeys = {"m3u_playlist", "playlist_url", "playlist_username", "playlist_password"};
const QStringList kKeptKeys = {"cached_channels",         "cached_movies",           "cached_series",
                               "cached_version_response", "version_cache_timestamp", "watch_progress"};

// A second connection to the profile's store that records, through a trigger, every key deleted from
// it by anyone, in the order the deletions happen.
class RemovalLog {
public:
    // The prefs table must exist already, or creating the trigger fails; the tests build the log
    // after fillStore(). Deletions made before that are not recorded.
    explicit RemovalLog(const QString& file) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kConnection);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec("CREATE TABLE removal_log (seq INTEGER PRIMARY KEY AUTOINCREMENT, key TEXT)"));
        // A trigger is stored in the database file and not in the connection, so it also fires for
        // deletions that the store makes through its own connection.
        QVERIFY(query.exec("CREATE TRIGGER log_removal AFTER DELETE ON prefs "
                           "BEGIN INSERT INTO removal_log (key) VALUES (old.key); END"));
    }
    ~RemovalLog() {
        // The handle is a temporary that is gone before the next line runs. removeDatabase()
        // complains of a connection still in use while a QSqlDatabase copy of it is alive.
        QSqlDatabase::database(kConnection).close();
        QSqlDatabase::removeDatabase(kConnection);
    }
    // Makes deleting `key` fail, as a full or failing disk would.
    void failRemovalOf(const QString& key) {
        QSqlQuery query(QSqlDatabase::database(kConnection));
        // The trigger runs before the delete and aborts it, so the row stays and log_removal
        // records nothing for it. The key is pasted into the SQL because SQLite allows no bound
        // parameters inside a trigger; it must therefore contain no single quote.
        QVERIFY(query.exec(QString("CREATE TRIGGER refuse_removal BEFORE DELETE ON prefs WHEN old.key = '%1' "
                                   "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END")
                               .arg(key)));
    }
    // The trigger fires once for each row really deleted, so deleting an absent key adds nothing
    // here, while a key that is stored again and deleted again appears twice.
    QStringList removed() const {
        QStringList keys;
        QSqlQuery query(QSqlDatabase::database(kConnection));
        query.exec("SELECT key FROM removal_log ORDER BY seq");
        while (query.next())
            keys << query.value(0).toString();
        return keys;
    }

private:
    // Qt keeps connection names for the whole process, so two logs must not be alive at the same
    // time.
    static constexpr const char* kConnection = "removal-log";
};

// Puts the key into its own value, so that a comparison also notices an entry that was overwritten
// or mixed up with another, not just one that was deleted.
QString kept(const QString& key) {
    return "{\"kept\":\"" + key + "\"}";
}

QJsonValue jsonValue(const QByteArray& json) {
    // The value as it appears inside an object, as "exp_date" does; "<missing>" is no value at all.
    if (json == "<missing>")
        return QJsonValue(QJsonValue::Undefined);
    // The text 12.5, for example, is parsed as {"v":12.5} and taken out again under "v", which
    // lets numbers, texts, booleans and null pass through the same parser as a portal answer.
    const QJsonDocument document = QJsonDocument::fromJson("{\"v\":" + json + "}");
    // Malformed text gives a null document. With asserts enabled a mistyped data row stops here
    // instead of passing for a missing value.
    Q_ASSERT(document.isObject());
    return document.object().value("v");
}

} // namespace

// QtTest runs the private slots in the order of their declaration and feeds each NAME_data() table
// to NAME(). The helpers above the slots are not called by it.
class AccountTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestProfile> m_profile;

    // Usable only between init() and cleanup(), since the portal is reached through the profile.
    FakePortal& portal() { return m_profile->portal(); }
    // May be called again while a page is open: the next refresh then gets the new reply, which is
    // how laterFailureKeepsUserInfo moves from success to failure and back.
    void answerAccount(int status, const QByteArray& body) {
        portal().onPath("/player_api.php", FakeReply{status, body});
    }
    // Null when the screen on top is not an account page. The page may still be loading on return,
    // so a test can look at that state or refresh before the answer comes.
    AccountDetailsScreen* openAccount() {
        Openers::openAccountPage();
        return qobject_cast<AccountDetailsScreen*>(Navigator::instance().top());
    }
    // Sets the reply, opens the page and runs the event loop until loading ends; null if that
    // takes more than 5 seconds. A failed load ends loading too, so callers check hasError()
    // themselves.
    AccountDetailsScreen* openLoaded(const QByteArray& body) {
        answerAccount(200, body);
        AccountDetailsScreen* page = openAccount();
        if (!page || !QTest::qWaitFor([page] { return !page->isLoading(); }, 5000))
            return nullptr;
        return page;
    }
    // Everything the sign-in leaves, and the caches and progress that sign-out must keep.
    void fillStore() {
        m_profile->signIn("viewer", "pw");
        PrefsStore& store = m_profile->store();
        // Written separately so that each of kSignInKeys exists: an absent key would leave no row
        // in the removal log, and the comparison with the full list would fail.
        awaitTask(store.setString("m3u_playlist", "#EXTM3U"));
        for (const QString& key : kKeptKeys)
            awaitTask(store.setString(key, kept(key)));
    }

private slots:
    void initTestCase() {
        // What the process runs in: a German desktop 14 hours east of UTC (see main()).
        QCOMPARE(QLocale::system().language(), QLocale::German);
        // Makes the default locale German as well. A date formatted with either the system or the
        // default locale would then read "März" instead of "March" and fail the tests.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // That is 50400 seconds. If this check fails, QtTest skips the remaining tests, whose
        // expected dates hold only in this zone.
        QCOMPARE(QDateTime::fromSecsSinceEpoch(0).offsetFromUtc(), 14 * 3600);
    }
    void init() {
        m_profile = std::make_unique<TestProfile>();
        // Several tests end on a sign-in screen, which checks the version at once; this gives it
        // an answer.
        portal().onPath("/seller/version.php", {200, "{\"version\":\"3.6\"}"});
    }
    // Destroys the old profile before the next one is built. Left to the assignment in init(), the
    // new profile would be constructed while the old one was still alive.
    void cleanup() { m_profile.reset(); }

    void homeAccountButtonOpensThePage() {
        m_profile->signIn();
        answerAccount(200, "{\"user_info\":{\"username\":\"viewer\"}}");
        auto* home = new CategorySelectionScreen(nullptr, nullptr, nullptr);
        Navigator::instance().push(home);
        home->openAccount();
        QCOMPARE(Navigator::instance().depth(), 2);
        auto* page = qobject_cast<AccountDetailsScreen*>(Navigator::instance().top());
        QVERIFY(page);
        // The test has not run the event loop since openAccount(), so the answer cannot have been
        // handled yet.
        QVERIFY(page->isLoading());
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->username(), QString("viewer"));
    }

    void failures_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("dropConnection");
        QTest::addColumn<QString>("expected"); // a trailing '*' matches any rest
        // The status and body of this row are never sent: without a sign-in the page makes no
        // request, which the last check of failures() confirms.
        QTest::newRow("no saved sign-in")
            << false << 200 << QByteArray("{}") << false << "No saved credentials found";
        // The body would load without error under status 200, so this row shows that the status is
        // judged before the body. The 500 row does the same for an empty body, which under 200 is
        // a format error.
        QTest::newRow("403") << true << 403 << QByteArray("{\"user_info\":{}}") << false
                             << "Failed to load account details (403)";
        QTest::newRow("500") << true << 500 << QByteArray() << false
                             << "Failed to load account details (500)";
        QTest::newRow("network error") << true << 200 << QByteArray() << true << "Error: NetworkError: *";
        QTest::newRow("not JSON") << true << 200 << QByteArray("<html>busy</html>") << false
                                  << "Error: FormatException: *";
        QTest::newRow("empty body") << true << 200 << QByteArray() << false << "Error: FormatException: *";
        // Valid JSON of the wrong shape gets a fixed message that is compared in full, while the
        // rows for unparsable text compare only the start.
        QTest::newRow("not an object")
            << true << 200 << QByteArray("[1,2]") << false
            << "Error: FormatException: The account information is not a JSON object";
        QTest::newRow("user_info text") << true << 200 << QByteArray("{\"user_info\":\"viewer\"}") << false
                                        << "Error: FormatException: \"user_info\" is not a JSON object";
        QTest::newRow("user_info list") << true << 200 << QByteArray("{\"user_info\":[]}") << false
                                        << "Error: FormatException: \"user_info\" is not a JSON object";
    }
    void failures() {
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, dropConnection);
        QFETCH(QString, expected);
        if (signedIn)
            m_profile->signIn("viewer", "s3cret&pw");
        FakeReply reply{status, body};
        reply.dropConnection = dropConnection;
        portal().onPath("/player_api.php", reply);

        AccountDetailsScreen* page = openAccount();
        QVERIFY(page);
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(page->hasError());
        const QString message = page->errorText();
        // chopped(1) takes off the asterisk: "Error: NetworkError: *" becomes "Error:
        // NetworkError: ", and the message must begin with that.
        if (expected.endsWith('*'))
            QVERIFY2(message.startsWith(expected.chopped(1)), qPrintable(message));
        else
            QCOMPARE(message, expected);
        // The password travels in the query string, so an error text that quoted the request URL
        // would reveal it. Only "s3cret" is searched for, because the URL holds the rest as
        // "%26pw".
        QVERIFY2(!message.contains("s3cret"), qPrintable(message));
        QVERIFY(!page->userInfo());
        // (Qt sends a GET once more when the connection drops before an answer.)
        QCOMPARE(portal().requestCount() > 0, signedIn);
    }

    void request() {
        m_profile->signIn("viewer", "s3cret&pw");
        AccountDetailsScreen* page = openLoaded("{\"user_info\":{}}");
        QVERIFY(page && !page->hasError());
        const QList<FakeRequest> requests = portal().requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QByteArray("GET"));
        // The "&" in the password must go out as %26. Sent bare, it would end the password at
        // "s3cret" and begin another parameter named "pw".
        QCOMPARE(requests[0].target, QByteArray("/player_api.php?username=viewer&password=s3cret%26pw"));
    }

    void details_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("expiry");
        // The space after the year is part of the text the page returns, and QCOMPARE is exact, so
        // the expectation needs it too.
        QTest::newRow("as the portal sends it")
            << QByteArray("{\"user_info\":{\"username\":\"viewer\",\"status\":\"Active\",\"exp_date\":"
                          "\"1772625600\"}}")
            << "viewer"
            << "Active"
            << "05-March-2026 ";
        // A user_info that is absent, null or empty counts as a successful load with nothing to
        // show. A text or a list in its place is an error, as failures_data() has it.
        QTest::newRow("no user_info") << QByteArray("{\"server_info\":{}}") << "N/A"
                                      << "N/A"
                                      << "Unknown";
        QTest::newRow("user_info null") << QByteArray("{\"user_info\":null}") << "N/A"
                                        << "N/A"
                                        << "Unknown";
        QTest::newRow("empty user_info") << QByteArray("{\"user_info\":{}}") << "N/A"
                                         << "N/A"
                                         << "Unknown";
        QTest::newRow("null values")
            << QByteArray("{\"user_info\":{\"username\":null,\"status\":null,\"exp_date\":null}}") << "N/A"
            << "N/A"
            << "Unknown";
        // 9007199254740993 is 2^53 + 1, which a double cannot hold: it would come out as
        // 9007199254740992. The row fails if the number passes through a double on its way to the
        // text.
        QTest::newRow("values that are not text")
            << QByteArray(
                   "{\"user_info\":{\"username\":9007199254740993,\"status\":true,\"exp_date\":1772625600}}")
            << "9007199254740993"
            << "true"
            << "05-March-2026 ";
        // Lists and objects given as name or status are shown as compact JSON, without spaces; as
        // an expiry date they count as unknown.
        QTest::newRow("nested values")
            << QByteArray(
                   "{\"user_info\":{\"username\":[\"a\",1],\"status\":{\"code\":2.5},\"exp_date\":{}}}")
            << "[\"a\",1]"
            << "{\"code\":2.5}"
            << "Unknown";
        // An empty text is shown as it is, whereas a missing or null value becomes "N/A". For the
        // date, both end as "Unknown".
        QTest::newRow("empty texts")
            << QByteArray("{\"user_info\":{\"username\":\"\",\"status\":\"\",\"exp_date\":\"\"}}") << ""
            << ""
            << "Unknown";
    }
    void details() {
        QFETCH(QByteArray, body);
        QFETCH(QString, username);
        QFETCH(QString, status);
        QFETCH(QString, expiry);
        m_profile->signIn();
        AccountDetailsScreen* page = openLoaded(body);
        QVERIFY(page);
        QVERIFY(!page->hasError());
        QCOMPARE(page->username(), username);
        QCOMPARE(page->status(), status);
        QCOMPARE(page->expirationDate(), expiry);
    }

    void laterFailureKeepsUserInfo() {
        m_profile->signIn();
        AccountDetailsScreen* page =
            openLoaded("{\"user_info\":{\"username\":\"viewer\",\"status\":\"Active\"}}");
        QVERIFY(page);
        QCOMPARE(page->username(), QString("viewer"));

        answerAccount(503, "busy");
        QSignalSpy changes(page, &AccountDetailsScreen::detailsChanged);
        page->refresh();
        QVERIFY(page->isLoading());
        QVERIFY(!page->hasError());
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->errorText(), QString("Failed to load account details (503)"));
        // The error and the earlier details exist side by side. A page that cleared its details
        // when a refresh began would fail here.
        QVERIFY(page->userInfo());
        QCOMPARE(page->userInfo()->value("username").toString(), QString("viewer"));
        QCOMPARE(page->username(), QString("viewer"));

        // A failure of another kind keeps it too, and the next success replaces it.
        answerAccount(200, "{\"user_info\":5}");
        page->refresh();
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(page->errorText().startsWith("Error: FormatException: "));
        QCOMPARE(page->username(), QString("viewer"));
        answerAccount(200, "{\"user_info\":{\"username\":\"second\"}}");
        page->refresh();
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(!page->hasError());
        QCOMPARE(page->username(), QString("second"));
        // The new answer replaces the old one as a whole. It has no status, so "Active" from the
        // first load must not remain.
        QCOMPARE(page->status(), QString("N/A"));
    }

    void latestRefreshWins() {
        m_profile->signIn();
        // The handler's copy of the pointer keeps the counter alive for as long as the portal
        // holds the handler. Being atomic, it may be counted up on another thread.
        auto answered = std::make_shared<std::atomic<int>>(0);
        portal().setHandler([answered](const FakeRequest&) {
            // The first answer is slow and would be stale by the time it arrives.
            if ((*answered)++ == 0) {
                FakeReply slow{200, "{\"user_info\":{\"username\":\"stale\"}}"};
                slow.delay = std::chrono::milliseconds(300);
                return slow;
            }
            return FakeReply{200, "{\"user_info\":{\"username\":\"fresh\"}}"};
        });
        QSignalSpy finished(&HttpClient::shared().network(), &QNetworkAccessManager::finished);
        AccountDetailsScreen* page = openAccount();
        // The first request must have reached the portal before the second is sent; otherwise the
        // second could arrive first and be given the slow answer.
        QTRY_COMPARE(portal().requestCount(), 1);
        page->refresh();
        // Waits for both replies, the slow one included. A check made after the quick reply would
        // pass even if the late one overwrote the page 300 ms afterwards.
        QTRY_COMPARE(finished.count(), 2); // the page awaits the shared client's replies
        // Lets whatever still waits on the last reply resume, so that a stale answer wrongly
        // accepted would be visible in the checks below.
        QCoreApplication::processEvents();
        QVERIFY(!page->isLoading());
        QCOMPARE(page->username(), QString("fresh"));
    }

    void answerAfterThePageClosedChangesNothing() {
        m_profile->signIn();
        FakeReply slow{200, "{\"user_info\":{\"username\":\"viewer\"}}"};
        slow.delay = std::chrono::milliseconds(200);
        portal().onPath("/player_api.php", slow);
        QSignalSpy finished(&HttpClient::shared().network(), &QNetworkAccessManager::finished);
        QPointer<AccountDetailsScreen> page = openAccount();
        // The page may be closed only once its request is under way, or there would be no late
        // answer to test.
        QTRY_COMPARE(portal().requestCount(), 1);
        Navigator::instance().pop();
        // Carries out the deferred deletion now, while the answer delayed by 200 ms is still
        // outstanding. The QPointer turns null when the page is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!page);
        // The reply ends with no page left, and processEvents() then lets the code waiting on it
        // resume. Code that went on to use the page at that point would touch a deleted object.
        QTRY_COMPARE(finished.count(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(Navigator::instance().depth(), 0);
    }

    void expirationDate_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected");
        // 1772625600 is 4 March 2026, 12:00 UTC: already 5 March 14 hours east of UTC.
        QTest::newRow("integer") << QByteArray("1772625600") << "05-March-2026 ";
        QTest::newRow("same value as text") << QByteArray("\"1772625600\"") << "05-March-2026 ";
        QTest::newRow("text with a sign") << QByteArray("\"+1772625600\"") << "05-March-2026 ";
        // 31 December 2026, 20:00 UTC is New Year's Day there.
        QTest::newRow("new year, local time") << QByteArray("1798747200") << "01-January-2027 ";
        // Zero is a date like any other, 14:00 local time on 1 January 1970, and must not be taken
        // for a missing value.
        QTest::newRow("zero") << QByteArray("0") << "01-January-1970 ";
        // Exactly one day before the epoch: 00:00 UTC on 31 December, which is 14:00 on the same
        // day in the test's zone.
        QTest::newRow("before 1970") << QByteArray("\"-86400\"") << "31-December-1969 ";
        QTest::newRow("missing") << QByteArray("<missing>") << "Unknown";
        QTest::newRow("null") << QByteArray("null") << "Unknown";
        QTest::newRow("word") << QByteArray("\"abc\"") << "Unknown";
        QTest::newRow("empty text") << QByteArray("\"\"") << "Unknown";
        // Only whole decimal numbers count. A fraction is refused as text and as a number instead
        // of being cut to 12, and "0x10" below is not read as 16.
        QTest::newRow("fraction as text") << QByteArray("\"12.5\"") << "Unknown";
        QTest::newRow("fraction") << QByteArray("12.5") << "Unknown";
        QTest::newRow("hexadecimal text") << QByteArray("\"0x10\"") << "Unknown";
        QTest::newRow("boolean") << QByteArray("true") << "Unknown";
        QTest::newRow("list") << QByteArray("[1772625600]") << "Unknown";
        // The largest signed 64-bit value is 9223372036854775807. Anything above it must end as
        // "Unknown" and not wrap round or be clamped to some date.
        QTest::newRow("beyond 64 bits") << QByteArray("99999999999999999999") << "Unknown";
        QTest::newRow("beyond 64 bits as text") << QByteArray("\"99999999999999999999\"") << "Unknown";
        // Fits in 64 bits as seconds, but no longer once multiplied by 1000 for milliseconds, so
        // the range has to be settled before such a step.
        QTest::newRow("largest 64-bit integer") << QByteArray("9223372036854775807") << "Unknown";
        // The limit is 8640000000000 seconds, which is 100000000 days of 86400 seconds, on either
        // side of the epoch. This row and the next lie one second beyond it; lastDateIsShown()
        // takes the limit itself.
        QTest::newRow("past the last date") << QByteArray("8640000000001") << "Unknown";
        QTest::newRow("before the first date") << QByteArray("\"-8640000000001\"") << "Unknown";
    }
    void expirationDate() {
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        QCOMPARE(AccountDetailsScreen::_formatExpirationDate(jsonValue(value)), expected);
    }

    void lastDateIsShown() {
        const QString text = AccountDetailsScreen::_formatExpirationDate(jsonValue("8640000000000"));
        // At the limit the year has six digits. Only the year and the closing space are checked
        // here, not the day or the month.
        QVERIFY2(text.endsWith("-275760 "), qPrintable(text));
    }

    void cancelKeepsTheSignIn() {
        fillStore();
        RemovalLog log(m_profile->path("prefs.sqlite"));
        AccountDetailsScreen* page = openLoaded("{\"user_info\":{\"username\":\"viewer\"}}");
        QVERIFY(page);
        QSignalSpy detailChanges(page, &AccountDetailsScreen::detailsChanged);
        // This only opens the question; nothing may be removed until answerLogout(true).
        page->logoutPressed();
        QVERIFY(page->logoutConfirmOpen());
        page->answerLogout(false);
        QVERIFY(!page->logoutConfirmOpen());
        QCOMPARE(detailChanges.count(), 0); // the dialog never rebuilt the card
        // Gives a sign-out started by mistake the chance to run, so that the checks below would
        // see its removals.
        QCoreApplication::processEvents();
        QCOMPARE(Navigator::instance().top(), page);
        QCOMPARE(log.removed(), QStringList());
        for (const QString& key : kSignInKeys)
            QVERIFY2(m_profile->store().contains(key), qPrintable(key));
        QVERIFY(awaitTask(StoredCredentials::isComplete()));
    }

    void logoutRemovesTheSignInOnly() {
        fillStore();
        RemovalLog log(m_profile->path("prefs.sqlite"));
        auto* home = new CategorySelectionScreen(nullptr, nullptr, nullptr);
        Navigator::instance().push(home);
        answerAccount(200, "{\"user_info\":{\"username\":\"viewer\"}}");
        home->openAccount();
        auto* page = qobject_cast<AccountDetailsScreen*>(Navigator::instance().top());
        QVERIFY(page);
        QTRY_VERIFY(!page->isLoading());

        page->logoutPressed();
        page->answerLogout(true);
        // Sign-out goes on after answerLogout() returns. The sign-in screen on top shows that it
        // has finished, so the log and the store are read only after this wait.
        QTRY_VERIFY(qobject_cast<PlaylistInputScreen*>(Navigator::instance().top()));
        // Comparing the whole list shows that every sign-in key was deleted, in order and once,
        // and that no other key was.
        QCOMPARE(log.removed(), kSignInKeys);
        for (const QString& key : kSignInKeys)
            QVERIFY2(!m_profile->store().contains(key), qPrintable(key));
        // The new sign-in screen checks the version at once and may already have cached a fresh answer
        // (the kept one is not valid); the log above shows the version cache was never removed.
        for (const QString& key : kKeptKeys)
            if (!key.contains("version"))
                QCOMPARE(m_profile->store().getString(key).value_or("<missing>"), kept(key));
        // The account page was replaced; the home screen beneath it stays.
        QCOMPARE(Navigator::instance().depth(), 2);

        // The new sign-in screen finds no saved sign-in and shows the empty form.
        auto* signIn = qobject_cast<PlaylistInputScreen*>(Navigator::instance().top());
        QTRY_VERIFY(signIn->entranceStarted());
        QVERIFY(!signIn->autoSignInPending());
        QVERIFY(!signIn->isLoading());
        QCOMPARE(signIn->username(), QString());
        QCOMPARE(signIn->password(), QString());
    }

    void failedLogoutStaysOnThePage() {
        fillStore();
        RemovalLog log(m_profile->path("prefs.sqlite"));
        // This is the third key in the order of removal, so the sign-out fails with two keys gone
        // and two left, which tells stopping apart from skipping.
        log.failRemovalOf("playlist_username");
        AccountDetailsScreen* page = openLoaded("{\"user_info\":{\"username\":\"viewer\"}}");
        QVERIFY(page);
        QSignalSpy toasts(&Toaster::instance(), &Toaster::messageShown);
        page->logoutPressed();
        page->answerLogout(true);
        // The message marks the end of the failed attempt; before it, the log could still be
        // incomplete.
        QTRY_COMPARE(toasts.count(), 1);
        QVERIFY2(toasts[0][0].toString().startsWith("Logout failed: StoreError: "),
                 qPrintable(toasts[0][0].toString()));
        QCOMPARE(Navigator::instance().top(), page);
        // Sign-out stops at the first key it cannot delete: the two removed before it stay
        // removed, and the password after it is not tried.
        QCOMPARE(log.removed(), QStringList({"m3u_playlist", "playlist_url"}));
        QVERIFY(m_profile->store().contains("playlist_username"));
        QVERIFY(m_profile->store().contains("playlist_password"));
    }

    void backArrowRemovesNothing() {
        fillStore();
        RemovalLog log(m_profile->path("prefs.sqlite"));
        // The sign-in screen that follows signs in again by itself, so empty lists stand ready in
        // case it goes on to load them.
        portal().onAction("get_live_streams", {200, "[]"});
        portal().onAction("get_vod_streams", {200, "[]"});
        portal().onAction("get_series", {200, "[]"});
        AccountDetailsScreen* page = openLoaded("{\"user_info\":{\"username\":\"viewer\"}}");
        QVERIFY(page);
        page->goBack();
        auto* signIn = qobject_cast<PlaylistInputScreen*>(Navigator::instance().top());
        QVERIFY(signIn);
        // The sign-in screen takes the place of the account page, which was the only screen, so
        // the depth stays at 1.
        QCOMPARE(Navigator::instance().depth(), 1);
        QCOMPARE(log.removed(), QStringList());
        for (const QString& key : kSignInKeys + kKeptKeys)
            QVERIFY2(m_profile->store().contains(key), qPrintable(key));
        // The new sign-in screen signs in again from the saved sign-in (and may leave for the home
        // screen at once, so what it fills in is recorded as it happens).
        QStringList filledIn;
        // Connected before the event loop runs again, so that what the screen fills in later is
        // caught even if it is replaced soon after.
        connect(signIn, &PlaylistInputScreen::passwordChanged, this,
                [&filledIn, signIn] { filledIn << signIn->username() + ":" + signIn->password(); });
        QTRY_VERIFY(filledIn.contains("viewer:pw"));
    }

    // Home, the account page, back: the sign-in that follows lands on one home screen, however often.
    void backAndSignInAgainLeaveOneHome() {
        m_profile->signIn();
        answerAccount(200, "{\"user_info\":{\"username\":\"viewer\"}}");
        for (const char* key : {"cached_channels", "cached_movies", "cached_series"})
            awaitTask(m_profile->store().setUtf8(key, "[]"));
        Navigator::instance().push(new CategorySelectionScreen(nullptr, nullptr, nullptr));
        // A home screen left behind would already show as depth 2 after the first round. Further
        // rounds also catch one that stays only now and then, depending on when the sign-in
        // finishes.
        for (int round = 0; round < 20; ++round) {
            qobject_cast<CategorySelectionScreen*>(Navigator::instance().top())->openAccount();
            auto* page = qobject_cast<AccountDetailsScreen*>(Navigator::instance().top());
            QVERIFY(page);
            page->goBack();
            // Waits until the sign-in has handed over to a home screen; only then does the depth
            // tell whether a second one lies beneath.
            QTRY_VERIFY(qobject_cast<CategorySelectionScreen*>(Navigator::instance().top()));
            QCOMPARE(Navigator::instance().depth(), 1);
        }
    }
};

int main(int argc, char* argv[]) {
    // A German desktop 14 hours east of UTC: expiry dates must still read in English, in local time.
    qputenv("LC_ALL", "de_DE.UTF-8");
    qputenv("LANG", "de_DE.UTF-8");
    // POSIX counts the offset westwards, so "-14" means 14 hours east of UTC; the letters are only
    // a label. Without a daylight-saving rule the offset is the same all year.
    qputenv("TZ", "VNT-14");
    // Makes the C library take up the new TZ at once. initTestCase() later checks that the zone
    // and the locale have both taken effect.
    tzset();
    // The screens are driven as plain objects without a window, so no GUI application is needed.
    QCoreApplication app(argc, argv);
    AccountTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_account.moc"
