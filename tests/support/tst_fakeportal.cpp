/*
 * Tests FakePortal over real loopback connections. QNetworkAccessManager makes the ordinary
 * requests, and a plain QTcpSocket is used where the exact bytes, their split or an early
 * disconnect matter. Client and server share one thread, so waiting for an answer has to run the
 * event loop. Each test builds its own portal, which keeps routes and request counts apart.
 */
#include "support/FakePortal.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QString kClip = QStringLiteral(VANTORA_TEST_MEDIA_DIR "/clip20s.ts");

using ReplyPtr = std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)>;

// GETs target (raw, starting with '/') from the portal and waits for the whole reply.
ReplyPtr get(QNetworkAccessManager& nam, const FakePortal& portal, const QByteArray& target,
             const QByteArray& range = {}) {
    // The target is taken as already encoded, so an escape such as %26 reaches the server as
    // written and does not turn into a separator.
    const QUrl url =
        QUrl::fromEncoded("http://127.0.0.1:" + QByteArray::number(portal.port()) + target, QUrl::StrictMode);
    QNetworkRequest request(url);
    if (!range.isEmpty())
        request.setRawHeader("Range", range);
    // The reply is also a child of the manager, so callers declare the manager first: the pointer
    // then goes before the object that could delete its reply.
    ReplyPtr reply(nam.get(request), [](QNetworkReply* r) { r->deleteLater(); });
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // A reply that has already finished would not signal again, and the wait would last its full
    // 20 seconds. A timeout is not reported here: the caller gets an unfinished reply.
    if (!reply->isFinished())
        finished.wait(20000);
    return reply;
}

// Gives 0 when no HTTP status arrived, as after a failed connection.
int statusOf(const ReplyPtr& reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Everything the server sends until it closes the connection. The server lives on this thread,
// so this spins the event loop rather than blocking in waitForReadyRead().
QByteArray readUntilClosed(QTcpSocket& socket) {
    QByteArray received;
    const QMetaObject::Connection reading =
        QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    QSignalSpy closed(&socket, &QTcpSocket::disconnected);
    // On a socket that is already closed the signal has been and gone, so waiting would only cost
    // 5 seconds.
    if (socket.state() == QAbstractSocket::ConnectedState)
        closed.wait(5000);
    // The lambda refers to the local `received`, while the socket lives on in the caller.
    QObject::disconnect(reading);
    // Picks up bytes that were buffered without a readyRead reaching the lambda, such as those
    // that came before it was connected.
    return received + socket.readAll();
}

} // namespace

class TestFakePortal : public QObject {
    Q_OBJECT

private slots:
    void recordsRawTarget_data();
    void recordsRawTarget();
    void deliversScriptedReply_data();
    void deliversScriptedReply();
    void routesInOrder();
    void servesRanges_data();
    void servesRanges();
    void framesSplitAndPipelinedRequests();
    void survivesClientsLeavingEarly();
};

void TestFakePortal::recordsRawTarget_data() {
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("viaSocket"); // QNetworkAccessManager sends "//x" as "/x", so write it by hand

    // The value holds %26, %23, %2B, %2F, %25 and %20, which decode to & # + / % and a space.
    // Decoding before splitting the query would cut the password at its first &, leaving "a".
    QTest::newRow("reserved characters in a value")
        << QByteArray("/player_api.php?username=u&password=a%26b%23c%2Bd%2Fe%25f%20g&action=get_live_streams")
        << QByteArray("/player_api.php") << QStringLiteral("a&b#c+d/e%f g") << false;
    QTest::newRow("double leading slash")
        << QByteArray("//player_api.php?username=u&password=p%2F&action=get_live_streams")
        << QByteArray("//player_api.php") << QStringLiteral("p/") << true;
}

void TestFakePortal::recordsRawTarget() {
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, path);
    QFETCH(QString, password);
    QFETCH(bool, viaSocket);

    FakePortal portal;
    QVERIFY(portal.isListening());
    // Action routes look only at the query, so this one reply serves both rows although their
    // paths differ.
    portal.onAction(QStringLiteral("get_live_streams"), {.body = "[]"});

    if (viaSocket) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, portal.port());
        // Blocks without running the event loop, which works because the system completes the TCP
        // handshake for a listening port before the server accepts the connection.
        QVERIFY(socket.waitForConnected(5000));
        // "Connection: close" makes the server hang up after its answer, which is what ends
        // readUntilClosed() before its timeout.
        socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(portal.port()) +
                     "\r\nConnection: close\r\n\r\n");
        QVERIFY(readUntilClosed(socket).endsWith("\r\n\r\n[]"));
    } else {
        QNetworkAccessManager nam;
        const ReplyPtr reply = get(nam, portal, target);
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray("[]"));
    }

    QCOMPARE(portal.requestCount(), 1);
    const FakeRequest request = portal.requests().first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.target, target);
    QCOMPARE(request.path, path);
    QCOMPARE(request.query.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded), password);
    // Asks in lower case for a header that the socket row sends as "Host", so the lookup must
    // ignore case.
    QCOMPARE(request.header("host"), "127.0.0.1:" + QByteArray::number(portal.port()));
}

void TestFakePortal::deliversScriptedReply_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<int>("delayMs");

    QTest::newRow("json") << 200 << QByteArray(R"({"user_info":{"auth":1}})")
                          << QByteArray("application/json; charset=utf-8") << 0;
    // The network manager treats 503 as an error but still hands over the body, so the test
    // compares status and body and leaves error() alone.
    QTest::newRow("late error page") << 503 << QByteArray("<h1>busy</h1>") << QByteArray("text/html") << 400;
    QByteArray large(24 * 1024 * 1024, Qt::Uninitialized);
    // The values run from 0 to 250 and repeat, out of step with power-of-two block sizes: byte
    // 65536 is 25, not 0. A block lost, repeated or swapped therefore changes the content.
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char(i % 251);
    QTest::newRow("24 MB") << 200 << large << QByteArray("application/octet-stream") << 0;
}

void TestFakePortal::deliversScriptedReply() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(int, delayMs);

    FakePortal portal;
    portal.onAction(QStringLiteral("get_vod_streams"), {.status = status,
                                                        .body = body,
                                                        .contentType = contentType,
                                                        .delay = std::chrono::milliseconds(delayMs)});
    QNetworkAccessManager nam;

    QElapsedTimer timer;
    timer.start();
    const ReplyPtr reply = get(nam, portal, "/player_api.php?username=u&password=p&action=get_vod_streams");
    // get() also returns after a timeout, so this tells a missing answer from a wrong one.
    QVERIFY(reply->isFinished());
    // Only a lower bound: the answer may come later than the delay on a busy machine, but not
    // sooner.
    QVERIFY(timer.elapsed() >= delayMs);
    QCOMPARE(statusOf(reply), status);
    QCOMPARE(reply->rawHeader("Content-Type"), contentType);
    QVERIFY(reply->readAll() == body); // QCOMPARE would print 24 MB on failure
}

void TestFakePortal::routesInOrder() {
    FakePortal portal;
    // Set before the queued replies, yet served after them: the queue is looked at first, whatever
    // the order of the calls.
    portal.onAction(QStringLiteral("get_series"), {.body = "steady"});
    portal.queueAction(QStringLiteral("get_series"), {.body = "first"});
    portal.queueAction(QStringLiteral("get_series"), {.status = 500, .body = "second"});
    portal.onPath("/player_api.php", {.body = "signed in"});
    // Sees only what no other route matched, here "/handled", "/elsewhere" and "/nowhere".
    portal.setHandler([](const FakeRequest& request) {
        return request.path == "/handled" ? FakeReply{.body = "handler"} : FakeReply{.status = 404};
    });
    QNetworkAccessManager nam;

    // The first two requests use up the queue, and the next two get the lasting reply, which is
    // not consumed. The fifth has no action and falls through to the path route, although all five
    // share the same path.
    const QList<std::pair<QByteArray, QByteArray>> expected = {
        {"/player_api.php?action=get_series", "first"},
        {"/player_api.php?action=get_series", "second"},
        {"/player_api.php?action=get_series", "steady"},
        {"/player_api.php?action=get_series", "steady"},
        {"/player_api.php?username=u&password=p", "signed in"},
        {"/handled", "handler"},
        {"/elsewhere", ""},
    };
    for (const auto& [target, body] : expected)
        QCOMPARE(get(nam, portal, target)->readAll(), body);
    QCOMPARE(statusOf(get(nam, portal, "/nowhere")), 404);
    // Seven requests from the table and the one for "/nowhere" make 8; those answered with 404 are
    // recorded too.
    QCOMPARE(portal.requestCount(), int(expected.size()) + 1);
}

void TestFakePortal::servesRanges_data() {
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last"); // inclusive
    QTest::addColumn<QByteArray>("contentRange");

    const qint64 size = QFileInfo(kClip).size();
    const QByteArray total = '/' + QByteArray::number(size);
    // An empty range makes get() send no Range header, and the empty last column stands for an
    // answer without Content-Range.
    QTest::newRow("whole file") << QByteArray() << 200 << 0LL << size - 1 << QByteArray();
    // Both ends are inclusive, so this asks for 375 - 188 + 1 = 188 bytes.
    QTest::newRow("closed") << QByteArray("bytes=188-375") << 206 << 188LL << 375LL
                            << "bytes 188-375" + total;
    QTest::newRow("open-ended") << "bytes=" + QByteArray::number(size - 1000) + '-' << 206 << size - 1000
                                << size - 1
                                << "bytes " + QByteArray::number(size - 1000) + '-' +
                                       QByteArray::number(size - 1) + total;
    // A suffix range counts from the end: the last 100 bytes start at size - 100.
    QTest::newRow("suffix") << QByteArray("bytes=-100") << 206 << size - 100 << size - 1
                            << "bytes " + QByteArray::number(size - 100) + '-' +
                                   QByteArray::number(size - 1) + total;
    // The last valid offset is size - 1, so a range starting at size has nothing to give. First 0
    // and last -1 yield a length of 0, hence an empty expected body.
    QTest::newRow("past the end") << "bytes=" + QByteArray::number(size) + '-' << 416 << 0LL << -1LL
                                  << "bytes */" + QByteArray::number(size);
}

void TestFakePortal::servesRanges() {
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    QFETCH(QByteArray, contentRange);

    QFile clip(kClip);
    QVERIFY2(clip.open(QIODevice::ReadOnly), qPrintable(kClip));
    const QByteArray content = clip.readAll();
    // The open-ended row starts 1000 bytes before the end, so the clip must be longer than that
    // for its numbers to make sense.
    QVERIFY(content.size() > 1024 * 1024);

    FakePortal portal;
    portal.serveFile("/live/u/p/", kClip, "video/mp2t");
    QNetworkAccessManager nam;

    // Only the prefix is matched; "1001.ts" names no file on disk, and the clip is served for it.
    const ReplyPtr reply = get(nam, portal, "/live/u/p/1001.ts", range);
    QCOMPARE(statusOf(reply), status);
    QCOMPARE(reply->rawHeader("Content-Range"), contentRange);
    if (status != 416) {
        QCOMPARE(reply->rawHeader("Accept-Ranges"), QByteArray("bytes"));
        QCOMPARE(reply->rawHeader("Content-Type"), QByteArray("video/mp2t"));
    }
    QVERIFY(reply->readAll() == content.mid(first, last - first + 1));
}

// A request split across TCP segments, inside its headers and inside its body, then HEAD and a closing
// request pipelined behind it: three answers in order, HEAD without a body, and the server closes after the
// last.
void TestFakePortal::framesSplitAndPipelinedRequests() {
    FakePortal portal;
    portal.onPath("/a", {.body = "A", .contentType = "text/plain"});
    portal.onPath("/b", {.body = "BB", .contentType = "text/plain"});
    portal.onPath("/c", {.body = "CCC", .contentType = "text/plain"});

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, portal.port());
    QVERIFY(socket.waitForConnected(5000));
    // The first part stops before the blank line that ends the headers. The second brings that
    // line and 2 of the 5 announced body bytes, so the request is still incomplete after both.
    for (const QByteArray part : {"POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n", "\r\nab"}) {
        socket.write(part);
        QVERIFY(socket.waitForBytesWritten(5000));
        QTest::qWait(50); // the server reads part of a request
        // Nothing may be recorded until the whole body is there.
        QCOMPARE(portal.requestCount(), 0);
    }
    // "cde" completes the 5-byte body, and HEAD follows in the same write with no gap. The server
    // has to stop at exactly Content-Length bytes and keep the rest as the next request.
    socket.write(
        "cdeHEAD /b HTTP/1.1\r\nHost: x\r\n\r\nGET /c HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");

    const QByteArray received = readUntilClosed(socket);
    QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    // Comparing the whole stream also fixes the order of the headers. The HEAD answer announces
    // length 2 for "BB" but goes straight on to the next status line.
    QCOMPARE(QString::fromLatin1(received),
             QStringLiteral("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1\r\n"
                            "Connection: keep-alive\r\n\r\nA"
                            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n"
                            "Connection: keep-alive\r\n\r\n"
                            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 3\r\n"
                            "Connection: close\r\n\r\nCCC"));
    QCOMPARE(portal.requestCount(), 3);
    QCOMPARE(portal.requests().at(0).body, QByteArray("abcde"));
    QCOMPARE(portal.requests().at(1).method, QByteArray("HEAD"));
}

// Clients that vanish during a delay or in the middle of a large body must not take the server down.
void TestFakePortal::survivesClientsLeavingEarly() {
    FakePortal portal;
    // The client leaves after about 50 ms, well before this reply is due.
    portal.onPath("/slow", {.body = "late", .delay = 200ms});
    portal.onPath("/big", {.body = QByteArray(32 * 1024 * 1024, 'x')});
    portal.serveFile("/movie/", kClip, "video/mp2t");

    for (const QByteArray target : {"/slow", "/big", "/movie/1.ts"}) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, portal.port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY(socket.waitForBytesWritten(5000));
        QTest::qWait(50); // the server reads the request and starts answering
        // Drops the connection at once, without waiting for unsent or unread data as a normal
        // close would.
        socket.abort();
    }
    QTest::qWait(400); // lets the delayed reply fire at a socket that is gone

    QNetworkAccessManager nam;
    // The same route must still answer a new client, after its earlier reply found no one to send
    // to.
    QCOMPARE(get(nam, portal, "/slow")->readAll(), QByteArray("late"));
    // Requests are recorded before they are answered, so the three abandoned ones count along with
    // this last one.
    QCOMPARE(portal.requestCount(), 4);
}

// Runs with a QCoreApplication: there is an event loop for the sockets, but no display is needed.
QTEST_GUILESS_MAIN(TestFakePortal)
#include "tst_fakeportal.moc"
