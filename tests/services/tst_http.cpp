/*
 * Checks HttpClient, response decoding, the URL and redirect rules and the interface's image
 * network, largely over real sockets. A typical test gives a FakePortal a handler that builds the
 * reply, starts a get(), waits with awaitTask() and examines the response or the exception.
 * Several handlers capture local variables by reference, so changing the body or location changes
 * the next answer of the same server. Where a request must not go out, the target's own count of
 * connections or requests is the evidence. Tests that keep a task in hand poll it with QTRY
 * macros, which keep the event loop running meanwhile.
 */
#include "core/AppError.h"
#include "core/AppSettings.h"
#include "core/Clock.h"
#include "services/HttpClient.h"
#include "services/ResponseText.h"
#include "support/FakePortal.h"
#include "ui/ImageNetwork.h"

#include "support/Await.h"
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test runs the private slots as tests; one with a partner of the same name ending in _data
// runs once per row of that table.
class HttpTest : public QObject {
    Q_OBJECT

    // An IPv4 address of this machine that is not loopback; null when there is none.
    static QHostAddress outsideAddress() {
        // The first match wins, in the order Qt lists the addresses. Callers check the result with
        // isNull() and skip when nothing was found.
        for (const QHostAddress& address : QNetworkInterface::allAddresses())
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
                return address;
        return {};
    }

private slots:
    void bodyTextByCharset_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // empty: decoding must fail
        // The same two bytes appear in several rows because the charset alone decides the result:
        // C3 A9 is two characters in Latin-1 but the single character é in UTF-8.
        QTest::newRow("no charset is latin-1")
            << QByteArray("application/json") << QByteArray("\xC3\xA9") << "Ã©";
        QTest::newRow("no header is latin-1") << QByteArray() << QByteArray("\xE9t\xE9") << "été";
        QTest::newRow("utf-8") << QByteArray("application/json; charset=utf-8") << QByteArray("\xC3\xA9")
                               << "é";
        // The parameter name has a capital and the value is quoted, so the header has to be
        // matched without regard to case and the quotes removed.
        QTest::newRow("UTF-8 quoted")
            << QByteArray("text/plain;Charset=\"UTF-8\"") << QByteArray("\xC3\xA9") << "é";
        // C3 opens a two-byte UTF-8 sequence, but a quotation mark follows instead of a
        // continuation byte. Decoding must throw rather than put in a replacement character.
        QTest::newRow("utf-8 malformed")
            << QByteArray("application/json; charset=utf-8") << QByteArray("[\"\xC3\"]") << "";
        QTest::newRow("iso-8859-1") << QByteArray("application/json; charset=ISO-8859-1")
                                    << QByteArray("\xE9") << "é";
        QTest::newRow("us-ascii") << QByteArray("application/json; charset=us-ascii") << QByteArray("[1]")
                                  << "[1]";
        QTest::newRow("us-ascii high byte")
            << QByteArray("application/json; charset=us-ascii") << QByteArray("\xE9") << "";
        // Windows-1252 maps byte 80 to the euro sign. Expecting U+0080 instead pins down that an
        // unlisted charset is read as Latin-1, not by its own table.
        QTest::newRow("other charset is latin-1")
            << QByteArray("text/html; charset=windows-1252") << QByteArray("\x80") << QString(QChar(0x80));
    }
    void bodyTextByCharset() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // Through a real server, so the header is the one the client received.
        FakePortal server;
        server.setHandler([&](const FakeRequest&) {
            FakeReply reply{200, body};
            reply.contentType = contentType;
            return reply;
        });
        const HttpResponse response = awaitTask(HttpClient::shared().get(server.baseUrl() + "x"));
        if (expected.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(FormatError, response.text());
        } else {
            QCOMPARE(response.text(), expected);
            // utf8() must convert and not just hand back the body: for the Latin-1 bytes E9 74 E9
            // it has to give C3 A9 74 C3 A9, five bytes from three.
            QCOMPARE(QString::fromUtf8(response.utf8()), expected);
        }
    }

    // A body of many megabytes, taken as it arrives, is the body sent, byte for byte.
    void longBodiesArriveWhole() {
        // The running number makes every record different, so a piece lost, repeated or put in the
        // wrong place changes the content. No limit is passed to get(), so the default one must
        // admit a little over 9 MiB.
        QByteArray body;
        for (int i = 0; body.size() < 9 * 1024 * 1024; ++i)
            body += "{\"stream_id\":" + QByteArray::number(i) + ",\"name\":\"Été " +
                    QByteArray::number(i * 7) + "\"},";
        FakePortal server;
        server.setHandler([&](const FakeRequest&) { return FakeReply{200, body}; });
        const HttpResponse response = awaitTask(HttpClient::shared().get(server.baseUrl() + "x"));
        QCOMPARE(response.body.size(), body.size());
        QVERIFY(response.body == body);
    }

    // An HTTP error status comes back as an ordinary HttpResponse with its body. Exceptions are
    // for requests that gave no usable answer, so callers have to check the status themselves.
    void statusIsAnAnswerNotAFailure() {
        FakePortal server;
        server.setHandler([](const FakeRequest&) { return FakeReply{503, "down"}; });
        const HttpResponse response = awaitTask(HttpClient::shared().get(server.baseUrl() + "x"));
        QCOMPARE(response.status, 503);
        QCOMPARE(response.body, QByteArray("down"));
    }

    void onlySafeUrlsAreRequested_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://portal.example/" << true;
        QTest::newRow("http remote") << "http://portal.example/" << false;
        QTest::newRow("http private address") << "http://192.168.1.10/" << false;
        QTest::newRow("http loopback") << "http://127.0.0.1:8080/" << true;
        QTest::newRow("http loopback range") << "http://127.3.2.1/" << true;
        QTest::newRow("http localhost") << "http://localhost/" << true;
        QTest::newRow("http ipv6 loopback") << "http://[::1]:80/" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/" << false;
    }
    void onlySafeUrlsAreRequested() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(AppSettings::isAllowedUrl(QUrl(url)), allowed);
        // Rows that are allowed stop at the rule check, because this test runs no server at those
        // addresses. For refused rows the client itself must throw, so the rule holds even when a
        // caller has not checked the URL.
        if (!allowed)
            QVERIFY_THROWS_EXCEPTION(NetworkError, awaitTask(HttpClient::shared().get(url)));
    }

    // Two rules meet here. A remote HTTPS origin may not lead to plain HTTP, nor to this computer
    // even over HTTPS, however the local address is spelled: a mixed-case name, a subdomain of
    // localhost, an IPv4-mapped IPv6 address or 0.0.0.0. A loopback origin may go to loopback with
    // either scheme or out to HTTPS, but not to remote plain HTTP.
    void redirectPolicy_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https to https") << "https://portal.example/a"
                                        << "https://cdn.example/b" << true;
        QTest::newRow("https to plain http") << "https://portal.example/a"
                                             << "http://cdn.example/b" << false;
        QTest::newRow("https to loopback http") << "https://portal.example/a"
                                                << "http://127.0.0.1:8080/" << false;
        QTest::newRow("https to loopback https") << "https://portal.example/a"
                                                 << "https://127.0.0.1/" << false;
        QTest::newRow("https to loopback range") << "https://portal.example/a"
                                                 << "http://127.9.9.9/" << false;
        QTest::newRow("https to localhost") << "https://portal.example/a"
                                            << "http://LocalHost:631/" << false;
        QTest::newRow("https to a name under localhost") << "https://portal.example/a"
                                                         << "https://admin.localhost/" << false;
        QTest::newRow("https to ipv6 loopback") << "https://portal.example/a"
                                                << "https://[::1]/" << false;
        QTest::newRow("https to mapped loopback") << "https://portal.example/a"
                                                  << "https://[::ffff:127.0.0.1]/" << false;
        QTest::newRow("https to unspecified address") << "https://portal.example/a"
                                                      << "https://0.0.0.0:9000/" << false;
        QTest::newRow("loopback to loopback") << "http://127.0.0.1:1/"
                                              << "http://localhost:2/" << true;
        QTest::newRow("loopback https to loopback") << "https://127.0.0.1:1/"
                                                    << "http://127.0.0.1:2/" << true;
        QTest::newRow("loopback to https") << "http://127.0.0.1:1/"
                                           << "https://portal.example/" << true;
        QTest::newRow("loopback to plain http") << "http://127.0.0.1:1/"
                                                << "http://portal.example/" << false;
    }
    void redirectPolicy() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        // QTEST fetches the "allowed" column itself and compares it with the result, so that
        // column needs no QFETCH.
        QTEST(HttpClient::isAllowedRedirect(QUrl(from), QUrl(to)), "allowed");
    }

    // The targets are real servers that record whether they were reached, so a refused redirect shows
    // as a server never reached rather than as a name that cannot resolve.
    void redirectsStaySafe() {
        FakePortal target;
        target.setHandler([](const FakeRequest&) { return FakeReply{200, "arrived"}; });
        FakePortal origin;
        QByteArray location;
        // The handler reads location at the time of each request, so the test sets it before the
        // matching get().
        origin.setHandler([&](const FakeRequest&) {
            FakeReply reply{302, ""};
            reply.headers = {{"Location", location}};
            return reply;
        });

        // Loopback to loopback is followed.
        location = target.baseUrl().toUtf8() + "here";
        QCOMPARE(awaitTask(HttpClient::shared().get(origin.baseUrl() + "local")).body, QByteArray("arrived"));
        QCOMPARE(target.requestCount(), 1);

        // Plain HTTP to an address of this machine that is not loopback is refused, although a server
        // listens there.
        const QHostAddress outside = outsideAddress();
        if (outside.isNull())
            QSKIP("this machine has no address but loopback");
        QTcpServer remote;
        QVERIFY(remote.listen(outside));
        int connections = 0;
        // Accepting a connection is enough to be counted, and the socket is deleted without an
        // answer. Even a client that connected and sent nothing would raise the count.
        connect(&remote, &QTcpServer::newConnection, &remote, [&] {
            ++connections;
            delete remote.nextPendingConnection();
        });
        {
            QTcpSocket probe; // the address is reachable, so only the redirect rule keeps the client away
            probe.connectToHost(outside, remote.serverPort());
            QVERIFY(probe.waitForConnected(5000));
            // The probe brings the count to 1, which becomes the baseline: the same value after
            // the redirect means that the client added no connection.
            QTRY_COMPARE(connections, 1);
        }
        location = QString("http://%1:%2/here").arg(outside.toString()).arg(remote.serverPort()).toUtf8();
        QVERIFY_THROWS_EXCEPTION(NetworkError,
                                 awaitTask(HttpClient::shared().get(origin.baseUrl() + "away")));
        // A connection may have been made without its signal having been delivered yet. Running
        // the event loop once more lets it be counted before the comparison.
        QCoreApplication::processEvents();
        QCOMPARE(connections, 1);
    }

    // A real HTTPS origin on an address of this machine that is not loopback (its certificate, made
    // for this test, is trusted only here) redirects to a loopback server: the client never reaches it.
    void httpsOriginCannotRedirectToThisComputer() {
        const QHostAddress outside = outsideAddress();
        if (outside.isNull())
            QSKIP("this machine has no address but loopback");
        QTemporaryDir dir;
        QProcess openssl;
        // The address goes into subjectAltName because the client matches the host of the URL
        // against the certificate, and the common name here is no address. The -nodes option
        // leaves the key unencrypted, so QSslKey can load it without a passphrase.
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                                  "/CN=vantora-test", "-addext", "subjectAltName=IP:" + outside.toString(),
                                  "-keyout", dir.filePath("key.pem"), "-out", dir.filePath("cert.pem")});
        QVERIFY2(openssl.waitForFinished(60000) && openssl.exitCode() == 0,
                 openssl.readAllStandardError().constData());
        QFile certFile(dir.filePath("cert.pem")), keyFile(dir.filePath("key.pem"));
        QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        const QSslCertificate certificate(&certFile, QSsl::Pem);
        const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
        QVERIFY(!certificate.isNull() && !key.isNull());

        FakePortal local;
        local.setHandler([](const FakeRequest&) { return FakeReply{200, "local service"}; });
        QByteArray location;
        QSslServer origin;
        QSslConfiguration serverConfig = QSslConfiguration::defaultConfiguration();
        serverConfig.setLocalCertificate(certificate);
        serverConfig.setPrivateKey(key);
        origin.setSslConfiguration(serverConfig);
        connect(&origin, &QTcpServer::pendingConnectionAvailable, &origin, [&] {
            // One signal may find several connections waiting, so the loop empties the queue until
            // nextPendingConnection() returns null.
            while (QTcpSocket* socket = origin.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket, &location] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    // One server plays both parts: with location empty it answers 200 and the six
                    // bytes "origin", and once location is set it answers 302 to that target.
                    socket->write(location.isEmpty()
                                      ? QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n"
                                                   "Connection: close\r\n\r\norigin")
                                      : "HTTP/1.1 302 Found\r\nLocation: " + location +
                                            "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
            }
        });
        QVERIFY(origin.listen(outside));
        const QString originUrl = QString("https://%1:%2/").arg(outside.toString()).arg(origin.serverPort());

        // The default TLS configuration is shared by the whole process. The guard puts the old one
        // back even when a failed check returns early, so later tests do not trust this
        // certificate.
        const QSslConfiguration previous = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = previous;
        trusting.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
        const auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(previous); });
        // This test makes its own client after the default has been changed, instead of using the
        // shared one that other tests have already worked with.
        HttpClient client;
        // The origin is reachable and trusted: only the redirect rule can keep the client away.
        QCOMPARE(awaitTask(client.get(originUrl + "plain")).body, QByteArray("origin"));
        location = local.baseUrl().toUtf8() + "admin";
        QVERIFY_THROWS_EXCEPTION(NetworkError, awaitTask(client.get(originUrl + "away")));
        // The exception alone could come from another network fault. A count of zero on a running
        // local server shows that the redirect was not followed.
        QCOMPARE(local.requestCount(), 0);
    }

    // A body shorter than its Content-Length is a failed transfer, never a complete answer.
    void cutBodyIsANetworkError_data() {
        // The body has 40 bytes, so 0, 20 and 39 cover both ends and the middle. The 404 row shows
        // that a cut transfer fails whatever its status, although a complete 404 is an answer.
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("sent");
        QTest::newRow("nothing of the body") << 200 << qint64(0);
        QTest::newRow("half the body") << 200 << qint64(20);
        QTest::newRow("all but the last byte") << 200 << qint64(39);
        QTest::newRow("error status") << 404 << qint64(20);
    }
    void cutBodyIsANetworkError() {
        QFETCH(int, status);
        QFETCH(qint64, sent);
        FakePortal server;
        server.setHandler([&](const FakeRequest&) {
            FakeReply reply{status, "[1, 2, 3, 4, 5, 6, 7, 8]                "}; // 40 bytes
            reply.cutBodyAfter = sent;
            return reply;
        });
        QVERIFY_THROWS_EXCEPTION(NetworkError, awaitTask(HttpClient::shared().get(server.baseUrl() + "x")));
        // The same server answering whole is fine.
        server.setHandler([&](const FakeRequest&) { return FakeReply{status, "[1]"}; });
        QCOMPARE(awaitTask(HttpClient::shared().get(server.baseUrl() + "x")).body, QByteArray("[1]"));
    }

    // The limit is inclusive: 1000 bytes pass with a limit of 1000, and the one byte appended
    // afterwards makes the next answer fail.
    void answersHaveASizeLimit() {
        FakePortal server;
        QByteArray body(1000, 'x');
        server.setHandler([&](const FakeRequest&) { return FakeReply{200, body}; });
        QCOMPARE(awaitTask(HttpClient::shared().get(server.baseUrl() + "x", std::nullopt, {}, 1000)).body,
                 body);
        body.append('x');
        try {
            awaitTask(HttpClient::shared().get(server.baseUrl() + "x?password=pw", std::nullopt, {}, 1000));
            QFAIL("an answer over the limit was taken");
        } catch (const NetworkError& e) {
            // The message quotes the URL with the password value masked, so "pw" from the query
            // must not appear in an error that may be shown or logged.
            QCOMPARE(e.message(), "The answer from " + server.baseUrl() +
                                      "x?password=**** is too large (more than 1000 bytes)");
        }
    }

    // The transfer stops as soon as the announced length is over the limit: this server announces 2 GB,
    // sends a few bytes and then keeps the connection open.
    void oversizeAnswerStopsEarly() {
        FakePortal server;
        server.setHandler([](const FakeRequest&) {
            FakeReply reply{200, "[1,2,3]"};
            reply.headers = {{"Content-Length", "2147483648"}};
            return reply;
        });
        auto request =
            HttpClient::shared().get(server.baseUrl() + "x", std::nullopt, {}, ResponseLimit::kCatalogue);
        // The body holds 7 of the 2147483648 announced bytes, so a client that waited for the rest
        // would not be ready within the time QTRY_VERIFY allows. A task that ended by an exception
        // counts as ready too; awaitTask() then rethrows it.
        QTRY_VERIFY(request.isReady());
        QVERIFY_THROWS_EXCEPTION(NetworkError, awaitTask(request));
    }

    // Images fetched for the interface stop at their limit: one that announces more, or one whose body
    // keeps coming, fails instead of filling memory.
    void imagesStopAtTheirLimit_data() {
        QTest::addColumn<qint64>("bodyBytes");
        QTest::addColumn<QByteArray>("announced"); // empty: the body's own length
        QTest::addColumn<bool>("cut");
        QTest::newRow("small") << qint64(64 * 1024) << QByteArray() << false;
        QTest::newRow("50 MiB") << qint64(50) * 1024 * 1024 << QByteArray() << true;
        QTest::newRow("endless: 2 GB announced, never sent")
            << qint64(1024) << QByteArray("2147483648") << true;
    }
    void imagesStopAtTheirLimit() {
        QFETCH(qint64, bodyBytes);
        QFETCH(QByteArray, announced);
        QFETCH(bool, cut);
        FakePortal server;
        const QByteArray body(bodyBytes, '\x7f');
        server.setHandler([&](const FakeRequest&) {
            FakeReply reply{200, body, "image/png"};
            if (!announced.isEmpty())
                reply.headers = {{"Content-Length", announced}};
            return reply;
        });
        QTemporaryDir cache;
        // On Linux Qt takes the cache location from this variable, so it is set before the factory
        // creates the network manager. An image cached by an earlier run then cannot stand in for
        // a fresh download.
        qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
        ImageNetworkFactory factory;
        std::unique_ptr<QNetworkAccessManager> network(factory.create(nullptr));
        // The reply is declared after the manager and so destroyed before it. The manager is the
        // parent of its replies, and in the reverse order it would delete this one first and leave
        // the pointer to delete it again.
        std::unique_ptr<QNetworkReply> reply(
            network->get(QNetworkRequest(QUrl(server.baseUrl() + "poster.png"))));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 20000);
        if (cut) {
            QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
            // The buffer may pass the limit by up to 1 MiB, which leaves room for data that had
            // already arrived when the transfer was stopped.
            QVERIFY(reply->bytesAvailable() <= ImageNetworkFactory::kImageBytesLimit + 1024 * 1024);
        } else {
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QCOMPARE(reply->readAll().size(), bodyBytes);
        }
    }

    void noAnswerIsANetworkError() {
        // Listening briefly lets the system choose a free port. Once the server is closed nothing
        // listens there, so the connection attempt fails. The second half covers the other case, a
        // server that is reached but drops the connection without answering.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        QVERIFY_THROWS_EXCEPTION(
            NetworkError, awaitTask(HttpClient::shared().get(QString("http://127.0.0.1:%1/").arg(port))));

        FakePortal server;
        server.setHandler([](const FakeRequest&) {
            FakeReply reply;
            reply.dropConnection = true;
            return reply;
        });
        QVERIFY_THROWS_EXCEPTION(NetworkError, awaitTask(HttpClient::shared().get(server.baseUrl() + "x")));
    }

    // A cancelled request ends at once, closes its connection and throws; one that has already been
    // answered keeps its answer; a canceller used before the request sends nothing.
    void cancelAbortsTheRequest() {
        FakePortal server;
        server.setHandler([](const FakeRequest& request) {
            FakeReply reply{200, "late"};
            if (request.path == "/slow")
                reply.delay = std::chrono::seconds(60);
            return reply;
        });
        // The same canceller goes to three requests in turn: one answered before the cancel, one
        // waiting during it and one started after it.
        RequestCanceller canceller;
        auto answered = HttpClient::shared().get(server.baseUrl() + "fast", std::nullopt, {},
                                                 ResponseLimit::kPortalAnswer, &canceller);
        QCOMPARE(awaitTask(answered).body, QByteArray("late"));

        QSignalSpy disconnected(&server, &FakePortal::clientDisconnected);
        auto request = HttpClient::shared().get(server.baseUrl() + "slow", std::nullopt, {},
                                                ResponseLimit::kPortalAnswer, &canceller);
        // The count includes the fast request, so 2 means that the slow one has reached the
        // server. Cancelling earlier could stop it before it was sent, and no open connection
        // would be tested.
        QTRY_COMPARE(server.requestCount(), 2);
        QVERIFY(!request.isReady());
        QCOMPARE(disconnected.count(), 0);
        canceller.cancel();
        // The server would answer after 60 seconds, far beyond the time this macro waits, so
        // becoming ready here is the effect of the cancel.
        QTRY_VERIFY(request.isReady());
        try {
            awaitTask(request);
            QFAIL("a cancelled request gave an answer");
        } catch (const CancelledError& e) {
            QCOMPARE(e.text(), QString("NetworkError: Request cancelled"));
        }
        QTRY_VERIFY(disconnected.count() >= 1);

        QVERIFY_THROWS_EXCEPTION(
            CancelledError, awaitTask(HttpClient::shared().get(server.baseUrl() + "fast", std::nullopt, {},
                                                               ResponseLimit::kPortalAnswer, &canceller)));
        // A used canceller stays cancelled: the third request throws although "/fast" would be
        // answered at once, and the count is still 2 because nothing was sent.
        QCOMPARE(server.requestCount(), 2);
    }

    // The time limit is a sleep on the installed clock, so the test moves time by hand and does
    // not wait ten real seconds.
    void timeLimitIsMeasuredOnTheClock() {
        ManualClock clock;
        Clock::install(&clock);
        FakePortal server;
        server.setHandler([](const FakeRequest&) {
            FakeReply reply{200, "late"};
            reply.delay = std::chrono::seconds(60);
            return reply;
        });
        auto request = HttpClient::shared().get(server.baseUrl() + "slow", std::chrono::seconds(10));
        QTRY_COMPARE(server.requestCount(), 1);
        // The clock may be advanced only after the time limit has registered its sleep. A sleep
        // registered later would count its 10000 ms from the advanced time, and the steps below
        // would miss the deadline.
        QTRY_COMPARE(clock.pendingSleeps(), 1);
        QCOMPARE(clock.nextDeadlineMs(), clock.nowMs() + 10000);
        clock.advance(std::chrono::milliseconds(9999));
        QCOMPARE(clock.pendingSleeps(), 1); // a sleep that ended would have resumed inside advance()
        QVERIFY(!request.isReady());
        // This last millisecond brings the total to 9999 + 1 = 10000, exactly the deadline, so the
        // limit must fire on reaching it and not one step later.
        clock.advance(std::chrono::milliseconds(1));
        try {
            awaitTask(request);
            QFAIL("the request outlived its time limit");
        } catch (const TimeoutError& e) {
            QCOMPARE(e.message(), QString("Request timeout"));
        }
        Clock::install(nullptr);
    }
};

QTEST_GUILESS_MAIN(HttpTest)
#include "tst_http.moc"
