#include "app/Startup.h"
#include "core/ProtectedValues.h"
#include "core/StoredCredentials.h"
#include "playback/MpvPlayer.h"
#include "screens/catchup/CatchupVideoPlayerScreen.h"
#include "screens/player/EpgListing.h"
#include "screens/player/VideoPlayerScreen.h"
#include "support/Await.h"
#include "support/DrawnContent.h"
#include "support/LoadedLibraries.h"
#include "support/LogCapture.h"
#include "ui/Navigator.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>
#include <qt6keychain/keychain.h>

Q_IMPORT_QML_PLUGIN(VantoraPlugin)

namespace {
// An account of the demo portal.
constexpr auto kUser = "demo";
constexpr auto kPassword = "vantora-demo";
} // namespace

// A new user's whole way through the app with the keyboard alone, against the demo portal that ./run
// starts, in a fresh profile. The app runs in this process through the start-up of the binary (same
// steps, same QML) so that keys go to its window as real key events and its screens can be watched.
class KeyboardJourneyTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
    QProcess m_portal;
    std::unique_ptr<LogCapture> m_console;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    int m_shot = 0;

    QQuickWindow* window() { return qobject_cast<QQuickWindow*>(m_engine->rootObjects().value(0)); }
    QObject* top() { return Navigator::instance().top(); }
    QString topName() { return top() ? QString(top()->metaObject()->className()) : QString("<none>"); }
    QQuickItem* focused() { return window()->activeFocusItem(); }

    // The focused item or the nearest item around it with this object name.
    static QQuickItem* within(QQuickItem* item, const QString& name) {
        for (QQuickItem* i = item; i; i = i->parentItem())
            if (i->objectName() == name)
                return i;
        return nullptr;
    }
    QString describeFocus() {
        QStringList path;
        for (QQuickItem* i = focused(); i && path.size() < 6; i = i->parentItem())
            path << QStringLiteral("%1(%2)").arg(i->metaObject()->className(), i->objectName());
        return path.join(" < ");
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(window(), k, modifiers); }
    void type(const char* text) {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(window(), *c);
    }
    // Presses Tab until the focus is on (or inside) the item of that name.
    bool tabTo(const QString& name, int limit = 80) {
        for (int i = 0; i < limit; ++i) {
            if (focused() && within(focused(), name))
                return true;
            key(Qt::Key_Tab);
        }
        return focused() && within(focused(), name);
    }
    // Saves the window's picture; the named items must be drawn in it (not only be in the tree), and no
    // text on screen may be read as markup. What is wrong is kept for the end of the journey.
    void snapshot(const QString& name, const QStringList& drawn = {}) {
        QTest::qWait(700); // screen transitions run 300 ms, content fades in over up to 600 ms
        const QImage picture = window()->grabWindow();
        picture.save(QStringLiteral("%1/journey-%2-%3.png")
                         .arg(QCoreApplication::applicationDirPath())
                         .arg(++m_shot)
                         .arg(name));
        for (const QString& item : drawn)
            if (const QString why = whyNotDrawn(visibleItemNamed(window()->contentItem(), item), picture);
                !why.isEmpty())
                m_problems << name + ": " + item + ": " + why;
        for (const QString& text : textsReadAsMarkup(window()->contentItem()))
            m_problems << name + ": read as markup: " + text;
    }
    QStringList m_problems;
    bool topIs(const char* className) { return top() && topName() == QLatin1String(className); }
    // The top screen has its data and its view (a pushed screen's view is built over a few frames).
    bool loaded() {
        QObject* stack = window()->findChild<QObject*>("screenStack");
        QObject* host = stack ? stack->property("currentItem").value<QObject*>() : nullptr;
        return top() && !top()->property("isLoading").toBool() && host &&
               host->property("item").value<QObject*>();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        for (const char* folder : {"data", "config", "cache"})
            qputenv(qPrintable(QStringLiteral("XDG_%1_HOME").arg(QString(folder).toUpper())),
                    m_home.filePath(folder).toUtf8());

        // The demo portal, and the settings ./run writes for its profile.
        m_portal.setProcessChannelMode(QProcess::MergedChannels);
        m_portal.start(VANTORA_DEMO_PORTAL, {"--port", "0", "--print-settings"});
        QVERIFY(m_portal.waitForStarted());
        QByteArray portalConsole;
        QTRY_VERIFY_WITH_TIMEOUT((portalConsole += m_portal.readAll()).contains("Demo portal listening on"),
                                 60000);
        QByteArray ini;
        for (const QByteArray& line : portalConsole.split('\n'))
            if (line.startsWith('[') || line.contains("_url=") || line.startsWith("metadata_api_key="))
                ini += line + '\n';
        ini += "protection_key_store=key-file\n";
        const QString config = m_home.filePath("config/Vantora/Vantora Player");
        QVERIFY(QDir().mkpath(config));
        QFile file(config + "/vantora.ini");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
        file.close();

        Startup::prepareApplication();
    }

    void cleanupTestCase() {
        while (Navigator::instance().depth() > 0)
            Navigator::instance().pop();
        m_engine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_portal.terminate();
        m_portal.waitForFinished(10000);
    }

    void wholeJourneyByKeys() {
        m_console = std::make_unique<LogCapture>();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        awaitTask(Startup::run(*m_engine));
        QVERIFY(window());
        QVERIFY(QTest::qWaitForWindowExposed(window()));

        // Sign in: the user name field has the cursor once the form has come in; Tab, password, Enter.
        QVERIFY(topIs("PlaylistInputScreen"));
        QTRY_VERIFY2_WITH_TIMEOUT(focused() && within(focused(), "usernameField"),
                                  qPrintable(describeFocus()), 20000);
        type(kUser);
        key(Qt::Key_Tab);
        QVERIFY2(within(focused(), "passwordField"), qPrintable(describeFocus()));
        type(kPassword);
        snapshot("sign-in");
        key(Qt::Key_Return);
        QTRY_VERIFY2_WITH_TIMEOUT(topIs("CategorySelectionScreen") && loaded(), qPrintable(topName()), 60000);
        snapshot("home");
        // Browsing has not paid for the playback engine: libmpv comes with the first player.
        QVERIFY(!isLibraryLoaded("libmpv.so"));
        // The profile keeps its key in the key file, as ./run's setting says, even with a keyring here.
        const QString store = m_home.filePath("data/Vantora/Vantora Player/prefs.sqlite");
        QVERIFY(QFile::exists(ProtectedValues::keyFilePath(store)));
        QCOMPARE(QFile::permissions(ProtectedValues::keyFilePath(store)) &
                     ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        QKeychain::ReadPasswordJob keyring(ProtectedValues::keychainService());
        keyring.setAutoDelete(false);
        keyring.setKey(ProtectedValues::keychainKey(store));
        QSignalSpy answered(&keyring, &QKeychain::Job::finished);
        keyring.start();
        QVERIFY(answered.wait(10000));
        QVERIFY2(keyring.error() != QKeychain::NoError, "the key went into the credential store");

        // A movie: Movie Collection, the second card, played past 30 s, left, opened again and resumed.
        QVERIFY2(tabTo("quickAccess1"), qPrintable(describeFocus()));
        key(Qt::Key_Return);
        QTRY_VERIFY2_WITH_TIMEOUT(topIs("ChannelListScreen") && loaded(), qPrintable(topName()), 20000);
        QVERIFY2(tabTo("channelGrid"), qPrintable(describeFocus()));
        key(Qt::Key_Right); // the second card
        snapshot("movies");
        key(Qt::Key_Return);
        QTRY_VERIFY2_WITH_TIMEOUT(topIs("VideoPlayerScreen"), qPrintable(topName()), 20000);
        auto* movie = qobject_cast<VideoPlayerScreen*>(top());
        QTRY_VERIFY_WITH_TIMEOUT(movie->player() && loaded(), 20000);
        QVERIFY(isLibraryLoaded("libmpv.so"));
        key(Qt::Key_Space); // a movie opens paused
        // The first press can go unanswered while the player settles (seen once in many runs, the
        // cause not yet known); a second press must then play it, as a user would press again.
        if (!QTest::qWaitFor([&] { return movie->player()->playing(); }, 5000))
            key(Qt::Key_Space);
        QTRY_VERIFY2_WITH_TIMEOUT(movie->player()->playing(), qPrintable(describeFocus()), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(movie->player()->position() > 1, 20000);
        const QString movieName = movie->property("title").toString();
        for (int i = 0; i < 4; ++i)
            key(Qt::Key_Right);
        QTRY_VERIFY2_WITH_TIMEOUT(movie->player()->position() > 40,
                                  qPrintable(QString::number(movie->player()->position())), 20000);
        snapshot("movie");
        key(Qt::Key_Escape);
        QTRY_VERIFY2_WITH_TIMEOUT(topIs("ChannelListScreen"), qPrintable(topName()), 20000);
        // Back on the grid, the same card still has the focus.
        QTRY_VERIFY2(focused() && within(focused(), "channelGrid"), qPrintable(describeFocus()));
        key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(top()->property("resumePromptOpen").toBool(), 20000);
        QCOMPARE(top()->property("resumePrompt").toMap().value("name").toString(), movieName);
        snapshot("resume-prompt");
        // The prompt opens on its main button.
        QTRY_VERIFY2(focused() && within(focused(), "resumeButton"), qPrintable(describeFocus()));
        key(Qt::Key_Return);
        QTRY_VERIFY2_WITH_TIMEOUT(topIs("VideoPlayerScreen"), qPrintable(topName()), 20000);
        movie = qobject_cast<VideoPlayerScreen*>(top());
        QTRY_VERIFY_WITH_TIMEOUT(movie->player() && movie->player()->position() > 38, 20000);
        snapshot("movie-resumed");
        key(Qt::Key_Escape);
        QTRY_VERIFY2_WITH_TIMEOUT(topIs("ChannelListScreen"), qPrintable(topName()), 20000);
        key(Qt::Key_Escape);
        QTRY_VERIFY2_WITH_TIMEOUT(topIs("CategorySelectionScreen"), qPrintable(topName()), 20000);

        // A series: Web Series, the first card, its first season unfolded, its first episode.
        QVERIFY2(tabTo("quickAccess2"), qPrintable(describeFocus()));
        key(Qt::Key_Return);
        QTRY_VERIFY2_WITH_TIMEOUT(topIs("ChannelListScreen") && loaded(), qPrintable(topName()), 20000);
        QVERIFY2(tabTo("channelGrid"), qPrintable(describeFocus()));
        key(Qt::Key_Return);
        QTRY_VERIFY2_WITH_TIMEOUT(topIs("SeriesDetailScreen") && loaded(), qPrintable(topName()), 20000);
        QVERIFY(top()->property("hasSeriesInfo").toBool());
        QVERIFY2(tabTo("seasonHeader"), qPrintable(describeFocus()));
        key(Qt::Key_Space);
        QVERIFY2(tabTo("episodeCard"), qPrintable(describeFocus()));
        snapshot("series");
        key(Qt::Key_Return);
        QTRY_VERIFY2_WITH_TIMEOUT(topIs("VideoPlayerScreen"), qPrintable(topName()), 20000);
        auto* episode = qobject_cast<VideoPlayerScreen*>(top());
        QTRY_VERIFY_WITH_TIMEOUT(episode->player() && loaded(), 20000);
        if (!episode->player()->playing())
            key(Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(episode->player()->position() > 1, 20000);
        snapshot("episode");
        key(Qt::Key_Escape);
        QTRY_VERIFY2_WITH_TIMEOUT(topIs("SeriesDetailScreen"), qPrintable(topName()), 20000);
        key(Qt::Key_Escape);
        QTRY_VERIFY2_WITH_TIMEOUT(topIs("ChannelListScreen"), qPrintable(topName()), 20000);
        key(Qt::Key_Escape);
        QTRY_VERIFY2_WITH_TIMEOUT(topIs("CategorySelectionScreen"), qPrintable(topName()), 20000);

        // A live channel with its guide, and from the guide a programme of its archive.
        QVERIFY2(tabTo("quickAccess0"), qPrintable(describeFocus()));
        key(Qt::Key_Return);
        QTRY_VERIFY2_WITH_TIMEOUT(topIs("ChannelListScreen") && loaded(), qPrintable(topName()), 20000);
        QVERIFY2(tabTo("channelGrid"), qPrintable(describeFocus()));
        key(Qt::Key_Return);
        QTRY_VERIFY2_WITH_TIMEOUT(topIs("VideoPlayerScreen"), qPrintable(topName()), 20000);
        auto* live = qobject_cast<VideoPlayerScreen*>(top());
        QVERIFY(live->isLive());
        QTRY_VERIFY_WITH_TIMEOUT(live->player() && live->player()->position() > 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(live->epgListings()->rowCount() > 0, 20000);
        snapshot("live");
        QVERIFY2(tabTo("catchupTvButton"), qPrintable(describeFocus()));
        key(Qt::Key_Return);
        QTRY_VERIFY2_WITH_TIMEOUT(topIs("CatchupTVScreen") && loaded(), qPrintable(topName()), 20000);
        QVERIFY(!top()->property("hasError").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(top()->property("programmes").value<QAbstractItemModel*>()->rowCount() > 0,
                                 20000);
        // Tab through the programmes to the first one that can be played.
        bool onPlayable = false;
        for (int i = 0; i < 80 && !onPlayable; ++i) {
            key(Qt::Key_Tab);
            QQuickItem* card = within(focused(), "catchupCard");
            onPlayable = card && card->property("playable").toBool();
        }
        QVERIFY2(onPlayable, qPrintable(describeFocus()));
        snapshot("catch-up-guide", {"dateSidebar", "dateEntry", "catchupCard"});
        key(Qt::Key_Return);
        QTRY_VERIFY2_WITH_TIMEOUT(topIs("CatchupVideoPlayerScreen"), qPrintable(topName()), 20000);
        auto* programme = qobject_cast<CatchupVideoPlayerScreen*>(top());
        QTRY_VERIFY_WITH_TIMEOUT(programme->player() && programme->player()->position() > 1, 20000);
        snapshot("catch-up-programme");
        key(Qt::Key_Escape);
        QTRY_VERIFY2_WITH_TIMEOUT(topIs("CatchupTVScreen"), qPrintable(topName()), 20000);
        key(Qt::Key_Escape);
        QTRY_VERIFY2_WITH_TIMEOUT(topIs("VideoPlayerScreen"), qPrintable(topName()), 20000);
        key(Qt::Key_Escape);
        QTRY_VERIFY2_WITH_TIMEOUT(topIs("ChannelListScreen"), qPrintable(topName()), 20000);
        key(Qt::Key_Escape);
        QTRY_VERIFY2_WITH_TIMEOUT(topIs("CategorySelectionScreen"), qPrintable(topName()), 20000);

        // The account page, and signing out from it.
        QVERIFY2(tabTo("accountButton"), qPrintable(describeFocus()));
        key(Qt::Key_Return);
        QTRY_VERIFY2_WITH_TIMEOUT(topIs("AccountDetailsScreen") && loaded(), qPrintable(topName()), 20000);
        QCOMPARE(top()->property("username").toString(), QString(kUser));
        snapshot("account");
        QVERIFY2(tabTo("logoutButton"), qPrintable(describeFocus()));
        key(Qt::Key_Return);
        QTRY_VERIFY(top()->property("logoutConfirmOpen").toBool());
        QTRY_VERIFY2(focused() && within(focused(), "cancelButton"), qPrintable(describeFocus()));
        key(Qt::Key_Tab);
        QVERIFY2(within(focused(), "confirmLogoutButton"), qPrintable(describeFocus()));
        key(Qt::Key_Return);
        QTRY_VERIFY2_WITH_TIMEOUT(topIs("PlaylistInputScreen"), qPrintable(topName()), 20000);
        QVERIFY(!awaitTask(StoredCredentials::isComplete()));
        snapshot("signed-out");

        // No console line ever held the password, plain or as it goes into URLs.
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(kPassword));
        for (const QString& line : m_console->lines())
            QVERIFY2(!line.contains(kPassword) && !line.contains(encoded), qPrintable(line));
        QVERIFY(m_console->lines().size() > 10); // the journey was logged at all
        QVERIFY2(m_problems.isEmpty(), qPrintable(m_problems.join('\n')));
        m_console.reset();
    }
};

int main(int argc, char* argv[]) {
    Startup::prepareProcess();
    QGuiApplication app(argc, argv);
    KeyboardJourneyTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_keyboard_journey.moc"
