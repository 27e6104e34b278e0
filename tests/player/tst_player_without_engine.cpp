/*
 * Checks that a missing libmpv turns into a clear error instead of a crash. The first test builds
 * an MpvPlayer directly and expects an AppError that names the library; the second opens a whole
 * player screen and expects the same reason in its error text, with no player behind it.
 */
#include "core/AppError.h"
#include "core/AppSettings.h"
#include "core/PrefsHelper.h"
#include "core/StoredCredentials.h"
#include "playback/MpvLibrary.h"
#include "playback/MpvPlayer.h"
#include "screens/player/VideoPlayerScreen.h"
#include "support/Await.h"
#include "support/FakePortal.h"
#include "support/LoadedLibraries.h"
#include "support/LogCapture.h"
#include "support/SavedSignIn.h"
#include "ui/Navigator.h"

#include <QTemporaryDir>
#include <QtTest>

// A machine where libmpv cannot be loaded: the test runs with a file of libmpv's name that is no
// library first on the search path. Players fail the way any player that cannot start fails.
class PlayerWithoutEngineTest : public QObject {
    Q_OBJECT

private slots:
    void aPlayerCannotBeMadeAndSaysWhy() {
        LogCapture console;
        // Two attempts, because both must throw the full reason while the console, counted after
        // the loop, must carry the notice once and not once per attempt.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            try {
                MpvPlayer player(MpvPlayer::Output::None);
                QFAIL("a player was made without libmpv");
            } catch (const AppError& e) {
                QVERIFY2(e.message().startsWith("libmpv could not be loaded: "), qPrintable(e.message()));
                QVERIFY2(e.message().contains(Mpv::libraryName()), qPrintable(e.message()));
            }
        }
        // A real libmpv brings FFmpeg's libraries in with it, so the absence of libavcodec shows
        // that no real engine was loaded by another route.
        QVERIFY(!isLibraryLoaded("libavcodec.so"));
        QCOMPARE(console.count("Playback will not work: libmpv could not be loaded: "), 1);
    }

    void thePlayerScreenShowsTheError() {
        QTemporaryDir dir;
        FakePortal portal;
        PrefsHelper::resetForTests();
        StoredCredentials::resetForTests();
        awaitTask(PrefsHelper::init(dir.filePath("prefs.sqlite")));
        AppSettings settings = AppSettings::builtIn();
        settings.portalBaseUrl = portal.baseUrl();
        AppSettings::install(settings);
        awaitTask(saveSignIn("viewer", "pw"));
        Channel movie;
        movie.name = QStringLiteral("Dune");
        movie.streamId = 10;
        movie.streamType = QStringLiteral("movie");
        movie.containerExtension = QStringLiteral("mkv");

        auto* screen = new VideoPlayerScreen(movie, std::nullopt, false);
        Navigator::instance().push(screen);
        // Failure has to end the loading state too, or the screen would wait for ever.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 10000);
        QVERIFY2(screen->errorMessage().startsWith("Error initializing player: ") &&
                     screen->errorMessage().contains("libmpv could not be loaded"),
                 qPrintable(screen->errorMessage()));
        QVERIFY(!screen->player());
        Navigator::instance().pop();
        // Deletes the popped screen now, before the portal and the temporary folder it used go out
        // of scope.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PrefsHelper::resetForTests();
    }
};

QTEST_GUILESS_MAIN(PlayerWithoutEngineTest)
#include "tst_player_without_engine.moc"
