/*
 * Checks the browsing screen's logic by calling its C++ methods directly, with no window and no
 * key events. A typical case decodes a small JSON list, pushes a ChannelListScreen on the shared
 * Navigator, waits until the screen has stopped loading its categories, and then reads the results
 * through the grid model and the screen's getters. The portal belongs to a profile that is rebuilt
 * for each case, and replaced entries in the Openers table write down what would have been opened.
 * Answers, credentials and stored progress therefore have to be in place before the screen is
 * pushed. The last cases need no screen and check the duration and percent arithmetic alone.
 */
#include "core/AppSettings.h"
#include "core/PrefsHelper.h"
#include "core/StoredCredentials.h"
#include "screens/browse/ChannelListScreen.h"
#include "screens/signin/PlaylistInputScreen.h"
#include "services/CatalogueDecoder.h"
#include "support/Await.h"
#include "support/LogCapture.h"
#include "support/TestProfile.h"
#include "ui/DurationText.h"
#include "ui/Navigator.h"
#include "ui/Openers.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <limits>

namespace {
// Row numbers and counts in the cases below depend on the order and content of this list. Category
// 10 is written once as text and once as a number, Aliens has no category, Radio One has an empty
// one, and 99 is missing from the category list. A row is the stream_id less one, so Alien is row
// 3 with id 4.
const QByteArray kMovies =
    "[{\"name\":\"Sky News HD\",\"stream_id\":1,\"stream_type\":\"movie\",\"category_id\":\"10\"},"
    "{\"name\":\"NewsMax\",\"stream_id\":2,\"stream_type\":\"movie\",\"category_id\":10},"
    "{\"name\":\"Été Indien\",\"stream_id\":3,\"stream_type\":\"movie\",\"category_id\":\"11\"},"
    "{\"name\":\"Alien\",\"stream_id\":4,\"stream_type\":\"movie\",\"category_id\":\"12\"},"
    "{\"name\":\"Aliens\",\"stream_id\":5,\"stream_type\":\"movie\"},"
    "{\"name\":\"Radio One\",\"stream_id\":6,\"stream_type\":\"radio_streams\",\"category_id\":\"\"},"
    "{\"name\":\"Odd\",\"stream_id\":7,\"stream_type\":\"movie\",\"category_id\":\"99\"}]";
// The first name carries a prefix between bars that the category labels drop, so it is listed as
// "News". Ids 11 and 12 share one name in order to test merging, and the last entry has no id at
// all.
const QByteArray kMovieCategories = "[{\"category_id\":\"10\",\"category_name\":\"\\u2503UK\\u2503 News\"},"
                                    "{\"category_id\":11,\"category_name\":\"Drama\"},"
                                    "{\"category_id\":\"12\",\"category_name\":\"Drama\"},"
                                    "{\"category_name\":\"Nameless\"}]";
} // namespace

// QtTest runs init() and cleanup() around each case and each data row, so no case may count on
// what an earlier one stored or opened.
class BrowseTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestProfile> m_profile;
    // What the replaced openers were asked to open, in order. A player entry reads name, start in
    // milliseconds or "none", then the flag as 0 or 1, for example "player:Alien:2700000:1".
    QStringList m_opened;

    // Returns while the categories are still loading, so callers wait for isLoading() to turn
    // false before they look at labels or counts. The catalogue is decoded anew on each call,
    // which keeps the names applied by one screen out of the next.
    ChannelListScreen* open(const QByteArray& list, CatalogueKind kind = CatalogueKind::Movie) {
        auto* screen = new ChannelListScreen(decodeCatalogue(kind, list), "Movies");
        Navigator::instance().push(screen);
        return screen;
    }
    // Reads the names through the grid model, so the result is what the current search and
    // category leave, in grid order.
    QStringList names(ChannelListScreen* screen) {
        QStringList result;
        for (int row = 0; row < screen->filteredCount(); ++row)
            result << screen->grid()->data(screen->grid()->index(row), ChannelGridModel::NameRole).toString();
        return result;
    }
    // Gives each category as "label=count", which lets one comparison check the order, the naming
    // and the merging together.
    QStringList categoryLabels(ChannelListScreen* screen) {
        QStringList result;
        for (const QVariant& entry : screen->categories())
            result << entry.toMap().value("label").toString() + "=" + entry.toMap().value("count").toString();
        return result;
    }

private slots:
    // Signing in comes before any screen is opened, because without credentials the category load
    // fails before it asks the portal. The openers are replaced so that a tap only adds a line to
    // m_opened.
    void init() {
        m_profile = std::make_unique<TestProfile>();
        m_profile->signIn();
        m_profile->portal().onAction("get_vod_categories", {200, kMovieCategories});
        m_opened.clear();
        // An absent start is kept apart from a start of 0: the first is written "none", the second
        // "0". Starting over passes 0, while a plain opening passes no start.
        Openers::table().player = [this](const Channel& item, std::optional<qint64> start, bool flag) {
            m_opened << QString("player:%1:%2:%3")
                            .arg(item.name)
                            .arg(start ? QString::number(*start) : "none")
                            .arg(flag);
        };
        Openers::table().seriesPage = [this](const Channel& item) { m_opened << "series:" + item.name; };
    }
    void cleanup() { m_profile.reset(); }

    void categoriesAreNamedAndMerged() {
        LogCapture console;
        auto* screen = open(kMovies);
        // Holds only because no event has been processed since the push; the load finishes later,
        // while QTRY_VERIFY runs the event loop.
        QVERIFY(screen->isLoading());
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(m_profile->portal().requests().first().query.queryItemValue("action"),
                 QString("get_vod_categories"));
        QCOMPARE(screen->filteredCount(), 7);
        // First appearance order; ids 11 and 12 share the name Drama; unknown ids stay; "" is left out.
        QCOMPARE(categoryLabels(screen), QStringList({"News=2", "Drama=2", "99=1"}));
        // A category without an id is kept under the text "null" and does not fail the whole list.
        QCOMPARE(screen->categoryNames().value("null"), QString("Nameless"));
        // Row 4 is Aliens, the item with no category_id.
        QCOMPARE(
            screen->grid()->data(screen->grid()->index(4), ChannelGridModel::CategoryTextRole).toString(),
            QString("No Group"));
        QVERIFY(!console.contains("Error loading categories"));
    }

    // Loading replaces the category ids inside the shared catalogue with names. The second visit
    // therefore starts from names where the first had ids, and must still arrive at the same
    // labels and counts.
    void secondVisitKeepsTheNames() {
        const CatalogueRef movies = decodeCatalogue(CatalogueKind::Movie, kMovies);
        for (int visit = 0; visit < 2; ++visit) {
            auto* screen = new ChannelListScreen(movies, "Movies");
            Navigator::instance().push(screen);
            QTRY_VERIFY(!screen->isLoading());
            QCOMPARE(categoryLabels(screen), QStringList({"News=2", "Drama=2", "99=1"}));
            Navigator::instance().pop();
        }
        // The catalogue keeps the full name with its bars; only the label is shortened.
        QCOMPARE(movies->categoryId(0), QString("\u2503UK\u2503 News"));
    }

    // Each row makes the category load fail in another way, through the item list, the status or
    // the body. The items have to stay visible in all of them.
    void failedCategoryLoadsStillShowTheItems_data() {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // The portal's answer is good here; the failure comes from the first item's stream type,
        // which gives no category list to ask for.
        QTest::newRow("unknown stream type")
            << QByteArray("[{\"name\":\"R\",\"stream_type\":\"radio\",\"category_id\":\"10\"}]") << 200
            << kMovieCategories << "Exception: Unknown stream type";
        QTest::newRow("status 500") << kMovies << 500 << QByteArray()
                                    << "Exception: Failed to load categories";
        QTest::newRow("name not text")
            << kMovies << 200 << QByteArray("[{\"category_id\":1,\"category_name\":5}]")
            << "FormatException: \"category_name\" is not text";
        QTest::newRow("not json") << kMovies << 200 << QByteArray("<html>") << "FormatException";
        // 1e400 is larger than the greatest double, about 1.8e308, so the text is refused as JSON
        // before any field is looked at.
        QTest::newRow("number beyond range")
            << kMovies << 200 << QByteArray("[{\"category_id\":1e400,\"category_name\":\"Huge\"}]")
            << "FormatException: The category list is not valid JSON";
        // The kind of categories to load is taken from the first item, and an empty list has none.
        QTest::newRow("empty list") << QByteArray("[]") << 200 << kMovieCategories << "Exception: No element";
    }
    void failedCategoryLoadsStillShowTheItems() {
        QFETCH(QByteArray, list);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        // Takes the place of the good answer that init() registered for the same action, so it
        // must come before the screen is opened.
        m_profile->portal().onAction("get_vod_categories", {status, body});
        LogCapture console;
        auto* screen = open(list);
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY2(console.contains("Error loading categories: " + error), qPrintable(console.joined()));
        // Decoding the list again gives the expected count: 7 for kMovies, 1 for the single radio
        // item and 0 for the empty list.
        QCOMPARE(screen->filteredCount(), int(decodeCatalogue(CatalogueKind::Movie, list)->size()));
    }

    // The category list and the stream lists turn a category id into text by the same rule, so an
    // item finds its category's name whichever way the portal writes the id.
    void categoryIdsMatchTheStreamLists_data() {
        QTest::addColumn<QByteArray>("itemId");
        QTest::addColumn<QByteArray>("categoryId");
        QTest::addColumn<QString>("expectedId"); // the item's category id before names are applied
        QTest::newRow("number and text") << QByteArray("5") << QByteArray("\"5\"") << "5";
        QTest::newRow("text and number") << QByteArray("\"5\"") << QByteArray("5") << "5";
        // The fraction stays in the text: 5.0 becomes "5.0" and not "5", so it would not match an
        // id written as 5.
        QTest::newRow("fraction of a whole number") << QByteArray("5.0") << QByteArray("5.0") << "5.0";
        // Both spellings are read as the same double and come out as "1000.0".
        QTest::newRow("exponent") << QByteArray("1E3") << QByteArray("1000.0") << "1000.0";
        // This is 2 to the 64th less 1. A double cannot hold it exactly, so a conversion by way of
        // double would change the digits.
        QTest::newRow("largest unsigned") << QByteArray("18446744073709551615")
                                          << QByteArray("18446744073709551615") << "18446744073709551615";
        QTest::newRow("large fraction") << QByteArray("1e300") << QByteArray("1E+300") << "1e+300";
        QTest::newRow("boolean") << QByteArray("true") << QByteArray("\"true\"") << "true";
    }
    void categoryIdsMatchTheStreamLists() {
        QFETCH(QByteArray, itemId);
        QFETCH(QByteArray, categoryId);
        QFETCH(QString, expectedId);
        const QByteArray list =
            "[{\"name\":\"A\",\"stream_id\":1,\"stream_type\":\"movie\",\"category_id\":" + itemId + "}]";
        // Checked on a separate decode, since the screen's own catalogue has its ids replaced by
        // names once the load is done.
        QCOMPARE(decodeCatalogue(CatalogueKind::Movie, list)->categoryId(0),
                 std::optional<QString>(expectedId));
        m_profile->portal().onAction("get_vod_categories", {200, "[{\"category_id\":" + categoryId +
                                                                     ",\"category_name\":\"Named\"}]"});
        LogCapture console;
        auto* screen = open(list);
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY2(!console.contains("Error loading categories"), qPrintable(console.joined()));
        // The whole table is compared: one entry under the expected id shows that the category's
        // spelling led to the same text as the item's.
        QCOMPARE(screen->categoryNames(), (QHash<QString, QString>{{expectedId, "Named"}}));
        QCOMPARE(categoryLabels(screen), QStringList({"Named=1"}));
    }

    // Undoes the sign-in from init(). The load then stops before any request is sent, and the
    // labels fall back to the bare ids, so the two items of category 10 show as "10=2".
    void missingCredentialsShowIds() {
        awaitTask(StoredCredentials::clear());
        LogCapture console;
        auto* screen = open(kMovies);
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(console.contains("Error loading categories: Exception: No saved credentials"));
        QCOMPARE(categoryLabels(screen).first(), QString("10=2"));
        QCOMPARE(m_profile->portal().requestCount(), 0);
    }

    // An empty category column means that none is selected. Expected names are in list order.
    void filtering_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("case") << "NEWS"
                              << "" << QStringList({"Sky News HD", "NewsMax"});
        // The space has to match too: "Sky News HD" has one before "News", while "NewsMax" begins
        // with the word and drops out.
        QTest::newRow("leading space is kept") << " news"
                                               << "" << QStringList({"Sky News HD"});
        QTest::newRow("accents fold") << "ÉTÉ"
                                      << "" << QStringList({"Été Indien"});
        // Choosing the merged name brings the items of both ids, 11 and 12.
        QTest::newRow("category") << ""
                                  << "Drama" << QStringList({"Été Indien", "Alien"});
        // Aliens matches the text as well but has no category, so the two conditions together
        // leave only Alien.
        QTest::newRow("search within category") << "alien"
                                                << "Drama" << QStringList({"Alien"});
        QTest::newRow("nothing") << "zzz"
                                 << "" << QStringList();
    }
    void filtering() {
        QFETCH(QString, query);
        QFETCH(QString, category);
        QFETCH(QStringList, expected);
        auto* screen = open(kMovies);
        QTRY_VERIFY(!screen->isLoading());
        if (!category.isEmpty())
            screen->selectCategory(category);
        screen->setSearchText(query);
        QCOMPARE(names(screen), expected);
        QCOMPARE(screen->totalCount(), 7); // the "All Categories" count stays the total
        // Lifting both filters has to bring back all seven rows, including those without a
        // category.
        screen->selectAllCategories();
        screen->clearSearch();
        QCOMPARE(screen->filteredCount(), 7);
    }

    // Going from "aliens" back to "alie" must raise the count from 1 to 2, so a longer search has
    // to start again from more than the last result. The 4 for "a" are NewsMax, Alien, Aliens and
    // Radio One.
    void typingNarrowsAndDeletingWidens() {
        auto* screen = open(kMovies);
        QTRY_VERIFY(!screen->isLoading());
        QStringList seen;
        for (const char* q : {"a", "al", "ali", "alie", "aliens", "alie", "a", ""})
            screen->setSearchText(QString::fromUtf8(q)), seen << QString::number(screen->filteredCount());
        QCOMPARE(seen, QStringList({"4", "2", "2", "2", "1", "2", "4", "7"}));
    }

    void tapsOpenByCatalogueKind() {
        // In a catalogue whose first item is a movie, every card is a movie, whatever its own type.
        auto* screen = open(kMovies);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->_getStreamTypeLabel(), QString("MOVIE"));
        screen->openItem(5); // Radio One, a movie card here
        // A movie opens only after its saved progress has been looked up, hence the wait. The
        // series below is checked straight after the call.
        QTRY_COMPARE(m_opened, QStringList({"player:Radio One:none:0"}));

        auto* series = new ChannelListScreen(
            decodeCatalogue(CatalogueKind::Series, "[{\"name\":\"Dark\",\"series_id\":9}]"), "Series");
        Navigator::instance().push(series);
        QTRY_VERIFY(!series->isLoading());
        QCOMPARE(series->_getStreamTypeLabel(), QString("SERIES"));
        series->openItem(0);
        QCOMPARE(m_opened.last(), QString("series:Dark"));

        // A live catalogue whose first item has an unknown stream type gets the neutral label and
        // icon. Both come from the items, so there is no need to wait for the categories.
        auto* other = new ChannelListScreen(
            decodeCatalogue(CatalogueKind::Live, "[{\"name\":\"Radio\",\"stream_type\":\"radio\"}]"),
            "Channels");
        Navigator::instance().push(other);
        QCOMPARE(other->_getStreamTypeLabel(), QString("MEDIA"));
        QCOMPARE(other->_getStreamTypeIcon(), QString("play_circle"));
    }

    // Fills every cache key along with the watch progress, then checks both sides: the caches are
    // gone, while the progress and the sign-in stored by init() remain.
    void refreshRemovesExactlyTheCaches() {
        auto& store = PrefsHelper::instance();
        for (const char* key :
             {"m3u_playlist", "cached_channels", "cached_movies", "cached_series", "cached_version_response"})
            awaitTask(store.setString(key, "x"));
        awaitTask(store.setInt("version_cache_timestamp", 1));
        awaitTask(store.setString("watch_progress", "{}"));
        auto* screen = open(kMovies);
        QTRY_VERIFY(!screen->isLoading());
        screen->refreshPlaylist();
        QTRY_VERIFY(qobject_cast<PlaylistInputScreen*>(Navigator::instance().top()));
        QCOMPARE(Navigator::instance().depth(), 1); // only the browsing screen was replaced
        for (const char* key : {"m3u_playlist", "cached_channels", "cached_movies", "cached_series",
                                "cached_version_response", "version_cache_timestamp"})
            QVERIFY2(!store.contains(key), key);
        for (const char* key : {"playlist_username", "playlist_password", "playlist_url", "watch_progress"})
            QVERIFY2(store.contains(key), key);
    }

    // Progress records written the way the store keeps them.
    static QByteArray record(const QString& id, qint64 positionMs, qint64 durationMs) {
        // Gives one member of the progress object without the outer braces, which the callers add.
        // The id fills both places marked %1, as the key and the contentId have to agree. Times
        // are in milliseconds.
        return QString(
                   "\"%1\":{\"contentId\":\"%1\",\"contentType\":\"movie\",\"position\":%2,\"duration\":%3,"
                   "\"lastWatched\":1700000000000,\"title\":\"t\",\"seasonNumber\":null,\"episodeNumber\":"
                   "null,"
                   "\"imageUrl\":null,\"extension\":\"mkv\"}")
            .arg(id)
            .arg(positionMs)
            .arg(durationMs)
            .toUtf8();
    }

    // Both limits are exclusive: 300000 of 6000000 is exactly 5 % and 5400000 is exactly 90 %, and
    // neither offers to resume. A duration of 0 gives no fraction to judge, so it counts as not
    // resumable.
    void resumableMoviesOfferToResume_data() {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<bool>("resumable");
        QTest::newRow("exactly 5 %") << qint64(300'000) << qint64(6'000'000) << false;
        QTest::newRow("5.1 %") << qint64(306'000) << qint64(6'000'000) << true;
        QTest::newRow("89.9 %") << qint64(5'394'000) << qint64(6'000'000) << true;
        QTest::newRow("exactly 90 %") << qint64(5'400'000) << qint64(6'000'000) << false;
        QTest::newRow("unknown duration") << qint64(300'000) << qint64(0) << false;
    }
    void resumableMoviesOfferToResume() {
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(bool, resumable);
        // The key is the kind and the stream id, so "movie_4" belongs to Alien. It is stored
        // before the screen exists, so that the first lookup finds it.
        awaitTask(PrefsHelper::instance().setString("watch_progress",
                                                    "{" + record("movie_4", position, duration) + "}"));
        auto* screen = open(kMovies);
        QTRY_VERIFY(!screen->isLoading());
        // The card of Alien (row 3) asks for its progress when it is shown.
        const QModelIndex alien = screen->grid()->index(3);
        // The first read only starts the lookup, and its value is ignored; the second read, after
        // the wait, gets the result.
        screen->grid()->data(alien, ChannelGridModel::ProgressRole);
        // A fixed wait, because the rows that are not resumable bring no change that could be
        // waited for.
        QTest::qWait(30);
        const double shown = screen->grid()->data(alien, ChannelGridModel::ProgressRole).toDouble();
        QCOMPARE(shown > 0, resumable);
        screen->openItem(3);
        // Waits for either outcome, so that a wrong one fails at the next comparison and not by a
        // timeout here.
        QTRY_VERIFY(screen->resumePromptOpen() || !m_opened.isEmpty());
        QCOMPARE(screen->resumePromptOpen(), resumable);
        if (!resumable)
            QCOMPARE(m_opened, QStringList({"player:Alien:none:0"}));
    }

    // 2700000 ms is 45 minutes of a two-hour film, a fraction of 0.375, which is shown as 38%. The
    // prompt is then opened three times, once for each way of leaving it.
    void resumePrompt() {
        awaitTask(PrefsHelper::instance().setString("watch_progress",
                                                    "{" + record("movie_4", 2'700'000, 7'200'000) + "}"));
        auto* screen = open(kMovies);
        QTRY_VERIFY(!screen->isLoading());
        screen->openItem(3);
        QTRY_VERIFY(screen->resumePromptOpen());
        const QVariantMap prompt = screen->resumePrompt();
        QCOMPARE(prompt.value("name").toString(), QString("Alien"));
        QCOMPARE(prompt.value("position").toString(), QString("45:00"));
        QCOMPARE(prompt.value("duration").toString(), QString("02:00:00"));
        QCOMPARE(prompt.value("completed").toString(), QString("38% completed"));

        screen->dismissResumePrompt(); // a tap outside opens nothing
        QVERIFY(m_opened.isEmpty());
        screen->openItem(3);
        QTRY_VERIFY(screen->resumePromptOpen());
        screen->resumeChosen();
        QVERIFY(!screen->resumePromptOpen());
        screen->openItem(3);
        QTRY_VERIFY(screen->resumePromptOpen());
        // Starting over passes an explicit 0 together with the flag, unlike a movie that has no
        // prompt, which passes no start and a false flag.
        screen->startOverChosen();
        QCOMPARE(m_opened, QStringList({"player:Alien:2700000:1", "player:Alien:0:1"}));
    }

    // The stored record stands at 37.5 %, which would offer to resume a movie. In a live catalogue
    // the grid still answers -1, meaning no progress, and a tap plays at once.
    void liveCatalogueNeverShowsProgress() {
        awaitTask(PrefsHelper::instance().setString("watch_progress",
                                                    "{" + record("live_1", 2'700'000, 7'200'000) + "}"));
        auto* screen =
            open("[{\"name\":\"News\",\"stream_id\":1,\"stream_type\":\"live\"}]", CatalogueKind::Live);
        QTRY_VERIFY(!screen->isLoading());
        screen->grid()->data(screen->grid()->index(0), ChannelGridModel::ProgressRole);
        QTest::qWait(30);
        QCOMPARE(screen->grid()->data(screen->grid()->index(0), ChannelGridModel::ProgressRole).toDouble(),
                 -1.0);
        screen->openItem(0);
        QCOMPARE(m_opened, QStringList({"player:News:none:0"}));
        QVERIFY(!screen->resumePromptOpen());
    }

    // The clock leaves out the hours below one hour and does not wrap them at 24, so 360000000 ms
    // reads "100:00:00". Parts of a unit are cut off and not rounded: 3599999 ms is still "59:59"
    // and "59m left".
    void durationTexts_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("remaining");
        QTest::newRow("5:07") << qint64(307'000) << "05:07"
                              << "5m left";
        QTest::newRow("45 minutes") << qint64(2'700'000) << "45:00"
                                    << "45m left";
        QTest::newRow("just under an hour") << qint64(3'599'999) << "59:59"
                                            << "59m left";
        QTest::newRow("1:02:03") << qint64(3'723'000) << "01:02:03"
                                 << "1h 2m left";
        QTest::newRow("two hours") << qint64(7'200'000) << "02:00:00"
                                   << "2h 0m left";
        QTest::newRow("100 hours") << qint64(360'000'000) << "100:00:00"
                                   << "100h 0m left";
    }
    void durationTexts() {
        QFETCH(qint64, ms);
        // QTEST compares with the named column of the current data row, so the expected texts are
        // not fetched above.
        QTEST(DurationText::clock(ms), "clock");
        QTEST(DurationText::timeRemaining(ms), "remaining");
    }

    void millisecondsFromSeconds_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("ms");
        // Results are held within 2 to the 53rd either way, the range in which a double can hold
        // every whole number.
        const qint64 longest = qint64(1) << 53;
        QTest::newRow("plain") << 1.5 << qint64(1500);
        QTest::newRow("negative") << -2.0 << qint64(-2000);
        // NaN and infinity give 0, whereas a finite value that is too large, such as 1e300, is
        // held at the limit.
        QTest::newRow("not a number") << std::nan("") << qint64(0);
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << qint64(0);
        QTest::newRow("huge") << 1e300 << longest;
        QTest::newRow("huge negative") << -1e300 << -longest;
        // 9.3e15 seconds are 9.3e18 ms, just above the qint64 maximum of about 9.22e18. The limit
        // has to be applied before the conversion to an integer, which is undefined for a double
        // out of range.
        QTest::newRow("just past qint64") << 9.3e15 << longest;
    }
    void millisecondsFromSeconds() {
        QFETCH(double, seconds);
        QTEST(DurationText::fromSeconds(seconds), "ms");
    }

    // 12.5 tells the rounding rules apart: halves away from zero give 13, halves to even would
    // give 12. 0.899 shows as 90 although it is still below the resume limit, so the shown percent
    // cannot be used to decide that.
    void percentRoundsHalvesAway() {
        QCOMPARE(DurationText::percent(0.375), 38);
        QCOMPARE(DurationText::percent(0.125), 13);
        QCOMPARE(DurationText::percent(0.899), 90);
        // The difference is 4500000 ms, or 75 minutes.
        QCOMPARE(DurationText::timeRemaining(7'200'000 - 2'700'000), QString("1h 15m left"));
    }
};

// Runs on a QCoreApplication, so no display is needed, but there is still an event loop for the
// waits above.
QTEST_GUILESS_MAIN(BrowseTest)
#include "tst_browse.moc"
