#include "app/Startup.h"
#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/PrefsHelper.h"
#include "core/StoredCredentials.h"
#include "screens/signin/PlaylistInputScreen.h"
#include "support/Await.h"
#include "support/FakePortal.h"
#include "support/SavedSignIn.h"
#include "ui/AppControl.h"
#include "ui/Navigator.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VantoraPlugin)

using namespace std::chrono_literals;

// The sign-in screen in a real window. Each state is also saved as a picture beside the test binary
// (signin-*.png) for a person to look at.
class SignInViewTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<FakePortal> m_portal;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::chrono::milliseconds m_versionDelay{0};

    QQuickWindow* window() { return qobject_cast<QQuickWindow*>(m_engine->rootObjects().value(0)); }
    PlaylistInputScreen* screen() { return qobject_cast<PlaylistInputScreen*>(Navigator::instance().top()); }
    QQuickItem* item(const char* name) { return window()->findChild<QQuickItem*>(name); }
    QQuickItem* input(const char* field) { return item(field)->property("input").value<QQuickItem*>(); }

    void startApp(QByteArray versionAnswer, std::chrono::milliseconds listDelay = 0ms, int listStatus = 401,
                  QByteArray listBody = "{}") {
        FakeReply version{200, versionAnswer};
        version.delay = m_versionDelay;
        m_portal->onPath("/seller/version.php", version);
        FakeReply list{listStatus, listBody};
        list.delay = listDelay;
        m_portal->setHandler([list](const FakeRequest&) { return list; });
        m_engine = std::make_unique<QQmlApplicationEngine>();
        awaitTask(Startup::run(*m_engine));
        QVERIFY(window());
        window()->resize(1280, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window()));
    }
    // The view's entrance fade (0 to 1 over 1000 ms).
    qreal fade() {
        for (QQuickItem* it = item("startStreamingButton"); it; it = it->parentItem())
            if (const QVariant value = it->property("fade"); value.isValid())
                return value.toReal();
        return -1;
    }
    void type(const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(window(), c.toLatin1());
    }
    void snapshot(const QString& name) {
        QTest::qWait(50);
        window()->grabWindow().save(QCoreApplication::applicationDirPath() + "/signin-" + name + ".png");
    }

private slots:
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", m_home->filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home->filePath("config").toUtf8());
        Startup::registerPlatformServices();
        PrefsHelper::resetForTests();
        StoredCredentials::resetForTests();
        m_portal = std::make_unique<FakePortal>();
        AppSettings settings = AppSettings::builtIn();
        settings.portalBaseUrl = m_portal->baseUrl();
        settings.versionServiceUrl = m_portal->baseUrl() + "seller/version.php";
        AppSettings::install(settings);
        AppControl::instance().quitAction = [] {};
        m_versionDelay = 0ms;
    }
    void cleanup() {
        Clock::install(nullptr);
        while (Navigator::instance().depth() > 0)
            Navigator::instance().pop();
        m_engine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void formStates() {
        startApp("{\"version\":\"3.6\"}", 600ms);
        QTRY_VERIFY(screen() && screen()->entranceStarted());
        QTRY_COMPARE(fade(), 1.0);
        QCOMPARE(item("startStreamingButton")->isVisible(), true);
        QCOMPARE(input("usernameField")->property("placeholderText").toString(),
                 QString("Enter your Username"));
        QCOMPARE(input("passwordField")->property("placeholderText").toString(),
                 QString("Enter your Password"));
        snapshot("form");

        // The eye button shows the password, and hides it again.
        QQuickItem* password = input("passwordField");
        const int hidden = password->property("echoMode").toInt();
        QMetaObject::invokeMethod(item("eyeButton"), "clicked");
        QVERIFY(password->property("echoMode").toInt() != hidden);
        QMetaObject::invokeMethod(item("eyeButton"), "clicked");
        QCOMPARE(password->property("echoMode").toInt(), hidden);

        // An error takes space only while there is one.
        const qreal formHeight = item("startStreamingButton")->parentItem()->parentItem()->height();
        QMetaObject::invokeMethod(item("startStreamingButton"), "clicked");
        QCOMPARE(screen()->errorMessage(), QString("Please enter both username and password"));
        QTRY_VERIFY(item("startStreamingButton")->parentItem()->parentItem()->height() > formHeight);
        snapshot("error-empty");

        // A user-started load: the button gives way to a spinner, and cannot be pressed again.
        input("usernameField")->setProperty("text", "viewer");
        QMetaObject::invokeMethod(input("usernameField"), "textEdited");
        screen()->setPassword("secret");
        QMetaObject::invokeMethod(item("startStreamingButton"), "clicked");
        QVERIFY(screen()->isLoading());
        QTRY_VERIFY(!item("startStreamingButton")->isVisible());
        snapshot("loading-button");
        QTRY_VERIFY_WITH_TIMEOUT(!screen()->isLoading(), 20000);
        QCOMPARE(screen()->username(), QString("viewer"));
        QVERIFY(item("startStreamingButton")->isVisible());
        snapshot("error-credentials");
    }

    void automaticSignInShowsTheLoadingCard() {
        {
            awaitTask(PrefsHelper::init());
            awaitTask(saveSignIn("viewer", "old-password"));
            PrefsHelper::resetForTests();
        }
        startApp("{\"version\":\"3.6\"}", 600ms);
        QTRY_VERIFY(screen() && screen()->isLoading());
        QVERIFY(screen()->autoSignInPending());
        QTest::qWait(300);
        snapshot("automatic");
        QTRY_VERIFY_WITH_TIMEOUT(screen()->entranceStarted(), 20000);
        QTRY_COMPARE(fade(), 1.0);
        snapshot("automatic-failed");
    }

    // Enter in either field starts sign-in with the button's own checks and messages.
    void enterSignsIn_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        const QString empty = "Please enter both username and password";
        const QString refused = "Failed to load playlist data. Check your credentials.";
        QTest::newRow("username, both empty") << "usernameField"
                                              << ""
                                              << "" << empty;
        QTest::newRow("password, no username") << "passwordField"
                                               << ""
                                               << "secret" << empty;
        QTest::newRow("username, both typed") << "usernameField"
                                              << "viewer"
                                              << "secret" << refused;
        QTest::newRow("password, both typed") << "passwordField"
                                              << "viewer"
                                              << "secret" << refused;
    }
    void enterSignsIn() {
        QFETCH(QString, field);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        startApp("{\"version\":\"3.6\"}", 300ms);
        QTRY_VERIFY(screen() && screen()->entranceStarted());
        QTRY_VERIFY(item("startStreamingButton") && item("startStreamingButton")->isVisible());
        QTRY_VERIFY(input("usernameField")->hasActiveFocus()); // the form opens with the cursor there
        type(user);
        input("passwordField")->forceActiveFocus();
        type(password);
        QCOMPARE(screen()->username(), user);
        QCOMPARE(screen()->password(), password);
        input(qPrintable(field))->forceActiveFocus();
        QVERIFY(input(qPrintable(field))->hasActiveFocus());
        QTest::keyClick(window(), Qt::Key_Return);
        if (!user.isEmpty()) {
            QVERIFY(screen()->isLoading());
            // A second Enter while loading starts nothing more.
            QTest::keyClick(window(), Qt::Key_Enter);
            QTRY_VERIFY_WITH_TIMEOUT(!screen()->isLoading(), 20000);
            QCOMPARE(m_portal->requests().size(), 4); // the version check and one load of three catalogues
        }
        QCOMPARE(screen()->errorMessage(), message);
    }

    // A stalled automatic sign-in offers "Cancel" after 10 s; it drops the request (its connection
    // closes), shows the form with the saved sign-in in its fields, and caches nothing.
    void cancelStalledSignIn() {
        ManualClock clock;
        Clock::install(&clock);
        {
            awaitTask(PrefsHelper::init());
            awaitTask(saveSignIn("viewer", "old-password"));
            PrefsHelper::resetForTests();
        }
        // The portal would take a minute to answer the live list.
        startApp("{\"version\":\"3.6\"}", 60s, 200, "[]");
        QTRY_VERIFY(screen() && screen()->isLoading() && screen()->autoSignInPending());
        QTRY_COMPARE(m_portal->requests().size(), 2);
        QObject* cancel = nullptr;
        QTRY_VERIFY((cancel = window()->findChild<QObject*>("cancelLoadingButton")));
        clock.advance(9s);
        QVERIFY(!screen()->cancelOffered());
        // The view may still be binding its properties (it is built over several frames).
        QTRY_VERIFY(!cancel->property("visible").toBool());
        clock.advance(1s);
        QVERIFY(screen()->cancelOffered());
        QTRY_VERIFY(cancel->property("visible").toBool());
        QTRY_VERIFY(cancel->property("activeFocus").toBool());
        QVERIFY(item("cancelFocusRing")->isVisible());
        // The form behind the card is out of reach: Tab and Shift+Tab stay on "Cancel".
        for (const auto modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
            QTest::keyClick(window(), Qt::Key_Tab, modifiers);
            QCOMPARE(window()->activeFocusItem(), qobject_cast<QQuickItem*>(cancel));
        }
        snapshot("cancel-offered");

        QSignalSpy disconnected(m_portal.get(), &FakePortal::clientDisconnected);
        QTest::keyClick(window(), Qt::Key_Return);
        QVERIFY(!screen()->isLoading());
        QVERIFY(screen()->entranceStarted());
        QTRY_VERIFY(item("startStreamingButton") && item("startStreamingButton")->isVisible());
        QCOMPARE(input("usernameField")->property("text").toString(), QString("viewer"));
        QCOMPARE(input("passwordField")->property("text").toString(), QString("old-password"));
        QCOMPARE(screen()->errorMessage(), QString());

        // The stalled request is aborted, not left running: the portal sees its connection close long
        // before it would have answered, and no other list is asked for.
        QTRY_VERIFY(disconnected.count() >= 1);
        QCOMPARE(m_portal->requests().size(), 2);
        QVERIFY(screen());
        QVERIFY(!screen()->isLoading());
        QCOMPARE(screen()->errorMessage(), QString());
        for (const char* key : {"cached_channels", "cached_movies", "cached_series"})
            QVERIFY2(!PrefsHelper::instance().getUtf8(key), key);
        snapshot("cancelled");
    }

    // Tab and Shift+Tab walk the form in reading order; the form takes no focus, and no typing, while
    // it cannot be seen (during the version check).
    void tabOrder() {
        m_versionDelay = 1500ms;
        startApp("{\"version\":\"3.6\"}", 300ms);
        QTRY_VERIFY(screen() && item("usernameField"));
        const QList<QQuickItem*> form{input("usernameField"), input("passwordField"), item("eyeButton"),
                                      item("startStreamingButton")};
        QVERIFY(!screen()->versionApproved());
        QVERIFY2(!form.contains(window()->activeFocusItem()), "a hidden control holds the focus");
        type("typed");
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(window(), Qt::Key_Tab);
            QVERIFY2(!form.contains(window()->activeFocusItem()), "a hidden control took the focus");
        }
        type("blind");
        QVERIFY(!screen()->versionApproved());
        QTRY_VERIFY(screen()->entranceStarted());
        QTRY_VERIFY(item("startStreamingButton") && item("startStreamingButton")->isVisible());
        QTRY_VERIFY(form[0]->hasActiveFocus());
        QTRY_COMPARE(fade(), 1.0);
        QCOMPARE(screen()->username(), QString());
        QCOMPARE(screen()->password(), QString());
        for (int step = 1; step <= form.size(); ++step) {
            QTest::keyClick(window(), Qt::Key_Tab);
            QCOMPARE(window()->activeFocusItem(), form[step % form.size()]);
            if (form[step % form.size()] == item("eyeButton"))
                snapshot("eye-focused");
        }
        for (int step = form.size() - 1; step >= 0; --step) {
            QTest::keyClick(window(), Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(window()->activeFocusItem(), form[step]);
        }
        // Space on the focused eye button shows the password, as a click does.
        QTest::keyClick(window(), Qt::Key_Tab);
        QTest::keyClick(window(), Qt::Key_Tab);
        QCOMPARE(window()->activeFocusItem(), item("eyeButton"));
        const int hidden = form[1]->property("echoMode").toInt();
        QTest::keyClick(window(), Qt::Key_Space);
        QVERIFY(form[1]->property("echoMode").toInt() != hidden);
    }

    void notices_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("name");
        QTest::newRow("update")
            << QByteArray("{\"version\":\"3.7\",\"android_doanload_link\":\"https://downloads.example/"
                          "vantora/releases/windows/x64/vantora-player-3.7-setup-full-installer.exe\"}")
            << "update";
        QTest::newRow("offline") << QByteArray("{\"version\":\"3.6\",\"is_android_online\":false}")
                                 << "technical";
    }
    void notices() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, name);
        startApp(answer);
        const char* notice = name == "update" ? "updateNotice" : "technicalIssuesNotice";
        QTRY_VERIFY(screen() && (screen()->updateNoticeOpen() || screen()->technicalIssuesNoticeOpen()));
        QObject* popup = nullptr;
        QTRY_VERIFY((popup = window()->findChild<QObject*>(notice)));
        QTRY_VERIFY(popup->property("opened").toBool());
        // The form under the notice is out of reach: no focus, not shown to screen readers.
        QVERIFY(!item("startStreamingButton")->isVisible());
        QVERIFY(!input("usernameField")->hasActiveFocus());
        snapshot(name);
        if (name == "technical") {
            // Escape has nothing to dismiss here; Enter presses "RETRY", which closes the notice and
            // checks again (the cached answer opens it once more).
            QTest::keyClick(window(), Qt::Key_Escape);
            QVERIFY(screen()->technicalIssuesNoticeOpen());
            bool closed = false;
            connect(screen(), &PlaylistInputScreen::noticesChanged, this,
                    [&] { closed = closed || !screen()->technicalIssuesNoticeOpen(); });
            QTest::keyClick(window(), Qt::Key_Return);
            QTRY_VERIFY(closed);
            QTRY_VERIFY(screen()->technicalIssuesNoticeOpen());
        }
        if (name == "update") {
            // Enter presses the notice's main button, "UPDATE".
            QTest::keyClick(window(), Qt::Key_Return);
            QTRY_VERIFY(window()->findChild<QObject*>("downloadNotice")->property("opened").toBool());
            snapshot("download");
            // Escape dismisses the download notice; the update notice stays.
            QTest::keyClick(window(), Qt::Key_Escape);
            QTRY_VERIFY(!screen()->downloadNoticeOpen());
            QVERIFY(screen()->updateNoticeOpen());
        }
        // Tab and Shift+Tab move among the notice's buttons and never reach the form beneath.
        for (const auto modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
            QTest::keyClick(window(), Qt::Key_Tab, modifiers);
            for (const char* field : {"usernameField", "passwordField"})
                QVERIFY(!input(field)->hasActiveFocus());
            QVERIFY(!item("eyeButton")->hasActiveFocus());
            QVERIFY(!item("startStreamingButton")->hasActiveFocus());
        }
    }
};

int main(int argc, char* argv[]) {
    Startup::chooseGraphics();
    QGuiApplication app(argc, argv);
    SignInViewTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_signin_view.moc"
