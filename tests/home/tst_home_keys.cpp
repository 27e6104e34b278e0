/*
 * Drives the real application window with key presses and checks where focus, screens and dialogs
 * end up. The window, the fake portal and the saved sign-in are set up once in initTestCase and
 * shared by all tests, so each test starts on the home screen and has to return there. Screens are
 * read from the Navigator, while dialogs, buttons and the slider are found in the window by object
 * name. Player calls are recorded in m_opened instead of playing anything.
 */
#include "app/Startup.h"
#include "core/AppSettings.h"
#include "core/PrefsHelper.h"
#include "core/StoredCredentials.h"
#include "screens/browse/ChannelListScreen.h"
#include "screens/home/CategorySelectionScreen.h"
#include "support/AppWindow.h"
#include "support/Await.h"
#include "support/FakePortal.h"
#include "support/SavedSignIn.h"
#include "ui/Navigator.h"
#include "ui/Openers.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

// Makes the linker keep the statically linked QML plugin; without this reference its types could
// be missing when the engine loads the window.
Q_IMPORT_QML_PLUGIN(VantoraPlugin)

// The keyboard on the home and browsing screens, and the keys every pushed screen shares, sent as
// real key events to the application window.
class HomeKeysTest : public QObject, AppWindow {
    Q_OBJECT
    QTemporaryDir m_home;
    FakePortal m_portal;
    QList<QString> m_opened;

    // Null when another kind of screen is on top, so the same call serves as the check and as the
    // access. It is asked anew each time because key presses change the top screen.
    CategorySelectionScreen* home() {
        return qobject_cast<CategorySelectionScreen*>(Navigator::instance().top());
    }
    ChannelListScreen* browse() { return qobject_cast<ChannelListScreen*>(Navigator::instance().top()); }
    // Waits 400 ms before the picture is taken, so that movements started by the last key can
    // settle.
    void snapshot(const QString& name) {
        QTest::qWait(400);
        savePicture("keys-" + name);
    }

private slots:
    // The order matters: the profile and the portal's replies come first, then the saved sign-in
    // and watch progress, and the window opens last, since it reads all of them while starting.
    void initTestCase() {
        useAppProfile(m_home, m_portal);
        m_portal.onAction(
            "get_live_streams",
            {200, "[{\"name\":\"News 24\",\"stream_id\":1,\"stream_type\":\"live\",\"category_id\":\"1\"}]"});
        // Crimson Road has the later `added` value, by one, which puts it ahead of Glass Garden
        // among the newest movies.
        m_portal.onAction(
            "get_vod_streams",
            {200, "[{\"name\":\"Crimson Road\",\"stream_id\":103,\"stream_type\":\"movie\","
                  "\"category_id\":\"1\",\"container_extension\":\"mkv\",\"added\":\"1700000003\"},"
                  "{\"name\":\"Glass Garden\",\"stream_id\":104,\"stream_type\":\"movie\","
                  "\"category_id\":\"1\",\"container_extension\":\"mkv\",\"added\":\"1700000002\"}]"});
        m_portal.onAction("get_series", {200, "[{\"name\":\"Dark Waters\",\"series_id\":5}]"});
        m_portal.onAction("get_vod_categories",
                          {200, "[{\"category_id\":\"1\",\"category_name\":\"Drama\"}]"});
        awaitTask(PrefsHelper::init());
        awaitTask(saveSignIn("viewer", "pw"));
        // The key movie_103 matches stream_id 103 above. The position is 2,700,000 of 7,200,000
        // ms, or 45 minutes of two hours, so the movie counts as partly watched: this gives home
        // its continue card and makes the resume prompt appear.
        awaitTask(PrefsHelper::instance().setString(
            "watch_progress",
            "{\"movie_103\":{\"contentId\":\"movie_103\",\"contentType\":\"movie\","
            "\"position\":2700000,\"duration\":7200000,"
            "\"lastWatched\":1700000000000,\"title\":\"Crimson Road\",\"seasonNumber\":null,"
            "\"episodeNumber\":null,\"imageUrl\":null,\"extension\":\"mkv\"}}"));
        // Drops the instance used for writing, so the application does not start with it.
        PrefsHelper::resetForTests();
        Openers::table().player = [this](const Channel& item, std::optional<qint64>, bool) {
            m_opened << item.name;
        };
        QVERIFY(openApp({1440, 900}));
        // Allows 10 seconds, as the application has to start, sign in and load the catalogue
        // before home is on top.
        QTRY_VERIFY_WITH_TIMEOUT(home(), 10000);
        QTRY_VERIFY(!home()->isLoading());
    }

    // Escape and Alt+Left go back from a pushed screen; an open dialog takes Escape first.
    void backKeys_data() {
        QTest::addColumn<int>("backKey");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier);
    }
    void backKeys() {
        QFETCH(int, backKey);
        QFETCH(int, modifiers);
        QVERIFY(home());
        home()->navTapped(2);
        QVERIFY(browse());
        QTRY_VERIFY(!browse()->isLoading());

        browse()->openItem(0); // partly watched: the resume prompt opens
        QTRY_VERIFY(browse()->resumePromptOpen());
        // The screen's view may still be being built when the prompt is asked for.
        QTRY_VERIFY(window()->findChild<QObject*>("movieResumeDialog") &&
                    window()->findChild<QObject*>("movieResumeDialog")->property("opened").toBool());
        // The first Escape may close only the prompt: the list must still be on top and nothing
        // may have been played.
        key(Qt::Key_Escape);
        QTRY_VERIFY(!browse()->resumePromptOpen());
        QVERIFY(browse());
        QVERIFY(m_opened.isEmpty());

        // The modifiers travel as int in the test data and are turned back into Qt types here.
        // With the prompt gone, the key now reaches the screen itself.
        key(Qt::Key(backKey), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(home());
        QCOMPARE(Navigator::instance().depth(), 1);
        // The bottom screen has nowhere to go back to.
        QTest::qWait(400);
        key(Qt::Key(backKey), Qt::KeyboardModifiers(modifiers));
        // Nothing is supposed to happen, so there is no condition to wait for; the pause gives a
        // wrong pop time to show.
        QTest::qWait(100);
        QCOMPARE(Navigator::instance().depth(), 1);
        QVERIFY(home());
    }

    // Tab walks the home screen; the pills and the slider answer Left/Right; cards open with Enter.
    void homeKeys() {
        QVERIFY(home());
        QTRY_VERIFY(window()->findChild<QQuickItem*>("featuredSlider"));
        QVERIFY(focusByTab("navPill0"));
        key(Qt::Key_Right);
        QCOMPARE(window()->activeFocusItem()->objectName(), QString("navPill1"));
        key(Qt::Key_Left);
        QCOMPARE(window()->activeFocusItem()->objectName(), QString("navPill0"));
        // Focus is back on navPill0, so two presses go one pill further than the step checked
        // above.
        key(Qt::Key_Right);
        key(Qt::Key_Right);
        snapshot("nav-pill");
        key(Qt::Key_Return);
        QTRY_VERIFY(browse());
        key(Qt::Key_Escape);
        QTRY_VERIFY(home());

        auto* counter = window()->findChild<QQuickItem*>("sliderCounter");
        QVERIFY(focusByTab("featuredSlider"));
        // The slider also turns by itself every 7 s (each key restarts that wait): start from the page
        // it shows.
        const QString shown = counter->property("text").toString();
        // Two featured movies give two pages. If "2 / 2" is showing, `other` is "1 / 2", and Right
        // has to wrap around from the last page to the first.
        const QString other = shown == "1 / 2" ? QString("2 / 2") : QString("1 / 2");
        key(Qt::Key_Right);
        QTRY_COMPARE(counter->property("text").toString(), other);
        snapshot("slider");
        key(Qt::Key_Left);
        QTRY_COMPARE(counter->property("text").toString(), shown);
        m_opened.clear();
        key(Qt::Key_Return);
        QCOMPARE(m_opened, QList<QString>{"Crimson Road"});

        m_opened.clear();
        QVERIFY(focusByTab("continueCard"));
        snapshot("continue-card");
        key(Qt::Key_Return);
        QTRY_COMPARE(m_opened, QList<QString>{"Crimson Road"});

        QVERIFY(focusByTab("quickAccess1"));
        snapshot("quick-access");
        // Key_Enter is the key on the number pad, while the other steps use Key_Return; cards have
        // to answer both.
        key(Qt::Key_Enter);
        QTRY_VERIFY(browse());
        QVERIFY(!browse()->property("title").toString().isEmpty());
        key(Qt::Key_Left, Qt::AltModifier);
        QTRY_VERIFY(home());

        // The account button answers Enter, as every button does.
        int accountPages = 0;
        Openers::table().accountPage = [&] { ++accountPages; };
        QVERIFY(focusByTab("accountButton"));
        key(Qt::Key_Return);
        QCOMPARE(accountPages, 1);
        // The opener holds a reference to the local counter, so it must be removed before this
        // function returns.
        Openers::table().accountPage = nullptr;
    }

    // The resume prompt opens on "RESUME": Enter resumes; Tab and Enter start over.
    void resumePromptKeys_data() {
        QTest::addColumn<bool>("startOver");
        QTest::newRow("resume") << false;
        QTest::newRow("start over") << true;
    }
    void resumePromptKeys() {
        QFETCH(bool, startOver);
        QVERIFY(home());
        home()->navTapped(2);
        QVERIFY(browse());
        QTRY_VERIFY(!browse()->isLoading());
        // Optional, so that a player call without a start position can be told from one that
        // starts at 0.
        std::optional<qint64> startMs;
        Openers::table().player = [&](const Channel& item, std::optional<qint64> start, bool) {
            m_opened << item.name;
            startMs = start;
        };
        m_opened.clear();
        browse()->openItem(0);
        // The screen's view may still be being built when the prompt is asked for.
        QTRY_VERIFY(window()->findChild<QObject*>("movieResumeDialog") &&
                    window()->findChild<QObject*>("movieResumeDialog")->property("opened").toBool());
        // Focus arrives with the dialog, perhaps a little after it opens, so this polls before any
        // key is sent.
        QTRY_COMPARE(window()->activeFocusItem()->objectName(), QString("resumeButton"));
        snapshot("resume-prompt");
        if (startOver) {
            key(Qt::Key_Tab);
            QCOMPARE(window()->activeFocusItem()->objectName(), QString("startOverButton"));
        }
        key(Qt::Key_Return);
        QCOMPARE(m_opened, QList<QString>{"Crimson Road"});
        // Resuming passes on the saved 2,700,000 ms. Starting over passes an explicit 0, not an
        // empty value.
        QCOMPARE(startMs, std::optional<qint64>(startOver ? 0 : 2700000));
        QVERIFY(!browse()->resumePromptOpen());
        // Replaces the opener that refers to the local startMs, which ends with this function, by
        // one that needs only the test object.
        Openers::table().player = [this](const Channel& item, std::optional<qint64>, bool) {
            m_opened << item.name;
        };
        // Returns to home, where the next row expects to begin.
        key(Qt::Key_Escape);
        QTRY_VERIFY(home());
    }

    // "?" or F1 lists the keys of the screen on top; Escape closes the list and stays on the screen.
    void shortcutsOverlay() {
        QVERIFY(home());
        QObject* overlay = window()->findChild<QObject*>("shortcutsOverlay");
        QVERIFY(overlay);
        // Sent as a character, so the event carries the text "?" and not just a key code.
        QTest::keyClick(window(), '?');
        QTRY_VERIFY(overlay->property("opened").toBool());
        const QVariantList rows = overlay->property("rows").toList();
        QVERIFY(!rows.isEmpty());
        // Each row is itself a list, and its first entry names the keys.
        QCOMPARE(rows.first().toList().value(0).toString(), QString("Tab, Shift+Tab"));
        snapshot("shortcuts");
        key(Qt::Key_Escape);
        // Waits for `visible` and not just `opened` to turn false, so the overlay is quite gone
        // before F1 has to open it again.
        QTRY_VERIFY(!overlay->property("visible").toBool());
        QVERIFY(home());
        key(Qt::Key_F1);
        QTRY_VERIFY(overlay->property("opened").toBool());
        key(Qt::Key_Escape);
        QTRY_VERIFY(!overlay->property("visible").toBool());
    }

    // Closes the application while the fake portal and the temporary folder still exist, as they
    // are members and go only with the test object.
    void cleanupTestCase() { closeApp(); }
};

int main(int argc, char* argv[]) {
    // Comes before the QGuiApplication, because Qt expects choices about the graphics backend to
    // be made before the application starts.
    Startup::chooseGraphics();
    QGuiApplication app(argc, argv);
    HomeKeysTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_home_keys.moc"
