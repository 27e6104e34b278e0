#pragma once

#include "LoopbackHttpServer.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QQueue>
#include <QSslConfiguration>
#include <QString>
#include <QUrlQuery>
#include <chrono>
#include <functional>
#include <utility>

// One request as it arrived on the wire.
struct FakeRequest {
    QByteArray method;
    QByteArray target; // raw request target, e.g. "//player_api.php?username=a%26b&action=x"
    QByteArray path;   // target before '?', still percent-encoded
    QUrlQuery query;   // parsed from the raw query; ask for QUrl::FullyDecoded to get the plain values
    QList<std::pair<QByteArray, QByteArray>> headers; // in arrival order, names as sent
    QByteArray body;

    // First header with that name (case-insensitive); empty if there is none.
    QByteArray header(const QByteArray& name) const;
};

struct FakeReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8"; // empty: no Content-Type header
    std::chrono::milliseconds delay{0};                         // wait this long before answering
    QList<std::pair<QByteArray, QByteArray>> headers; // extra headers; one named like a default replaces it
    bool dropConnection = false;                      // close the socket (after delay) without answering
    qint64 cutBodyAfter = -1; // when not negative: send this many body bytes, then close mid-body
};

// A local HTTP/1.1 server standing in for the portal (and for the stream host) in tests: scripted
// replies on top of LoopbackHttpServer.
//
// Each request is answered by the first of these that matches it:
//   1. a reply queued with queueAction() for its "action" query value (one-shot, in queue order)
//   2. the reply set with onAction() for its "action" query value
//   3. the reply set with onPath() for its exact raw path
//   4. the file given to serveFile() for the longest prefix of its raw path
//   5. the handler set with setHandler()
//   6. otherwise 404 with an empty body
// Action routes only match requests that carry an "action" query item, so onPath("/player_api.php")
// answers the action-less sign-in request while onAction() answers the rest.
//
// Every request is recorded before it is answered. Keep-alive, pipelining, HEAD and
// "Connection: close" are handled; a client may go away at any time, even during a delay.
class FakePortal : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<FakeReply(const FakeRequest&)>;

    explicit FakePortal(QObject* parent = nullptr); // starts listening on 127.0.0.1, on a free port
    // The same over HTTPS, with this configuration's certificate and key.
    explicit FakePortal(const QSslConfiguration& tls, QObject* parent = nullptr);
    // The certificate for 127.0.0.1 made at build time, signed by testAuthorityFile() (no system trusts it).
    static QSslConfiguration testCertificate();
    static QString testAuthorityFile();
    ~FakePortal() override;

    bool isListening() const;
    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>/", or https

    void setHandler(Handler handler);
    void onAction(const QString& action, FakeReply reply);
    void queueAction(const QString& action, FakeReply reply);
    void onPath(const QByteArray& path, FakeReply reply);
    // Any path starting with pathPrefix gets the file, honouring single "Range: bytes=..." requests
    // (206 + Content-Range; 416 when unsatisfiable) so a player can seek in it.
    void serveFile(const QByteArray& pathPrefix, const QString& filePath, const QByteArray& contentType);

    QList<FakeRequest> requests() const;
    void clearRequests();
    int requestCount() const;

signals:
    void requestReceived(const FakeRequest& request);
    // A client began the TLS handshake (HTTPS only).
    void tlsHandshakeStarted();
    // A client's connection closed; a request given up by its client closes its connection.
    void clientDisconnected();

private:
    struct ServedFile {
        QString filePath;
        QByteArray contentType;
    };

    void start();
    LoopbackHttpReply answer(const LoopbackHttpRequest& request);
    void record(const FakeRequest& request);

    mutable QMutex m_mutex; // guards everything below but m_server
    Handler m_handler;
    QMap<QString, FakeReply> m_actionReplies;
    QMap<QString, QQueue<FakeReply>> m_queuedActionReplies;
    QMap<QByteArray, FakeReply> m_pathReplies;
    QMap<QByteArray, ServedFile> m_files;
    QList<FakeRequest> m_requests;
    LoopbackHttpServer m_server; // last, so its connections go first
};
