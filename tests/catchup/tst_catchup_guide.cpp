/*
 * Runs the catch-up guide screen from the portal's reply to what its date and programme models
 * show. init gives each test a new signed-in profile, a clock set to 20:30 on 1 May 2024 and
 * recorders in the global opener table; cleanup puts the globals back. Most tests then register a
 * table reply, push a screen, wait for its load to end and read the result through the screen.
 * Playing a programme or watching live ends in a recorder's list, so the tests can inspect the
 * channel and address handed over without a player.
 */
#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/StoredCredentials.h"
#include "screens/catchup/CatchupTVScreen.h"
#include "support/Await.h"
#include "support/TestProfile.h"
#include "ui/AppControl.h"
#include "ui/Navigator.h"
#include "ui/Openers.h"

#include <QtTest>

using namespace std::chrono_literals;

namespace {

// The channel each guide is opened for. Its values return in the expected addresses: 42 as
// stream_id=42 and stream=42, and ts as the ending of 42.ts for a programme that is on air.
Channel channel() {
    Channel c;
    c.name = QStringLiteral("News 24");
    c.streamId = 42;
    c.streamIcon = QStringLiteral("http://127.0.0.1:1/logo.png");
    c.categoryId = QStringLiteral("7");
    c.streamType = QStringLiteral("live");
    c.containerExtension = QStringLiteral("ts");
    return c;
}

// Builds one listing as the portal sends it, with the title already in Base64: "TmV3cw==" is shown
// as "News". The texts go into the JSON unescaped, so they must not contain quotes or backslashes.
// The two flags are written as bare integers because the screen refuses them as text, as the
// "now_playing as text" row shows.
QByteArray entry(const QString& title, const QString& start, const QString& end, int nowPlaying = 0,
                 int hasArchive = 0) {
    // The three texts fill %1 to %3 in one call, which leaves %4 and then %5 as the lowest markers
    // for the two single arg calls. Swapping those two calls would swap the flags.
    return QStringLiteral(
               R"({"id":"9","epg_id":"3","title":"%1","lang":"en","start":"%2","end":"%3",)"
               R"("description":"","channel_id":"news.de","start_timestamp":"1","stop_timestamp":"2",)"
               R"("now_playing":%4,"has_archive":%5})")
        .arg(title, start, end)
        .arg(nowPlaying)
        .arg(hasArchive)
        .toUtf8();
}

// Wraps the entries unchanged, so a test can pass malformed ones such as [] or {"title":5}. No
// entries give {"epg_listings":[]}, a valid empty table.
QByteArray table(const QList<QByteArray>& entries) {
    return "{\"epg_listings\":[" + entries.join(',') + "]}";
}

// The result of the parse is dereferenced without a check, so the text must be a date that
// parseIso can read. Without a zone in the text, the time counts as local.
qint64 localMs(const QString& text) {
    return DateFormat::parseIso(text)->toMSecsSinceEpoch();
}

// One call of the catch-up player opener. The channel is held by value, so it can be checked
// whatever becomes of the screen that passed it.
struct Opened {
    Channel item;
    QString url;
    bool autoPlay = false;
};

} // namespace

// The catch-up guide against a fake portal and the real preferences store. Runs west of UTC under a
// German locale (see CMakeLists), so local time and English names are tested.
class CatchupGuideTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestProfile> m_profile;
    // Clock::install gets a plain pointer to this object, so it has to live as long as it is
    // installed. cleanup uninstalls it, and the object stays until the next init replaces it.
    std::unique_ptr<ManualClock> m_clock;
    // The opener table as it was before init put its recorders in, which cleanup writes back.
    Openers::Table m_savedOpeners;
    QList<Opened> m_catchupOpened;
    // Runs in step with m_playerFlags: the same index in both lists belongs to the same call. The
    // optional is the start passed to the player, and it is empty for live viewing.
    QList<std::pair<Channel, std::optional<qint64>>> m_playerOpened;
    QList<bool> m_playerFlags;

    // A guide on the stack that has loaded its table.
    QPointer<CatchupTVScreen> openGuide(const QByteArray& body, int status = 200) {
        // Only the status and the body are chosen here; a test that needs a delayed reply builds
        // the whole FakeReply itself.
        return openGuideWith({status, body});
    }
    // Registers the reply before the push, so that it is in place when the screen asks for its
    // table. The wait ends on success and on failure alike, which lets the failure tests use the
    // same path. The QPointer turns null if the screen is destroyed.
    QPointer<CatchupTVScreen> openGuideWith(const FakeReply& reply) {
        m_profile->portal().onAction("get_simple_data_table", reply);
        auto* screen = new CatchupTVScreen(channel());
        Navigator::instance().push(screen);
        // The caller checks the outcome; a load that never ends shows there as a screen still loading.
        (void)QTest::qWaitFor([&] { return !screen->isLoading(); }, 10000);
        return screen;
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void init() {
        m_profile = std::make_unique<TestProfile>();
        // The ampersand has to appear as p%26w in each address. Left as it is, it would end the
        // password parameter early and turn the rest into a parameter of its own.
        m_profile->signIn(QStringLiteral("viewer"), QStringLiteral("p&w"));
        // The time that "today" and "upcoming" are measured against: a start at 20:31 is still to
        // come and one at 18:30 is past. No test here moves the clock.
        m_clock = std::make_unique<ManualClock>(localMs("2024-05-01 20:30:00"));
        Clock::install(m_clock.get());
        m_savedOpeners = Openers::table();
        m_catchupOpened.clear();
        m_playerOpened.clear();
        m_playerFlags.clear();
        // The recorders capture this test object and sit in a table shared by the whole process,
        // so they must not stay there after the test. The original table has to be copied before
        // this assignment.
        Openers::table().catchupPlayer = [this](const Channel& item, const QString& url, bool autoPlay) {
            m_catchupOpened.append({item, url, autoPlay});
        };
        Openers::table().player = [this](const Channel& item, std::optional<qint64> start, bool flag) {
            m_playerOpened.append({item, start});
            m_playerFlags.append(flag);
        };
    }
    // The profile is destroyed while the manual clock is still installed, so whatever its teardown
    // does still runs on the test's time.
    void cleanup() {
        Openers::table() = m_savedOpeners;
        m_profile.reset();
        Clock::install(nullptr);
    }

    // The plain good case: one request, one day, one programme. It follows a single listing from
    // the exact request text to the card, where 20:00 to 21:00 becomes "60 min".
    void requestAndLoad() {
        auto screen =
            openGuide(table({entry("TmV3cw==", "2024-05-01 20:00:00", "2024-05-01 21:00:00", 1, 0)}));
        QCOMPARE(m_profile->portal().requests().size(), 1);
        // The whole target is compared, so the order of the parameters and their encoding count as
        // well as their values.
        QCOMPARE(
            m_profile->portal().requests()[0].target,
            QByteArray(
                "/player_api.php?username=viewer&password=p%26w&action=get_simple_data_table&stream_id=42"));
        QVERIFY(!screen->hasError());
        QCOMPARE(screen->daysAvailable(), 1);
        QCOMPARE(screen->programmes()->count(), 1);
        const QModelIndex first = screen->programmes()->index(0);
        QCOMPARE(first.data(CatchupProgrammeModel::TitleRole).toString(), QString("News"));
        QCOMPARE(first.data(CatchupProgrammeModel::StartTimeRole).toString(), QString("20:00"));
        QCOMPARE(first.data(CatchupProgrammeModel::EndTimeRole).toString(), QString("21:00"));
        QCOMPARE(first.data(CatchupProgrammeModel::MinutesTextRole).toString(), QString("60 min"));
        // No date has been chosen yet, so this is the heading of the date the screen selects by
        // itself after loading.
        QCOMPARE(screen->selectedDateHeading(), QString("Wednesday, May 01, 2024"));
    }

    // Does not use openGuide, which returns only when the load has ended. The reply is held back
    // for 400 ms so that the state in between can be checked; the two listings lie on different
    // days, so the count then goes from 0 to 2.
    void headerCountsNoDaysWhileLoading() {
        m_profile->portal().onAction("get_simple_data_table",
                                     {200,
                                      table({entry("QQ==", "2024-05-01 20:00:00", "2024-05-01 21:00:00"),
                                             entry("QQ==", "2024-04-30 20:00:00", "2024-04-30 21:00:00")}),
                                      "application/json", 400ms});
        auto* screen = new CatchupTVScreen(channel());
        Navigator::instance().push(screen);
        QVERIFY(screen->isLoading());
        QCOMPARE(screen->daysAvailable(), 0);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->daysAvailable(), 2);
    }

    // Each message is only the beginning of the expected text, since failures compares with
    // startsWith.
    void failures_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // A listing without any fault. The rows for missing credentials and for status 404 send it
        // too, so the table itself cannot be the reason they fail.
        const QByteArray good = entry("QQ==", "2024-05-01 20:00:00", "2024-05-01 21:00:00");
        QTest::newRow("no credentials")
            << false << 200 << table({good}) << "Exception: Credentials not found";
        QTest::newRow("status 404") << true << 404 << table({good}) << "Exception: Failed to load EPG data";
        // A missing list and a null one both count as no data. An empty list is different and
        // loads without an error, as emptyListIsNoFailure checks.
        QTest::newRow("no listings") << true << 200 << QByteArray("{}") << "Exception: No EPG data available";
        QTest::newRow("null listings")
            << true << 200 << QByteArray(R"({"epg_listings":null})") << "Exception: No EPG data available";
        QTest::newRow("not JSON") << true << 200 << QByteArray("<html>")
                                  << "FormatException: The programme table is not valid JSON";
        QTest::newRow("listings an object") << true << 200 << QByteArray(R"({"epg_listings":{}})")
                                            << "FormatException: \"epg_listings\" is not a list";
        // Listings are numbered from 0: the good one is listing 0, so the message names listing 1.
        // One bad listing fails the whole table, and the good one before it is not kept.
        QTest::newRow("now_playing as text")
            << true << 200 << table({good, R"({"title":"QQ==","now_playing":"1"})"})
            << "FormatException: Listing 1: \"now_playing\" is not an integer";
        // The check is on how the number is written, not on its value: 1.0 equals 1 and is still
        // refused.
        QTest::newRow("has_archive as 1.0")
            << true << 200 << table({R"({"has_archive":1.0})"})
            << "FormatException: Listing 0: \"has_archive\" is not an integer";
        // Text fields differ in what they take: a title must be text, while readsTextForms shows
        // that id and epg_id may also be numbers.
        QTest::newRow("title a number") << true << 200 << table({R"({"title":5})"})
                                        << "FormatException: Listing 0: \"title\" is not text";
        QTest::newRow("element not an object")
            << true << 200 << table({"[]"}) << "FormatException: Listing 0: a listing is not a JSON object";
    }
    // Runs each row twice over: first the failure, then a retry on the same screen with the cause
    // removed, which must clear the error and show the one day.
    void failures() {
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // init has already signed in, so the row without credentials has to remove them, and the
        // removal must be finished before the guide opens.
        if (!signedIn)
            awaitTask(StoredCredentials::clear());
        auto screen = openGuide(body, status);
        QVERIFY(screen->hasError());
        QVERIFY2(screen->errorMessage().value_or(QString()).startsWith(message),
                 qPrintable(screen->errorMessage().value_or("(none)")));
        QCOMPARE(screen->daysAvailable(), 0);

        // Retry runs the load again, now against a good table.
        m_profile->portal().onAction(
            "get_simple_data_table",
            {200, table({entry("QQ==", "2024-05-01 20:00:00", "2024-05-01 21:00:00")})});
        if (!signedIn)
            m_profile->signIn();
        // The retry must set the loading state before it returns. If it did so later, the wait
        // below could end at once on the state left by the failed load.
        screen->retry();
        QVERIFY(screen->isLoading());
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(!screen->hasError());
        QCOMPARE(screen->daysAvailable(), 1);
    }

    // A connection that fails has its own prefix, unlike the "Exception: " of a bad status. Only
    // the prefix is compared, because the rest of the text is not fixed here.
    void networkFailureGivesItsOwnText() {
        // Nothing listens on port 1 of this computer: the connection is refused.
        AppSettings settings = AppSettings::current();
        settings.portalBaseUrl = QStringLiteral("http://127.0.0.1:1/");
        AppSettings::install(settings);
        // The reply registered here is not used, as the settings now send the request to port 1
        // instead of the fake portal.
        auto screen = openGuide({});
        QVERIFY(screen->hasError());
        QVERIFY2(screen->errorMessage()->startsWith("NetworkError: "), qPrintable(*screen->errorMessage()));
    }

    // The screen is never pushed and has no error, so this reads the fallback that
    // errorMessageText gives when there is no message.
    void unknownErrorText() {
        CatchupTVScreen screen(channel());
        QCOMPARE(screen.errorMessageText(), QString("Unknown error occurred"));
    }

    // A portal that lists nothing has still answered correctly: no error, no days, and both models
    // empty.
    void emptyListIsNoFailure() {
        auto screen = openGuide(table({}));
        QVERIFY(!screen->hasError());
        QCOMPARE(screen->daysAvailable(), 0);
        QCOMPARE(screen->dates()->rowCount(), 0);
        QCOMPARE(screen->programmes()->count(), 0);
    }

    // Numbers in text fields keep the form they were written in: 12 becomes "12" and 5.0 stays
    // "5.0", not "5". A null gives an empty text or 0, and fields that are left out, such as start
    // and end here, do not make the load fail.
    void readsTextForms() {
        auto screen =
            openGuide(R"({"epg_listings":[{"id":12,"epg_id":5.0,"start_timestamp":1714586400,)"
                      R"("stop_timestamp":null,"title":null,"now_playing":null,"has_archive":1}]})");
        QVERIFY(!screen->hasError());
        // value(0) gives a default listing when the list is empty, where an index would be out of
        // range, so a failed load shows up as failed comparisons.
        const DetailedEpgListing listing = screen->epgListings().value(0);
        QCOMPARE(listing.id, QString("12"));
        QCOMPARE(listing.epgId, QString("5.0"));
        QCOMPARE(listing.startTimestamp, QString("1714586400"));
        QCOMPARE(listing.stopTimestamp, QString());
        QCOMPARE(listing.title, QString());
        QCOMPARE(listing.nowPlaying, int64_t(0));
        QCOMPARE(listing.hasArchive, int64_t(1));
    }

    // Groups appear in the order in which their dates first occur in the reply, and listings keep
    // the reply's order inside a group. The sidebar model sorts the dates on its own, so its row 0
    // is 30 April although that is the second group.
    void groupsInResponseOrder() {
        auto screen =
            openGuide(table({entry("Rmlyc3Q=", "2024-05-01 06:00:00", "2024-05-01 07:00:00", 0, 1),
                             entry("QQ==", "2024-04-30 22:00:00", "2024-04-30 23:00:00", 0, 1),
                             // Earlier on the same day, but listed later: stays second.
                             entry("U2Vjb25k", "2024-05-01 05:00:00", "2024-05-01 06:00:00", 0, 0)}));
        QCOMPARE(screen->groupedKeys(), QStringList({"2024-05-01", "2024-04-30"}));
        const QList<DetailedEpgListing> mayFirst = screen->groupedEpg("2024-05-01");
        QCOMPARE(mayFirst.size(), 2);
        QCOMPARE(mayFirst[0].decodedTitle(), QString("First"));
        QCOMPARE(mayFirst[1].decodedTitle(), QString("Second"));

        // The sidebar lists the oldest first, in English whatever the locale.
        CatchupDateModel* dates = screen->dates();
        QCOMPARE(dates->rowCount(), 2);
        // Fetches the index and the data anew on each call, so the checks after selectDate see the
        // changed selection.
        const auto value = [&](int row, int role) { return dates->index(row).data(role); };
        QCOMPARE(value(0, CatchupDateModel::KeyRole).toString(), QString("2024-04-30"));
        QCOMPARE(value(0, CatchupDateModel::DayNameRole).toString(), QString("TUE"));
        QCOMPARE(value(0, CatchupDateModel::DateTextRole).toString(), QString("Apr 30"));
        QCOMPARE(value(0, CatchupDateModel::IsTodayRole).toBool(), false);
        QCOMPARE(value(0, CatchupDateModel::IsSelectedRole).toBool(), false);
        QCOMPARE(value(1, CatchupDateModel::DayNameRole).toString(), QString("WED"));
        QCOMPARE(value(1, CatchupDateModel::IsTodayRole).toBool(), true);
        // Of the two dates, the one selected after loading is today by the test clock, not the
        // oldest and first row.
        QCOMPARE(value(1, CatchupDateModel::IsSelectedRole).toBool(), true);
        // Both listings of 1 May are counted as programmes, but only "First" has the archive flag,
        // so one is available.
        QCOMPARE(value(1, CatchupDateModel::ProgramCountRole).toInt(), 2);
        QCOMPARE(value(1, CatchupDateModel::AvailableCountRole).toInt(), 1);

        // Choosing the other date shows its programmes.
        screen->selectDate("2024-04-30");
        QCOMPARE(screen->selectedDateHeading(), QString("Tuesday, April 30, 2024"));
        QCOMPARE(screen->programmes()->count(), 1);
        QCOMPARE(value(0, CatchupDateModel::IsSelectedRole).toBool(), true);
        QCOMPARE(value(1, CatchupDateModel::IsSelectedRole).toBool(), false);
    }

    // A start that cannot be read takes the clock's time, 20:30 on 1 May, which puts the listing
    // under today. The length is then shown as 0 minutes.
    void unparsableStartGoesUnderToday() {
        auto screen = openGuide(table({entry("QQ==", "soon", "later")}));
        QCOMPARE(screen->groupedKeys(), QStringList({"2024-05-01"}));
        QCOMPARE(screen->programmes()->index(0).data(CatchupProgrammeModel::StartTimeRole).toString(),
                 QString("20:30"));
        QCOMPARE(screen->programmes()->index(0).data(CatchupProgrammeModel::MinutesTextRole).toString(),
                 QString("0 min"));
    }

    // The rows fix an order of precedence. A now_playing of 1 wins over the archive flag, the
    // archive flag wins over the time, and only without either does the start decide between
    // upcoming and unavailable. A flag counts as set only when it is exactly 1.
    void statuses_data() {
        QTest::addColumn<int>("nowPlaying");
        QTest::addColumn<int>("hasArchive");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("playable");
        QTest::newRow("on air without archive") << 1 << 0 << "2024-05-01 20:00:00"
                                                << "onAir" << true;
        QTest::newRow("on air and archived") << 1 << 1 << "2024-05-01 20:00:00"
                                             << "onAir" << true;
        QTest::newRow("archived in the future") << 0 << 1 << "2024-05-01 22:00:00"
                                                << "archived" << true;
        QTest::newRow("archived") << 0 << 1 << "2024-05-01 18:00:00"
                                  << "archived" << true;
        QTest::newRow("starts in a minute") << 0 << 0 << "2024-05-01 20:31:00"
                                            << "upcoming" << false;
        QTest::newRow("ended an hour ago") << 0 << 0 << "2024-05-01 18:30:00"
                                           << "unavailable" << false;
        QTest::newRow("flag 2 is not set") << 2 << 2 << "2024-05-01 18:30:00"
                                           << "unavailable" << false;
    }
    void statuses() {
        QFETCH(int, nowPlaying);
        QFETCH(int, hasArchive);
        QFETCH(QString, start);
        // The end is 19:30 in each row, even where the start is later, and the expected status
        // does not change with that.
        auto screen = openGuide(table({entry("QQ==", start, "2024-05-01 19:30:00", nowPlaying, hasArchive)}));
        const QModelIndex card = screen->programmes()->index(0);
        // QTEST compares with the named column of the current data row, so these two columns need
        // no QFETCH.
        QTEST(card.data(CatchupProgrammeModel::StatusRole).toString(), "status");
        QTEST(card.data(CatchupProgrammeModel::PlayableRole).toBool(), "playable");
        // Only a playable card plays; the others do not even read the credentials.
        screen->playProgramme(0);
        // Playing finishes asynchronously, so the playable case polls until the recorder has its
        // entry.
        if (card.data(CatchupProgrammeModel::PlayableRole).toBool())
            QTRY_COMPARE(m_catchupOpened.size(), 1);
        else
            QCOMPARE(m_catchupOpened.size(), 0);
    }

    // urlTail is what follows the portal's base address. The duration is in whole minutes, rounded
    // down: 20:00:00 to 20:59:59 gives 59. The span from 1970 to 9999 is over four billion
    // minutes, so it is held at 2147483647, the largest 32-bit signed value.
    void playCatchup_data() {
        QTest::addColumn<int>("nowPlaying");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("urlTail");
        QTest::addColumn<QString>("name");
        QTest::newRow("archived 59:59") << 0 << "2024-05-01 20:00:00"
                                        << "2024-05-01 20:59:59"
                                        << "streaming/timeshift.php?username=viewer&password=p%26w&stream=42"
                                           "&start=2024-05-01:20:00:00&duration=59"
                                        << "News - May 01, 20:00";
        // 23:30:00 to 00:45:30 is 75 and a half minutes, so the duration is 75. The address and
        // the name both take the day of the start.
        QTest::newRow("crosses midnight")
            << 0 << "2024-04-30 23:30:00"
            << "2024-05-01 00:45:30"
            << "streaming/timeshift.php?username=viewer&password=p%26w&stream=42"
               "&start=2024-04-30:23:30:00&duration=75"
            << "News - Apr 30, 23:30";
        // 18:00 UTC is 14:00 in the test's zone: the timeshift start is local time.
        QTest::newRow("UTC start") << 0 << "2024-05-01T18:00:00Z"
                                   << "2024-05-01T19:00:00Z"
                                   << "streaming/timeshift.php?username=viewer&password=p%26w&stream=42"
                                      "&start=2024-05-01:14:00:00&duration=60"
                                   << "News - May 01, 14:00";
        // Durations past the range of a count of minutes, or below nothing, are clamped, never wrapped.
        QTest::newRow("dates far apart") << 0 << "1970-01-01 00:00:00"
                                         << "9999-12-31 23:59:59"
                                         << "streaming/timeshift.php?username=viewer&password=p%26w&stream=42"
                                            "&start=1970-01-01:00:00:00&duration=2147483647"
                                         << "News - Jan 01, 00:00";
        // The difference is minus 60 minutes, which becomes a duration of 0, and the programme is
        // still opened.
        QTest::newRow("ends before it starts")
            << 0 << "2024-05-01 20:00:00"
            << "2024-05-01 19:00:00"
            << "streaming/timeshift.php?username=viewer&password=p%26w&stream=42"
               "&start=2024-05-01:20:00:00&duration=0"
            << "News - May 01, 20:00";
        // playCatchup sets the archive flag for each row, so this one has both flags. Being on air
        // decides: the address is the live stream, without start or duration, while the name still
        // carries the start time.
        QTest::newRow("on air") << 1 << "2024-05-01 20:00:00"
                                << "2024-05-01 20:59:59"
                                << "live/viewer/p%26w/42.ts"
                                << "News - May 01, 20:00";
    }
    void playCatchup() {
        QFETCH(int, nowPlaying);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, urlTail);
        auto screen = openGuide(table({entry("TmV3cw==", start, end, nowPlaying, 1)}));
        // Calls the coroutine behind the card directly and waits for its end, so the recorder can
        // be read at once without polling.
        awaitTask(screen->_playCatchup(screen->epgListings().value(0)));
        QCOMPARE(m_catchupOpened.size(), 1);
        const Opened& opened = m_catchupOpened[0];
        QCOMPARE(opened.url, m_profile->portal().baseUrl() + urlTail);
        QVERIFY(opened.autoPlay);
        QTEST(opened.item.name, "name");
        QCOMPARE(opened.item.streamId, qint64(42));
        QCOMPARE(opened.item.containerExtension, std::optional<QString>("ts"));
        // The channel handed over is a changed copy of the guide's: the type goes from "live" to
        // "catchup" and the name gains the start, while id, icon, category and container stay as
        // they were.
        QCOMPARE(opened.item.streamType, std::optional<QString>("catchup"));
        QCOMPARE(opened.item.streamIcon, channel().streamIcon);
        QCOMPARE(opened.item.categoryId, std::optional<QString>("7"));
        QVERIFY(!opened.item.added);
    }

    // The guide must load before the credentials are removed, or the load itself would fail. A
    // failure to play is then reported as a passing message only: the guide gets no error state
    // and keeps its programme.
    void playWithoutCredentials() {
        auto screen =
            openGuide(table({entry("TmV3cw==", "2024-05-01 18:00:00", "2024-05-01 19:00:00", 0, 1)}));
        awaitTask(StoredCredentials::clear());
        // The spy has to be connected before the call, since it does not see signals sent earlier.
        QSignalSpy shown(&Toaster::instance(), &Toaster::messageShown);
        awaitTask(screen->_playCatchup(screen->epgListings().value(0)));
        QCOMPARE(m_catchupOpened.size(), 0);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0][0].toString(), QString("Credentials not found"));
        // Compared as colours, so that the letter case of the colour text does not matter.
        QCOMPARE(QColor(shown[0][1].toString()), QColor("#EF4444"));
        QVERIFY(!screen->hasError());
        QCOMPARE(screen->programmes()->count(), 1);
    }

    // Watching live needs no listings, so an empty table is enough. The channel goes over with its
    // "live" type and without a start time.
    void watchLiveOpensThePlayer() {
        auto screen = openGuide(table({}));
        screen->watchLive();
        QCOMPARE(m_playerOpened.size(), 1);
        QCOMPARE(m_playerOpened[0].first.streamId, qint64(42));
        QCOMPARE(m_playerOpened[0].first.streamType, std::optional<QString>("live"));
        QVERIFY(!m_playerOpened[0].second);
        QCOMPARE(m_playerFlags[0], true);
    }

    // The screen lives on the stack and is not pushed, so the test starts the load itself and the
    // object outlasts its own closing. The 300 ms delay leaves time to retire it between the
    // request and the reply.
    void resultAfterCloseChangesNothing() {
        m_profile->portal().onAction("get_simple_data_table",
                                     {200,
                                      table({entry("QQ==", "2024-05-01 20:00:00", "2024-05-01 21:00:00")}),
                                      "application/json", 300ms});
        CatchupTVScreen screen(channel());
        QSignalSpy changes(&screen, &CatchupTVScreen::loadStateChanged);
        auto load = screen._fetchDetailedEpg();
        // Waits until the portal has the request; retiring earlier would test a load that had not
        // yet reached the network.
        QTRY_COMPARE(m_profile->portal().requestCount(), 1);
        screen.retire(); // closed while the request is under way
        awaitTask(std::move(load));
        QCOMPARE(changes.size(), 1); // only the start of the load
        // Still loading, because a retired screen takes over nothing from the reply, not even the
        // end of the load.
        QVERIFY(screen.isLoading());
        QVERIFY(screen.epgListings().isEmpty());
        QCOMPARE(screen.programmes()->count(), 0);
    }
};

// Starts a QCoreApplication, so the tests need no display. The moc file is included below because
// the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(CatchupGuideTest)
#include "tst_catchup_guide.moc"
