#include "core/Logging.h"
#include "support/LogCapture.h"

#include <QtTest>

class LoggingTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Logging::clearSecretsForTests(); }

    void mask_data() {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("password query")
            << ""
            << "GET https://p.tv/player_api.php?username=bob&password=a%26b&action=get_series"
            << "GET https://p.tv/player_api.php?username=bob&password=****&action=get_series";
        QTest::newRow("password last") << ""
                                       << "https://p.tv/get.php?username=u&password=xyz"
                                       << "https://p.tv/get.php?username=u&password=****";
        QTest::newRow("api key") << ""
                                 << "https://api.tmdb/3/movie/5?api_key=abc123&language=en"
                                 << "https://api.tmdb/3/movie/5?api_key=****&language=en";
        QTest::newRow("stream path") << ""
                                     << "Stream URL => https://p.tv/movie/bob/pw/77.mkv"
                                     << "Stream URL => https://p.tv/movie/bob/****/77.mkv";
        QTest::newRow("stream path under a folder") << ""
                                                    << "https://p.tv/iptv/live/bob/pw/1.ts"
                                                    << "https://p.tv/iptv/live/bob/****/1.ts";
        QTest::newRow("registered secret anywhere") << "Hunter2!"
                                                    << "mpv: failed to open Hunter2! now"
                                                    << "mpv: failed to open **** now";
        QTest::newRow("registered secret encoded") << "a&b c"
                                                   << "[ffmpeg] http://h/series/u/a%26b%20c/9.mkv: 404"
                                                   << "[ffmpeg] http://h/series/u/****/9.mkv: 404";
        QTest::newRow("registered secret lower-case encoding") << "a/b"
                                                               << "opening x/a%2fb/y"
                                                               << "opening x/****/y";
        QTest::newRow("nothing to mask") << ""
                                         << "Loading from cache"
                                         << "Loading from cache";
    }
    void mask() {
        QFETCH(QString, secret);
        QFETCH(QString, line);
        Logging::registerSecret(secret);
        QTEST(Logging::mask(line), "expected");
    }

    void everyConsoleLineIsMasked() {
        LogCapture console;
        Logging::registerSecret("TopSecret-77");
        qInfo() << "plain line";
        qWarning() << "warning with TopSecret-77 inside";
        qInfo().noquote() << "https://p.tv/live/u/TopSecret-77/1.ts";
        QVERIFY(console.contains("plain line"));
        QVERIFY(console.contains("warning with **** inside"));
        QVERIFY(!console.joined().contains("TopSecret-77"));
    }
};

QTEST_GUILESS_MAIN(LoggingTest)
#include "tst_logging.moc"
