/*
 * Tests the home screen without a window, against a fake portal: which movies it features, the
 * descriptions it fetches for them, and where its navigation leads. Each test decodes a small
 * catalogue from JSON text, pushes a CategorySelectionScreen on the Navigator and waits until
 * loading ends before it looks at the results. The player opener is replaced by one that writes
 * down its arguments, so nothing is played. One test starts this same program again as a child
 * process, with an argument that main handles before any test object exists.
 */
#include "core/AppSettings.h"
#include "core/PrefsHelper.h"
#include "core/StoredCredentials.h"
#include "screens/browse/ChannelListScreen.h"
#include "screens/home/CategorySelectionScreen.h"
#include "services/CatalogueDecoder.h"
#include "support/Await.h"
#include "support/LogCapture.h"
#include "support/TestProfile.h"
#include "ui/Navigator.h"
#include "ui/Openers.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Builds one catalogue element as JSON text. A null `added` leaves the field out altogether, which
// differs from an empty or unreadable value: movie(2, nullptr) ends after "stream_type".
QByteArray movie(int id, const char* added) {
    QByteArray element = "{\"name\":\"Movie " + QByteArray::number(id) +
                         "\",\"stream_id\":" + QByteArray::number(id) + ",\"stream_type\":\"movie\"";
    if (added)
        element += ",\"added\":\"" + QByteArray(added) + "\"";
    return element + "}";
}
QByteArray list(const QList<QByteArray>& elements) {
    return "[" + elements.join(",") + "]";
}
} // namespace

class HomeTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestProfile> m_profile;
    // One line for each player call, as "player:name:start:flag", with "none" when no start
    // position was given.
    QStringList m_opened;

    // Gives the screen its catalogues already decoded, so the requests seen afterwards are not for
    // the lists themselves. Series stay empty in these tests.
    CategorySelectionScreen* openHome(const QByteArray& movies, const QByteArray& live = "[]") {
        auto* home = new CategorySelectionScreen(decodeCatalogue(CatalogueKind::Live, live),
                                                 decodeCatalogue(CatalogueKind::Movie, movies),
                                                 decodeCatalogue(CatalogueKind::Series, "[]"));
        Navigator::instance().push(home);
        return home;
    }
    QStringList featuredNames(CategorySelectionScreen* home) {
        QStringList names;
        for (const Channel& c : home->featuredMovies())
            names << c.name;
        return names;
    }
    // Picks the description requests out of everything the portal received and keeps their order
    // of arrival, so a test can compare order as well as content.
    QStringList requestedIds() {
        QStringList ids;
        for (const FakeRequest& r : m_profile->portal().requests())
            if (r.query.queryItemValue("action") == "get_vod_info")
                ids << r.query.queryItemValue("vod_id");
        return ids;
    }

private slots:
    // Runs before every data row too, so each row begins with a new profile, a signed-in user and
    // an empty m_opened.
    void init() {
        m_profile = std::make_unique<TestProfile>();
        m_profile->signIn();
        m_profile->portal().onAction("get_vod_categories", {200, "[]"});
        m_opened.clear();
        Openers::table().player = [this](const Channel& item, std::optional<qint64> start, bool flag) {
            m_opened << QString("player:%1:%2:%3")
                            .arg(item.name)
                            .arg(start ? QString::number(*start) : "none")
                            .arg(flag);
        };
    }
    // Frees the profile before the next init builds another. The assignment in init alone would
    // construct the new one while the old one was still alive.
    void cleanup() { m_profile.reset(); }

    void featuredChoice_data() {
        QTest::addColumn<QByteArray>("movies");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("newest first, missing last")
            << list({movie(1, "100"), movie(2, nullptr), movie(3, "200")})
            << QStringList({"Movie 3", "Movie 1", "Movie 2"});
        // "abc" is read as 0 and so comes after 5.
        QTest::newRow("text counts as zero")
            << list({movie(1, "abc"), movie(2, "5")}) << QStringList({"Movie 2", "Movie 1"});
        // Expected order by value: 40, 30, 20, then "1e3", then -5. The exponent form is not read
        // as 1000 but lands between 20 and -5, where a zero belongs. Ordinary and non-breaking
        // spaces around a number are ignored.
        QTest::newRow("spaces and signs as a number reads them")
            << list({movie(1, " 30 "), movie(2, "+40"), movie(3, "-5"), movie(4, "\u00a020\u00a0"),
                     movie(5, "1e3")})
            << QStringList({"Movie 2", "Movie 1", "Movie 4", "Movie 5", "Movie 3"});
        // The values 7, 6, 5, 4 and 3 stay, which are movies 2, 4, 6, 7 and 3; movies 5 and 1,
        // with 2 and 1, fall off the end.
        QTest::newRow("seven give five")
            << list({movie(1, "1"), movie(2, "7"), movie(3, "3"), movie(4, "6"), movie(5, "2"), movie(6, "5"),
                     movie(7, "4")})
            << QStringList({"Movie 2", "Movie 4", "Movie 6", "Movie 7", "Movie 3"});
    }
    void featuredChoice() {
        QFETCH(QByteArray, movies);
        QFETCH(QStringList, expected);
        m_profile->portal().onAction("get_vod_info", {200, "{\"info\":{\"plot\":\"A plot\"}}"});
        LogCapture console;
        auto* home = openHome(movies);
        // Loading must already be on when the screen has just been pushed, before the event loop
        // has run; otherwise the wait below could succeed too early.
        QVERIFY(home->isLoading());
        QTRY_VERIFY(!home->isLoading());
        QCOMPARE(featuredNames(home), expected);
        QVERIFY(console.contains("Latest Movies: [" + expected.join(", ") + "]"));
        // One description request per featured movie, in order.
        QStringList ids;
        for (const Channel& c : home->featuredMovies())
            ids << QString::number(c.streamId);
        // Equal lists mean no request too many, none missing, and the same order as the featured
        // movies.
        QCOMPARE(requestedIds(), ids);
    }

    void emptyMovieListNeedsNoRequest() {
        auto* home = openHome("[]");
        QVERIFY(!home->isLoading());
        QVERIFY(home->featuredMovies().isEmpty());
        // Lets the event loop run for a moment, so that a request sent late would still be
        // counted.
        QTest::qWait(50);
        QCOMPARE(m_profile->portal().requestCount(), 0);
        QCOMPARE(home->movieCount(), 0);
    }

    void descriptions() {
        m_profile->portal().setHandler([](const FakeRequest& r) {
            const QString id = r.query.queryItemValue("vod_id");
            if (id == "1")
                return FakeReply{200, "{\"info\":{\"plot\":\"Plot one\"}}"};
            // A null plot is treated as missing, and the description under "movie_data" takes its
            // place.
            if (id == "2")
                return FakeReply{
                    200, "{\"info\":{\"plot\":null},\"movie_data\":{\"description\":\"From movie data\"}}"};
            // An empty list in place of the "info" object is no error; it leads to the standard
            // text checked for movie 3.
            if (id == "3")
                return FakeReply{200, "{\"info\":[]}"};
            if (id == "4")
                return FakeReply{200, "{\"info\":{\"plot\":\"\"}}"};
            if (id == "5")
                return FakeReply{500, "{}"};
            // Reached by movie 6: a plot that is a number is an error, unlike a null or missing
            // one.
            return FakeReply{200, "{\"info\":{\"plot\":7}}"};
        });
        LogCapture console;
        auto* home =
            openHome(list({movie(1, "9"), movie(2, "8"), movie(3, "7"), movie(4, "6"), movie(5, "5")}));
        QTRY_VERIFY(!home->isLoading());
        const auto& d = home->movieDescriptions();
        QCOMPARE(d.value(1), QString("Plot one"));
        QCOMPARE(d.value(2), QString("From movie data"));
        QCOMPARE(d.value(3), QString("No description available"));
        // An empty plot is kept as it is and not replaced by the standard text. The contains check
        // is needed because value() also returns an empty string for an absent id.
        QVERIFY(d.contains(4) && d.value(4).isEmpty());
        // A failed request leaves no entry at all, so a failure can be told from a movie without a
        // description.
        QVERIFY(!d.contains(5));

        // Movie 6 gets a screen of its own because only five movies are featured, and the first
        // screen already has five.
        auto* other = openHome(list({movie(6, "1")}));
        QTRY_VERIFY(!other->isLoading());
        QVERIFY(console.contains(
            "Error fetching description for movie 6: FormatException: \"info\".\"plot\" is not text"));
        QVERIFY(!other->movieDescriptions().contains(6));
    }

    void unreachablePortalStillEndsLoading() {
        // Changes a copy of the current settings and installs it before the screen opens, so the
        // requests go to a local port where no server is expected to answer.
        AppSettings settings = AppSettings::current();
        settings.portalBaseUrl = "http://127.0.0.1:1/";
        AppSettings::install(settings);
        LogCapture console;
        auto* home = openHome(list({movie(1, "2"), movie(2, "1")}));
        QTRY_VERIFY(!home->isLoading());
        // One message for each of the two movies: the first failure does not stop the second
        // request, and loading still ends.
        QCOMPARE(console.count("Error fetching description for movie "), 2);
    }

    void navigation() {
        auto* home =
            openHome(list({movie(1, "1")}), "[{\"name\":\"News\",\"stream_id\":1,\"stream_type\":\"live\"}]");
        QTRY_VERIFY(!home->isLoading());
        home->navTapped(0);
        QCOMPARE(Navigator::instance().depth(), 1); // "Home" only moves the highlight
        home->navTapped(2);
        QCOMPARE(home->selectedNavIndex(), 2);
        auto* movies = qobject_cast<ChannelListScreen*>(Navigator::instance().top());
        QVERIFY(movies);
        QCOMPARE(movies->title(), QString("Movies"));
        Navigator::instance().pop();
        QCOMPARE(home->selectedNavIndex(), 2); // still highlighted after coming back
        home->openCatalogue(0);
        auto* channels = qobject_cast<ChannelListScreen*>(Navigator::instance().top());
        QVERIFY(channels);
        QCOMPARE(channels->title(), QString("Channels"));
        QCOMPARE(home->selectedNavIndex(), 2); // a quick access card does not move the highlight
        Navigator::instance().pop();
        home->playFeatured(0);
        // No start position was passed, hence "none", and the false flag is written as 0.
        QCOMPARE(m_opened, QStringList({"player:Movie 1:none:0"}));
    }

    // The app ends while the newest movies are still being looked for: it ends cleanly, the scan is
    // waited for and nothing is resumed into a freed event loop (the sanitizer build checks it).
    void quitDuringTheFeaturedScan() {
        // Ending the application needs a process of its own, since this one must go on to run and
        // report the tests.
        QProcess app;
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(QCoreApplication::applicationFilePath(), {"--quit-during-scan"});
        QVERIFY(app.waitForFinished(120000));
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
    }
};

namespace {
// `--quit-during-scan`: opens home on a large catalogue and ends the app at once, for the test above.
int quitDuringScan(int argc, char* argv[]) {
    // Declared before the profile and therefore destroyed after it, when the function returns.
    QCoreApplication app(argc, argv);
    TestProfile profile;
    profile.signIn();
    QByteArray movies = "[";
    // Enough movies to keep the scan busy while the app ends. The remainder makes the `added`
    // values run from 0 to 9972 and start over, so id 9974 gets "1" again and the list has many
    // ties. The temporary behind constData() lives until the end of the statement, long enough for
    // movie to copy the text.
    for (int id = 1; id <= 400000; ++id)
        movies += (id > 1 ? "," : "") + movie(id, QByteArray::number(id % 9973).constData());
    movies += "]";
    auto* home = new CategorySelectionScreen(decodeCatalogue(CatalogueKind::Live, "[]"),
                                             decodeCatalogue(CatalogueKind::Movie, movies),
                                             decodeCatalogue(CatalogueKind::Series, "[]"));
    movies.clear();
    Navigator::instance().push(home);
    Navigator::instance().pop(); // as closing the window does
    // Returns without calling app.exec(), so the destructors run right after the pop.
    return 0;
}
} // namespace

int main(int argc, char* argv[]) {
    // Has to come before the QCoreApplication below, because quitDuringScan creates its own and a
    // process may have only one at a time.
    if (argc == 2 && qstrcmp(argv[1], "--quit-during-scan") == 0)
        return quitDuringScan(argc, argv);
    QCoreApplication app(argc, argv);
    HomeTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_home.moc"
