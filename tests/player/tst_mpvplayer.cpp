#include "core/AppSettings.h"
#include "playback/MpvLibrary.h"
#include "playback/MpvPlayer.h"
#include "support/Await.h"
#include "support/FakePortal.h"
#include "support/LoadedLibraries.h"
#include "support/LogCapture.h"

#include <QSignalSpy>
#include <QtTest>
#include <limits>

using namespace std::chrono_literals;

// The libmpv player on its own, against real libmpv (no picture, no sound) and media served over HTTP.
class MpvPlayerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<FakePortal> m_portal;

    QString url(const QString& path) const { return m_portal->baseUrl() + path; }

    // Runs open() and reports how it ended: "" on success, else the failure's text.
    static QString openOutcome(MpvPlayer& player, const QString& url, bool play, double start = 0) {
        try {
            awaitTask(player.open(url, play, start));
            return {};
        } catch (const StreamLoadError& e) {
            return "load: " + e.message();
        } catch (const AppError& e) {
            return "other: " + e.message();
        }
    }

    // Opens again and notes a failure; touches nothing but `failure` once it has waited.
    static QCoro::Task<> reopen(MpvPlayer& player, QString url, std::shared_ptr<QString> failure) {
        try {
            co_await player.open(url, true);
        } catch (const AppError& e) {
            if (e.message() != QLatin1String("The player was released"))
                *failure = e.message();
        }
    }

private slots:
    void init() {
        m_portal = std::make_unique<FakePortal>();
        m_portal->serveFile("/media/clip.mkv", VANTORA_TEST_MEDIA_DIR "/clip20s.mkv", "video/x-matroska");
        m_portal->serveFile("/media/clip.ts", VANTORA_TEST_MEDIA_DIR "/clip20s.ts", "video/mp2t");
        m_portal->serveFile("/media/subtitles.mkv", PLAYER_MEDIA_DIR "/subtitles.mkv", "video/x-matroska");
        m_portal->serveFile("/media/short.mkv", PLAYER_MEDIA_DIR "/short1s.mkv", "video/x-matroska");
        m_portal->serveFile("/media/short.ts", PLAYER_MEDIA_DIR "/short1s.ts", "video/mp2t");
        AppSettings::install(AppSettings::builtIn());
    }
    void cleanup() { m_portal.reset(); }

    // First of all, before any player: a launch that never plays does not pay for libmpv and the codecs
    // it brings. The first player loads them, and they stay for the players after it.
    void libmpvIsLoadedWithTheFirstPlayer() {
        QVERIFY(!isLibraryLoaded("libmpv.so"));
        QVERIFY(!isLibraryLoaded("libavcodec.so"));
        {
            MpvPlayer player(MpvPlayer::Output::None);
            QVERIFY(isLibraryLoaded("libmpv.so"));
            QVERIFY(isLibraryLoaded("libavcodec.so"));
        }
        QVERIFY(isLibraryLoaded("libmpv.so"));
        MpvPlayer player(MpvPlayer::Output::None);
        QCOMPARE(openOutcome(player, url("media/clip.mkv"), true), QString());
    }

    void opensPlayingOrPaused_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("play");
        QTest::newRow("mkv playing") << "media/clip.mkv" << true;
        QTest::newRow("mkv paused") << "media/clip.mkv" << false;
        QTest::newRow("ts playing") << "media/clip.ts" << true;
    }
    void opensPlayingOrPaused() {
        QFETCH(QString, path);
        QFETCH(bool, play);
        MpvPlayer player(MpvPlayer::Output::None);
        QVERIFY(player.videoOutputReady());
        QCOMPARE(openOutcome(player, url(path), play), QString());
        QTRY_VERIFY(qAbs(player.duration() - 20.0) < 0.5);
        QTRY_COMPARE(player.playing(), play);
        if (play) {
            QTRY_VERIFY_WITH_TIMEOUT(player.position() >= 1.0, 5000);
        } else {
            QTest::qWait(1200);
            QVERIFY(player.position() < 0.5);
        }
    }

    void openFromAPosition() {
        MpvPlayer player(MpvPlayer::Output::None);
        QCOMPARE(openOutcome(player, url("media/clip.mkv"), false, 12.0), QString());
        QTRY_VERIFY(qAbs(player.position() - 12.0) < 1.0);
    }

    void aStreamThatCannotLoadFailsTheOpenAndIsReported() {
        MpvPlayer player(MpvPlayer::Output::None);
        QSignalSpy errors(&player, &MpvPlayer::errorOccurred);
        QCOMPARE(openOutcome(player, url("live/viewer/pw/1.ts"), true), QString("load: loading failed"));
        QTRY_COMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), QString("loading failed"));
        QVERIFY(!player.playing());
    }

    // The engine refuses the request itself (an infinite start position): open fails at once, and the
    // failure is reported like any other, so that whoever follows the reports moves on.
    void aRequestTheEngineRefusesFailsTheOpenAndIsReported() {
        MpvPlayer player(MpvPlayer::Output::None);
        QSignalSpy errors(&player, &MpvPlayer::errorOccurred);
        const QString outcome =
            openOutcome(player, url("media/clip.mkv"), true, std::numeric_limits<double>::infinity());
        QVERIFY2(outcome.startsWith("load: libmpv refused start=inf"), qPrintable(outcome));
        QTRY_COMPARE(errors.size(), 1);
        QCOMPARE("load: " + errors.at(0).at(0).toString(), outcome);
        // The player is still usable.
        QCOMPARE(openOutcome(player, url("media/clip.mkv"), true), QString());
        QTRY_VERIFY(player.playing());
        QCOMPARE(errors.size(), 1);
    }

    // Stream URLs carry the password: a server whose certificate does not check out gets no request.
    void streamCertificatesAreChecked_data() {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("authority the system does not know") << false;
        QTest::newRow("authority given in stream_ca_file") << true;
    }
    void streamCertificatesAreChecked() {
        QFETCH(bool, trusted);
        FakePortal server(FakePortal::testCertificate());
        server.serveFile("/movie/", VANTORA_TEST_MEDIA_DIR "/clip20s.mkv", "video/x-matroska");
        QSignalSpy handshakes(&server, &FakePortal::tlsHandshakeStarted);
        AppSettings settings = AppSettings::builtIn();
        if (trusted)
            settings.streamCaFile = FakePortal::testAuthorityFile();
        AppSettings::install(settings);

        MpvPlayer player(MpvPlayer::Output::None);
        QSignalSpy errors(&player, &MpvPlayer::errorOccurred);
        QSignalSpy refused(&player, &MpvPlayer::certificateRefused);
        const QString outcome =
            openOutcome(player, server.baseUrl() + "movie/viewer/Hunter2-Pass/10.mkv", true);
        QVERIFY(handshakes.size() >= 1);
        if (trusted) {
            QCOMPARE(outcome, QString());
            QTRY_VERIFY_WITH_TIMEOUT(player.playing() && player.position() > 0.5, 5000);
            QVERIFY(server.requestCount() >= 1);
            QCOMPARE(refused.size(), 0);
        } else {
            QCOMPARE(outcome, "load: " + MpvPlayer::kCertificateRefused);
            QCOMPARE(refused.size(), 1);
            QTRY_COMPARE(errors.size(), 1);
            QCOMPARE(errors.at(0).at(0).toString(), MpvPlayer::kCertificateRefused);
            QCOMPARE(server.requestCount(), 0);
        }
    }

    // libmpv 2.3 (mpv 0.38) reads an index where older versions read loadfile's options, so the start
    // position rides on the start property, for that one load only.
    void startPositionIsForOneLoadOnly() {
        const unsigned long api = Mpv::api().client_api_version();
        const QString version = QStringLiteral("libmpv %1.%2").arg(api >> 16).arg(api & 0xffff);
        QCOMPARE(MpvPlayer::loadfileCommand("https://host/a.mkv"),
                 QList<QByteArray>({"loadfile", "https://host/a.mkv", "replace"}));

        MpvPlayer player(MpvPlayer::Output::None);
        QCOMPARE(openOutcome(player, url("media/clip.mkv"), true, 12.0), QString());
        QTRY_VERIFY2(player.position() >= 12.0 && player.position() < 14.0, qPrintable(version));
        const auto start = [&] {
            char* value = Mpv::api().get_property_string(player.sharedHandle().get(), "start");
            const QString text = QString::fromUtf8(value);
            Mpv::api().free(value);
            return text;
        };
        QTRY_COMPARE(start(), QString("none"));
        QTest::qWait(300);
        QVERIFY(player.position() >= 12.0); // dropping the property moves nothing
        QCOMPARE(openOutcome(player, url("media/clip.mkv"), false), QString());
        QTest::qWait(300);
        QVERIFY2(player.position() < 1.0, qPrintable(QString::number(player.position())));
    }

    // After the end of the media the same URL is opened again, playing, as the player screen does: at
    // once for a live stream, after a store round trip for a movie. The engine pauses an ended file by
    // itself once its sound has drained, before or after the reopen begins; the new file must play
    // every time, never stay paused at its start.
    void reopeningAfterTheEndPlaysEveryTime_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("live (ts)") << "media/short.ts";
        QTest::newRow("movie (mkv)") << "media/short.mkv";
    }
    void reopeningAfterTheEndPlaysEveryTime() {
        QFETCH(QString, path);
        MpvPlayer player(MpvPlayer::Output::None);
        int ends = 0;
        // Shared with the reopens: the last one may still be loading when this test ends.
        const auto failure = std::make_shared<QString>();
        connect(&player, &MpvPlayer::completed, &player, [&] {
            ++ends;
            const int delayMs = (ends * 67) % 400;
            QTimer::singleShot(delayMs, &player,
                               [&player, target = url(path), failure] { reopen(player, target, failure); });
        });
        QCOMPARE(openOutcome(player, url(path), true), QString());
        for (int round = 1; round <= 20; ++round) {
            QTRY_VERIFY2_WITH_TIMEOUT(ends == round,
                                      qPrintable(QStringLiteral("round %1: %2 at %3 s")
                                                     .arg(round)
                                                     .arg(player.playing() ? "playing" : "paused")
                                                     .arg(player.position())),
                                      5000);
            QCOMPARE(*failure, QString());
        }
    }

    void aNewerOpenReplacesOneStillLoading() {
        FakeReply slow;
        slow.delay = 1500ms;
        slow.body = "not media";
        m_portal->onPath("/media/slow.ts", slow);
        MpvPlayer player(MpvPlayer::Output::None);
        QSignalSpy errors(&player, &MpvPlayer::errorOccurred);
        QString first = "pending", second = "pending";
        auto opening = [](MpvPlayer& p, QString u, QString& outcome) -> QCoro::Task<> {
            try {
                co_await p.open(u, true);
                outcome = "";
            } catch (const StreamLoadError& e) {
                outcome = "load: " + e.message();
            } catch (const AppError& e) {
                outcome = "other: " + e.message();
            }
        };
        auto a = opening(player, url("media/slow.ts"), first);
        QTest::qWait(100);
        auto b = opening(player, url("media/clip.mkv"), second);
        QTRY_VERIFY(first != "pending" && second != "pending");
        QVERIFY2(first.startsWith("other: "), qPrintable(first));
        QCOMPARE(second, QString());
        QCOMPARE(errors.size(), 0);
    }

    void endOfMediaIsReportedOnce() {
        MpvPlayer player(MpvPlayer::Output::None);
        QSignalSpy completed(&player, &MpvPlayer::completed);
        QCOMPARE(openOutcome(player, url("media/clip.mkv"), true, 18.5), QString());
        QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 8000);
        QTest::qWait(300);
        QCOMPARE(completed.size(), 1);
        // The engine keeps the last frame, paused, until told otherwise.
        QVERIFY(!player.playing());
    }

    void engineLinesGoThroughTheMaskedConsole() {
        {
            // FFmpeg's lines once went to stderr unmasked after the first core of the process had ended.
            MpvPlayer ended(MpvPlayer::Output::None);
            openOutcome(ended, url("media/clip.mkv"), false);
        }
        LogCapture console;
        MpvPlayer player(MpvPlayer::Output::None);
        openOutcome(player, url("movie/viewer/Hunter2-Pass/10.mkv"), true);
        QTRY_VERIFY(console.contains("mpv [stream] Failed to open"));
        QTRY_VERIFY(console.contains("mpv [ffmpeg] http: HTTP error 404"));
        QVERIFY(console.contains("/movie/viewer/****/10.mkv"));
        QVERIFY(!console.joined().contains("Hunter2-Pass"));
    }

    void settingsComeBackFromTheEngine() {
        MpvPlayer player(MpvPlayer::Output::None);
        QCOMPARE(openOutcome(player, url("media/clip.mkv"), false), QString());
        player.setSpeed(1.5);
        player.setVolume(40);
        player.setMuted(true);
        QTRY_COMPARE(player.speed(), 1.5);
        QTRY_COMPARE(player.volume(), 40.0);
        QTRY_VERIFY(player.muted());
        player.setVolume(250); // beyond the top: full volume
        QTRY_COMPARE(player.volume(), 100.0);
        player.play();
        QTRY_VERIFY(player.playing());
        player.pause();
        QTRY_VERIFY(!player.playing());
        player.seek(9.0);
        QTRY_VERIFY(qAbs(player.position() - 9.0) < 1.0);
    }

    void subtitleTracksAndTheirChoice() {
        MpvPlayer player(MpvPlayer::Output::None);
        QCOMPARE(openOutcome(player, url("media/subtitles.mkv"), false), QString());
        QTRY_COMPARE(player.subtitleTracks().size(), 5);
        const QList<MediaTrack> tracks = player.subtitleTracks();
        QCOMPARE(tracks[0].id, QString("auto"));
        QCOMPARE(tracks[1].id, QString("no"));
        QCOMPARE(tracks[2].language, std::optional<QString>("ger"));
        QCOMPARE(tracks[2].title, std::optional<QString>("Forced"));
        QCOMPARE(tracks[3].language, std::optional<QString>("eng"));
        QCOMPARE(tracks[4].language, std::nullopt);
        QCOMPARE(player.audioTracks().size(), 3);
        QCOMPARE(player.audioTracks()[2].channels, std::optional<int>(1));

        player.setSubtitleTrack(tracks[3]);
        QTRY_COMPARE(player.subtitleTrackId(), tracks[3].id);
        player.setSubtitleTrack(tracks[1]);
        QTRY_COMPARE(player.subtitleTrackId(), QString("no"));
    }

    void waitingForAVideoOutputEndsWhenThePlayerGoes() {
        auto player = std::make_unique<MpvPlayer>(MpvPlayer::Output::Render);
        QVERIFY(!player->videoOutputReady());
        QString outcome = "pending";
        auto waiting = [](MpvPlayer& p, QString& result) -> QCoro::Task<> {
            try {
                co_await p.waitForVideoOutput();
                result = "ready";
            } catch (const AppError& e) {
                result = e.message();
            }
        };
        auto task = waiting(*player, outcome);
        QTest::qWait(50);
        QCOMPARE(outcome, QString("pending"));
        player.reset();
        QTRY_COMPARE(outcome, QString("The player was released"));
    }
};

QTEST_GUILESS_MAIN(MpvPlayerTest)
#include "tst_mpvplayer.moc"
