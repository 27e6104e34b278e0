#include "app/Startup.h"
#include "core/PrefsHelper.h"
#include "screens/signin/PlaylistInputScreen.h"
#include "support/LogCapture.h"
#include "ui/Navigator.h"

#include "support/Await.h"
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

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
        QQmlApplicationEngine engine;
        awaitTask(Startup::run(engine));
        QQuickWindow* root = window(engine);
        QVERIFY(root);
        QCOMPARE(root->title(), QString("Vantora Player"));
        QCOMPARE(Navigator::instance().depth(), 1);
        QVERIFY(qobject_cast<PlaylistInputScreen*>(Navigator::instance().top()));
        QVERIFY(QFile::exists(m_home->filePath("data/Vantora/Vantora Player/prefs.sqlite")));
        QVERIFY(QTest::qWaitForWindowExposed(root));
        QTRY_VERIFY(root->findChild<QQuickItem*>() != nullptr);
        root->grabWindow().save(QCoreApplication::applicationDirPath() + "/startup.png");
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
        auto* quit = root->findChild<QQuickItem*>("quitButton");
        QVERIFY(quit);
        QVERIFY(quit->isVisible());
        QCOMPARE(quit->property("text").toString(), QString("Quit"));
        root->grabWindow().save(QCoreApplication::applicationDirPath() + "/startup-error.png");
        QMetaObject::invokeMethod(quit, "clicked");
        QTRY_COMPARE(exits.size(), 1);
        QCOMPARE(exits.first().first().toInt(), Startup::kStoreUnavailableExitCode);
        blocker.remove();
    }
};

int main(int argc, char* argv[]) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startup.moc"
