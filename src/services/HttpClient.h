#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <optional>
#include <utility>

struct HttpResponse {
    int status = 0;
    QByteArray body;
    QByteArray contentType;

    // Body text by the Content-Type charset rule; throws FormatError when it cannot be decoded.
    QString text() const;
    QByteArray utf8() const;
};

// The largest answer each kind of request accepts, in bytes. A larger answer is stopped while it
// arrives and fails with NetworkError ("... is too large ...").
namespace ResponseLimit {
inline constexpr qint64 kCatalogue = qint64(512) << 20;   // stream lists: about 72 MB for 195k items
inline constexpr qint64 kPortalAnswer = qint64(64) << 20; // categories, movie and series info, guides
inline constexpr qint64 kMetadata = qint64(4) << 20;      // movie metadata service answers
inline constexpr qint64 kVersionAnswer = qint64(1) << 20; // version service answer
} // namespace ResponseLimit

// Drops the requests started with it: each one still running is aborted at once (its connection is
// closed) and its get() throws CancelledError. One canceller serves one operation a person can drop.
class RequestCanceller : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void cancel();
    bool isCancelled() const { return m_cancelled; }

signals:
    void cancelled();

private:
    bool m_cancelled = false;
};

// The app's one way to send a GET. Only HTTPS, or plain HTTP to this computer, is allowed (redirects
// included); TLS errors are never ignored. Any answer with a status is a response; only a request that
// got no answer, an answer cut off mid-body, or one larger than its size limit (or ran past its time
// limit, or was cancelled) throws NetworkError.
class HttpClient : public QObject {
    Q_OBJECT
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    explicit HttpClient(QObject* parent = nullptr);
    static HttpClient& shared();

    QCoro::Task<HttpResponse> get(QString url,
                                  std::optional<std::chrono::milliseconds> timeLimit = std::nullopt,
                                  Headers headers = {}, qint64 sizeLimit = ResponseLimit::kPortalAnswer,
                                  QPointer<RequestCanceller> canceller = nullptr);

    // A redirect from `from` to `to` is followed only when `to` is an allowed URL and it does not move
    // from an HTTPS origin to this computer (a remote page must not reach local services).
    static bool isAllowedRedirect(const QUrl& from, const QUrl& to);

    QNetworkAccessManager& network() { return m_network; }

private:
    QNetworkAccessManager m_network;
};
