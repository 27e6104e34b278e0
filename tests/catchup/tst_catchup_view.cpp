/*
 * Feeds made-up programme listings to the catch-up guide and checks its cards, dates, keyboard
 * use, loading, error and empty states. Each test gets its own preferences directory, saved
 * sign-in and portal, while a manual clock fixes the time that the listings are built around. The
 * opener table is replaced by functions that write to a list, so a test can tell what a key or tap
 * would have opened without starting a player. These settings are shared by the whole process, so
 * init puts them in place before the window opens, and cleanup undoes the openers and the clock.
 */
#include "app/Startup.h"
#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/PrefsHelper.h"
#include "core/StoredCredentials.h"
#include "screens/catchup/CatchupTVScreen.h"
#include "support/AppWindow.h"
#include "support/Await.h"
#include "support/DrawnContent.h"
#include "support/FakePortal.h"
#include "support/SavedSignIn.h"
#include "ui/Navigator.h"
#include "ui/Openers.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VantoraPlugin)

using namespace std::chrono_literals;

namespace {

// Writes the time without a zone, for example "2024-05-01 15:00:00", so the reader has to assume
// the zone in which the value was made.
QString at(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Builds one listing as the portal would send it. Title and description travel as Base64 of their
// UTF-8 bytes, so "News" becomes "TmV3cw=="; the two flags are sent as numbers. Every entry has
// the same id, so nothing in these tests can tell programmes apart by it.
QByteArray entry(const QString& title, const QDateTime& start, const QDateTime& end, int nowPlaying,
                 int hasArchive, const QString& description = {}) {
    QJsonObject object{{"id", "1"},
                       {"title", QString::fromLatin1(title.toUtf8().toBase64())},
                       {"start", at(start)},
                       {"end", at(end)},
                       {"description", QString::fromLatin1(description.toUtf8().toBase64())},
                       {"now_playing", nowPlaying},
                       {"has_archive", hasArchive}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// The catch-up guide in the real application window under Xvfb. Pictures are saved beside the test
// binary (catchup-*.png).
class CatchupViewTest : public QObject, AppWindow {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakePortal> m_portal;
    // The opener table as it was before the test, put back in cleanup so that the recording
    // functions, which hold this object, do not stay behind.
    Openers::Table m_savedOpeners;
    // One line for each opener call, in order: "player" and the name, or "catchup" with the name
    // and the address.
    QStringList m_opened;
    // The guide's time: an afternoon, so every programme of "today" falls on the same date.
    ManualClock m_clock{QDateTime(QDate(2024, 5, 1), QTime(15, 0)).toMSecsSinceEpoch()};

    QImage snapshot(const QString& name) {
        QTest::qWait(700); // the content fades in over 600 ms
        return savePicture("catchup-" + name);
    }

    // Registers the reply before the screen is created, so even its first request finds it. A
    // delay keeps the loading state visible, and a status other than 200 leads to the error view.
    CatchupTVScreen* openGuide(const QByteArray& body, std::chrono::milliseconds delay = 0ms,
                               int status = 200) {
        m_portal->onAction("get_simple_data_table", {status, body, "application/json", delay});
        Channel channel;
        channel.name = "News 24";
        channel.streamId = 42;
        channel.streamType = "live";
        channel.containerExtension = "ts";
        channel.streamIcon = m_portal->baseUrl() + "missing-logo.png"; // fails: the live-TV icon stands in
        auto* screen = new CatchupTVScreen(channel);
        Navigator::instance().push(screen);
        return screen;
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        // Set before the preferences and the window are started, so paths derived from these
        // variables fall inside the temporary directory and not in the user's own.
        qputenv("XDG_DATA_HOME", m_dir->filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir->filePath("config").toUtf8());
        // Both stores keep state across the process; clearing them first lets init open the new
        // file instead of going on with the previous test's.
        PrefsHelper::resetForTests();
        StoredCredentials::resetForTests();
        awaitTask(PrefsHelper::init(m_dir->filePath("prefs.sqlite")));
        // Saved after the preferences are open and before the window is built, so the application
        // starts with a sign-in already present.
        awaitTask(saveSignIn("viewer", "pw"));
        m_portal = std::make_unique<FakePortal>();
        AppSettings settings = AppSettings::builtIn();
        // The portal must exist by now, because its address goes into the installed settings.
        settings.portalBaseUrl = m_portal->baseUrl();
        AppSettings::install(settings);
        // Installs the address of a member, not a copy, so cleanup has to take it out again before
        // this object goes away.
        Clock::install(&m_clock);
        m_savedOpeners = Openers::table();
        m_opened.clear();
        // The address is recorded too, which lets a test check that a recording is requested
        // through the timeshift script.
        Openers::table().catchupPlayer = [this](const Channel& item, const QString& url, bool) {
            m_opened << "catchup " + item.name + " " + url;
        };
        Openers::table().player = [this](const Channel& item, std::optional<qint64>, bool) {
            m_opened << "player " + item.name;
        };

        QVERIFY(openMain());
    }
    void cleanup() {
        // Closed while the openers, the clock and the portal are still in place, so the screens do
        // not outlive what they use.
        closeApp();
        Openers::table() = m_savedOpeners;
        Clock::install(nullptr);
        m_portal.reset();
        // The store is let go here, before the next init replaces m_dir and thereby deletes the
        // old directory.
        PrefsHelper::resetForTests();
    }

    void guideWithEveryStatus() {
        const QDateTime now = m_clock.now();
        const QDateTime today = now.date().startOfDay();
        const QString about =
            "Reports from around the world, the day's sport and a look at the weather to come.";
        QList<QByteArray> entries;
        // Two past days, oldest first, with three programmes each. Each one ends a second before
        // the full hour, such as 08:00:00 to 08:59:59, and the one at 18:00 has no archive, which
        // makes it the unavailable card of its day.
        for (int day = 2; day >= 1; --day)
            for (int hour : {8, 12, 18})
                entries << entry("Archive day -" + QString::number(day),
                                 today.addDays(-day).addSecs(hour * 3600),
                                 today.addDays(-day).addSecs(hour * 3600 + 3599), 0, hour != 18);
        // With the clock at 15:00, the four entries of today cover one status each: 12:00 to 13:00
        // with an archive is archived, 13:00 to 14:00 without one is unavailable, 14:40 to 15:40
        // is on air, and 15:40 to 16:40 is upcoming.
        entries << entry("Morning Show", now.addSecs(-3 * 3600), now.addSecs(-2 * 3600), 0, 1, about);
        entries << entry("Old Film (not kept)", now.addSecs(-2 * 3600), now.addSecs(-3600), 0, 0, about);
        entries << entry("Evening News", now.addSecs(-1200), now.addSecs(2400), 1, 0, about);
        entries << entry("Late Night Talk", now.addSecs(2400), now.addSecs(6000), 0, 0, about);
        const QByteArray body = "{\"epg_listings\":[" + entries.join(',') + "]}";

        // The reply is held back for 600 ms so that the loading view can be seen before the
        // content replaces it.
        CatchupTVScreen* screen = openGuide(body, 600ms);
        QTRY_VERIFY(item("catchupLoading") && item("catchupLoading")->isVisible());
        // The view is built over several frames: its items exist before their texts are bound.
        QTRY_COMPARE(item("daysAvailable")->property("text").toString(),
                     QString("0 days of programming available"));
        snapshot("loading");
        QTRY_VERIFY(!screen->isLoading());
        QTRY_VERIFY(item("catchupContent") && item("catchupContent")->isVisible());
        QTRY_COMPARE(item("catchupContent")->opacity(), 1.0);
        QCOMPARE(item("daysAvailable")->property("text").toString(),
                 QString("3 days of programming available"));
        QTRY_VERIFY(item("logoFallback") && item("logoFallback")->isVisible());
        // The listings cover 29 April, 30 April and 1 May. The four cards on the next line show
        // that today is the date selected at the start.
        QCOMPARE(items("dateEntry").size(), 3);
        QTRY_COMPARE(items("catchupCard").size(), 4);
        QStringList statuses;
        for (QQuickItem* card : items("catchupCard"))
            statuses << card->property("status").toString();
        QCOMPARE(statuses, QStringList({"archived", "unavailable", "onAir", "upcoming"}));
        QCOMPARE(items("playButton").value(0)->isVisible(), true);
        snapshot("today");

        // Keyboard: Tab reaches WATCH LIVE after the back button; Enter opens the live player.
        QTest::keyClick(window(), Qt::Key_Tab);
        QTRY_VERIFY(item("backButton")->hasActiveFocus());
        QTest::keyClick(window(), Qt::Key_Tab);
        QVERIFY(item("watchLiveButton")->hasActiveFocus());
        QTest::keyClick(window(), Qt::Key_Return);
        QCOMPARE(m_opened, QStringList({"player News 24"}));

        // The dates: Tab into the list, arrows move, Enter selects.
        QTest::keyClick(window(), Qt::Key_Tab);
        QList<QQuickItem*> dates = items("dateEntry");
        // The newest date comes first: dates[0] is today and dates[1] is yesterday.
        QVERIFY(dates[0]->hasActiveFocus());
        QTest::keyClick(window(), Qt::Key_Down);
        QVERIFY(dates[1]->hasActiveFocus());
        QTest::keyClick(window(), Qt::Key_Return);
        // Yesterday is 2024-04-30 by the manual clock, so the expected key does not depend on the
        // day the test runs.
        QCOMPARE(screen->selectedDateKey(), now.date().addDays(-1).toString("yyyy-MM-dd"));
        // The cards are looked up again after each change of date, because the earlier items
        // belong to the day shown before.
        QTRY_COMPARE(items("catchupCard").size(), 3);
        snapshot("yesterday-selected");

        // A tap on an archived card plays it through the timeshift address.
        QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(items("catchupCard")[0]));
        QTRY_COMPARE(m_opened.size(), 2);
        // The player gets a longer name than the listing's title: more text follows "Archive day
        // -1 - ", and the test leaves that part open.
        QVERIFY2(m_opened[1].startsWith("catchup Archive day -1 - ") && m_opened[1].contains("timeshift.php"),
                 qPrintable(m_opened[1]));
        // The last card of that day has no recording: it takes no focus and no tap.
        QQuickItem* unavailable = items("catchupCard")[2];
        QCOMPARE(unavailable->property("status").toString(), QString("unavailable"));
        QVERIFY(!unavailable->activeFocusOnTab());
        // The result of this click shows in the next count: WATCH LIVE, the first card and the
        // coming Return make three entries, and a click that opened something would make it four.
        QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(unavailable));

        // Enter on a focused playable card plays it.
        items("catchupCard")[1]->forceActiveFocus();
        QTest::keyClick(window(), Qt::Key_Return);
        QTRY_COMPARE(m_opened.size(), 3);

        // Escape goes back.
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_COMPARE(Navigator::instance().depth(), 0);
    }

    // A guide answered before its view is built (the view takes several frames) shows at once: the
    // dates and the programmes are drawn, not only present in the tree.
    // Guide entries carrying markup show it as it is, and fetch nothing.
    void guideAnsweredBeforeItsViewIsBuilt() {
        const QDateTime now = m_clock.now();
        // The image address points at the fake portal, so an attempt to load it would appear in
        // the portal's list of requests.
        const QString image = "<img src=\"" + m_portal->baseUrl() + "tracker.png\">";
        const QString title = "<b>Evening</b> News" + image;
        CatchupTVScreen* screen = openGuide(
            "{\"epg_listings\":[" +
            entry("Morning Show", now.addSecs(-3 * 3600), now.addSecs(-2 * 3600), 0, 1) + "," +
            entry(title, now.addSecs(-1200), now.addSecs(2400), 1, 0, "<i>Live</i> " + image) + "]}");
        QTRY_VERIFY(!screen->isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(waitForStack(), 10000); // the stack itself may still be loading
        QTRY_COMPARE(items("catchupCard").size(), 2);
        const QImage picture = snapshot("answered-first");
        for (const QString name : {"dateSidebar", "dateEntry", "catchupCard"}) {
            // An empty answer means that the item was found drawn in the picture; otherwise the
            // text gives the reason and becomes the failure message.
            const QString why = whyNotDrawn(item(name), picture);
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }
        // Walks the tree from the window's root item, so labels outside the cards are covered as
        // well.
        const QStringList markup = textsReadAsMarkup(window()->contentItem());
        QVERIFY2(markup.isEmpty(), qPrintable(markup.join(" | ")));
        bool titleShown = false;
        // The title must come through with its tags as literal characters. The loop accepts any
        // card because the order of the two is not the point here.
        for (QQuickItem* text : items("catchupCardTitle"))
            titleShown = titleShown || text->property("text").toString() == title;
        QVERIFY(titleShown);
        // Comes last, after the items were built and the picture taken, so that an image request
        // would have had time to reach the portal.
        for (const FakeRequest& request : m_portal->requests())
            QVERIFY2(!request.path.endsWith("tracker.png"), qPrintable(request.path));
    }

    void errorView() {
        // The body is valid JSON, so it is the status 500 that has to cause the error.
        CatchupTVScreen* screen = openGuide("{}", 0ms, 500);
        QTRY_VERIFY(screen->hasError());
        QTRY_VERIFY(item("catchupError") && item("catchupError")->isVisible());
        QTRY_COMPARE(item("catchupErrorText")->property("text").toString(),
                     QString("Exception: Failed to load EPG data"));
        snapshot("error");
    }

    void emptyDay() {
        // A successful reply with no programmes is not an error and has a view of its own.
        openGuide(R"({"epg_listings":[]})");
        QTRY_VERIFY(item("catchupEmpty") && item("catchupEmpty")->isVisible());
        snapshot("empty");
    }
};

int main(int argc, char* argv[]) {
    // The graphics choice comes before the application object, and the style before any QML that
    // imports the controls; Qt does not take either one later.
    Startup::chooseGraphics();
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    CatchupViewTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_catchup_view.moc"
