#include "app/QuitSignals.h"
#include "app/Startup.h"
#include "core/PrefsHelper.h"
#include "screens/signin/PlaylistInputScreen.h"
#include "support/LogCapture.h"
#include "ui/Navigator.h"

#include "support/Await.h"
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>
#ifdef Q_OS_UNIX
#include <csignal>
#endif

Q_IMPORT_QML_PLUGIN(VantoraPlugin)

// The real start-up in a real window (the test session provides an X display).
class StartupTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_home;

    QQuickWindow* window(QQmlApplicationEngine& engine) {
        return qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    }

private slots:
    void init() {
        PrefsHelper::resetForTests();
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", m_home->filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home->filePath("config").toUtf8());
        Startup::registerPlatformServices();
    }

    void opensOnTheSignInScreen() {
#ifdef Q_OS_UNIX
        // A data folder an older build left open to others.
        const QString dataFolder = m_home->filePath("data/Vantora/Vantora Player");
        QVERIFY(QDir().mkpath(dataFolder));
        QVERIFY(QFile::setPermissions(dataFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                      QFile::ExeOther));
        Startup::registerPlatformServices(); // as a start does, now that the old folder is there
#endif
        QQmlApplicationEngine engine;
        awaitTask(Startup::run(engine));
        QQuickWindow* root = window(engine);
        QVERIFY(root);
        QCOMPARE(root->title(), QString("Vantora Player"));
        QCOMPARE(Navigator::instance().depth(), 1);
        QVERIFY(qobject_cast<PlaylistInputScreen*>(Navigator::instance().top()));
        QVERIFY(QFile::exists(m_home->filePath("data/Vantora/Vantora Player/prefs.sqlite")));
#ifdef Q_OS_UNIX
        // The data folder holds the store and its key: its owner's alone, whatever the umask or an older
        // build left.
        const auto userBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
        QCOMPARE(QFile::permissions(m_home->filePath("data/Vantora/Vantora Player")) & ~userBits,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif
        QVERIFY(QTest::qWaitForWindowExposed(root));
        // The rest of the interface loads in the background beside the window; then the sign-in form is
        // built over several frames.
        QQuickItem* signIn = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (signIn = root->findChild<QQuickItem*>("startStreamingButton")) && signIn->isVisible(), 10000);
        QTest::qWait(1500); // the form's entrance animation, for the picture
        const QImage shown = root->grabWindow();
        QVERIFY(!shown.isNull());
        shown.save(QCoreApplication::applicationDirPath() + "/startup.png");
        Navigator::instance().pop();
    }

    void storeThatCannotOpenIsShownAndEndsWithAnError() {
        // A file where the data folder should be.
        QDir(m_home->filePath("data/Vantora/Vantora Player")).removeRecursively();
        QFile blocker(m_home->filePath("data/Vantora/Vantora Player"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        LogCapture console;
        QQmlApplicationEngine engine;
        QSignalSpy exits(&engine, &QQmlEngine::exit);
        awaitTask(Startup::run(engine));
        QQuickWindow* root = window(engine);
        QVERIFY(root);
        const QString shown = root->property("startupError").toString();
        QVERIFY2(shown.startsWith("Could not open the preferences store"), qPrintable(shown));
        QVERIFY(console.contains("Vantora Player cannot start: Could not open the preferences store"));
        QCOMPARE(Navigator::instance().depth(), 0);

        QVERIFY(QTest::qWaitForWindowExposed(root));
        QQuickItem* quit = nullptr;
        QTRY_VERIFY((quit = root->findChild<QQuickItem*>("quitButton")));
        QVERIFY(quit->isVisible());
        QCOMPARE(quit->property("text").toString(), QString("Quit"));
        root->grabWindow().save(QCoreApplication::applicationDirPath() + "/startup-error.png");
        QMetaObject::invokeMethod(quit, "clicked");
        QTRY_COMPARE(exits.size(), 1);
        QCOMPARE(exits.first().first().toInt(), Startup::kStoreUnavailableExitCode);
        blocker.remove();
    }

    // When the window's content cannot be built (a Qt module missing on this machine, say) the app ends
    // with the start-up failure line instead of leaving an empty window.
    void contentThatCannotBeBuiltEndsTheApp() {
        struct Redirect : QQmlAbstractUrlInterceptor {
            QUrl intercept(const QUrl& url, DataType) override {
                return url.fileName() == "AppContent.qml" ? QUrl("qrc:/nowhere/AppContent.qml") : url;
            }
        } redirect;
        LogCapture console;
        QQmlApplicationEngine engine;
        engine.addUrlInterceptor(&redirect);
        QSignalSpy exits(&engine, &QQmlEngine::exit);
        // Not awaited in a nested event loop: the engine's exit quits the loop that runs.
        const QCoro::Task<> starting = Startup::run(engine);
        QVERIFY(window(engine));
        QTRY_COMPARE(exits.size(), 1);
        QCOMPARE(exits.first().first().toInt(), 1);
        QVERIFY(console.contains("Vantora Player cannot start: the main window could not be created"));
        QTRY_VERIFY(starting.isReady());
        QCOMPARE(exits.size(), 1);
        Navigator::instance().pop();
    }

    // Quitting closes the screens, top first, as popping them would: the player hands over its place
    // while the store is still open.
    void quittingClosesEveryScreen() {
        class RecordingScreen : public Screen {
        public:
            RecordingScreen(QString name, QStringList& closed) : m_name(std::move(name)), m_closed(closed) {}
            QUrl viewUrl() const override { return {}; }
            void dispose() override { m_closed << m_name; }

        private:
            QString m_name;
            QStringList& m_closed;
        };
        QuitSignals::install();
        QStringList closed;
        Navigator::instance().push(new RecordingScreen("below", closed));
        Navigator::instance().push(new RecordingScreen("top", closed));
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(closed, QStringList({"top", "below"}));
        QCOMPARE(Navigator::instance().depth(), 0);
    }

#ifdef Q_OS_UNIX
    // The real app, ended the way a desktop session or a terminal ends it.
    void signalClosesTheAppLikeItsWindow_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("name");
        QTest::newRow("session ends") << int(SIGTERM) << "SIGTERM";
        QTest::newRow("Ctrl+C") << int(SIGINT) << "SIGINT";
        QTest::newRow("terminal hangs up") << int(SIGHUP) << "SIGHUP";
    }
    void signalClosesTheAppLikeItsWindow() {
        QFETCH(int, signal);
        QFETCH(QString, name);
        QDir().mkpath(m_home->filePath("config/Vantora/Vantora Player"));
        QFile ini(m_home->filePath("config/Vantora/Vantora Player/vantora.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("version_service_url = http://127.0.0.1:1/seller/version.php\n"); // refused at once
        ini.close();

        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* folder : {"data", "config", "cache"})
            environment.insert(QStringLiteral("XDG_%1_HOME").arg(QString(folder).toUpper()),
                               m_home->filePath(folder));
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(VANTORA_PLAYER_BINARY, {});
        QVERIFY(app.waitForStarted());
        QByteArray console;
        const auto readConsole = [&] {
            app.waitForReadyRead(100);
            console += app.readAll();
            return console;
        };
        QTRY_VERIFY_WITH_TIMEOUT(readConsole().contains("Version Checking Started"), 60000);
        const QString store = m_home->filePath("data/Vantora/Vantora Player/prefs.sqlite");
        QVERIFY2(QFile::exists(store + "-wal"), "the store is open in write-ahead mode");

        ::kill(pid_t(app.processId()), signal);
        QVERIFY(app.waitForFinished(60000));
        console += app.readAll();
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QVERIFY2(console.contains(QStringLiteral("Received %1; closing Vantora Player").arg(name).toUtf8()),
                 console.constData());
        // SQLite folds its log into the file and removes it only when the store is closed properly.
        QVERIFY2(!QFile::exists(store + "-wal"), "the store was not closed");
    }
#endif
};

int main(int argc, char* argv[]) {
    Startup::chooseGraphics();
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material")); // as the application does
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startup.moc"
