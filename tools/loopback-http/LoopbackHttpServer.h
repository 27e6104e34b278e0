#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>

using LoopbackHttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// One request as it arrived on the wire.
struct LoopbackHttpRequest {
    QByteArray method;
    QByteArray target; // raw request target, e.g. "//player_api.php?username=a%26b&action=x"
    QByteArray path;   // target before '?', still percent-encoded
    QUrlQuery query;   // parsed from the raw query; ask for QUrl::FullyDecoded to get the plain values
    LoopbackHttpHeaders headers; // in arrival order, names as sent
    QByteArray body;

    // First header with that name (case-insensitive); empty if there is none.
    QByteArray header(const QByteArray& name) const;
};

// What the server sends back for one request. Content-Length and Connection are added unless set here.
struct LoopbackHttpReply {
    int status = 404;
    LoopbackHttpHeaders headers;
    QByteArray body;
    // When set, the body is fileLength bytes of this file from fileOffset instead of `body`. The file is
    // opened when the reply is sent; if it is gone by then, a plain 404 goes out instead.
    QString filePath;
    qint64 fileOffset = 0;
    qint64 fileLength = 0;
    std::chrono::milliseconds delay{0}; // wait this long before answering
    bool dropConnection = false;        // close the socket (after delay) without answering
    // When not negative, only this many bytes of the body go out before the connection closes, while
    // Content-Length still announces the whole body: a transfer cut off mid-body.
    qint64 cutBodyAfter = -1;
    // When not negative, only this many bytes of the body go out and then nothing more, with the
    // connection left open: a sender that stalled. The client must give up by itself.
    qint64 stallBodyAfter = -1;
    // When positive, the body goes out at about this many bytes a second (one second's worth at once),
    // as a live stream does, instead of as fast as the client reads.
    qint64 bytesPerSecond = 0;

    // A reply with that body, and a Content-Type header unless contentType is empty.
    static LoopbackHttpReply content(int status, QByteArray body, const QByteArray& contentType);
    // The file, or the part of it a single "Range: bytes=..." header of the request asks for: 200 or 206
    // with Accept-Ranges (and Content-Range), 416 when the range lies past the end, 404 when it is no file.
    static LoopbackHttpReply file(const LoopbackHttpRequest& request, const QString& filePath,
                                  const QByteArray& contentType);

    QByteArray header(const QByteArray& name) const;
    // Sets name to value, replacing any header of that name.
    void setHeader(const QByteArray& name, const QByteArray& value);
    qint64 bodyLength() const { return filePath.isEmpty() ? body.size() : fileLength; }
};

// A small HTTP/1.1 server on 127.0.0.1 for tests and for local stand-ins of remote services.
//
// The handler answers each request as soon as the request has been read in full; answers go out in
// request order, one at a time per connection. Keep-alive, pipelining, HEAD and "Connection: close" are
// handled; a client may go away at any time, even during a delay. Large bodies (in memory or from a
// file) are written a piece at a time as the socket drains, so they neither block the event loop nor
// sit in memory twice. Malformed requests get 400 (431 for oversized headers, 501 for chunked request
// bodies) and a closed connection without reaching the handler.
class LoopbackHttpServer : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<LoopbackHttpReply(const LoopbackHttpRequest&)>;

    explicit LoopbackHttpServer(QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    // Serves HTTPS with this configuration (certificate and private key) instead of plain HTTP. Call
    // before listen().
    void useTls(const QSslConfiguration& configuration);
    bool usesTls() const { return m_tls; }

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0);
    // Stops listening and aborts every connection, as a server that goes down does; listen() again
    // to come back (on the same port, to look like a restart).
    void close();
    // Aborts every connection that is answering, or about to answer, a request `which` picks: a cut
    // transfer. Returns how many connections were aborted.
    int abortConnections(const std::function<bool(const LoopbackHttpRequest&)>& which);
    bool isListening() const;
    quint16 port() const;
    QString errorString() const;

    // Without a handler every request gets 404 with an empty body.
    void setHandler(Handler handler);

signals:
    // A client began the TLS handshake (HTTPS only); whether it completes is up to the client.
    void tlsHandshakeStarted();
    // A client's connection closed (by the client or after "Connection: close").
    void clientDisconnected();

private:
    friend class LoopbackHttpConnection;

    LoopbackHttpReply answer(const LoopbackHttpRequest& request) const;
    void acceptPending();

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    Handler m_handler;
};
