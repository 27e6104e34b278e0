#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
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

// The app's one way to send a GET. Only HTTPS, or plain HTTP to this computer, is allowed (redirects
// included); TLS errors are never ignored. Any answer with a status is a response; only a request that
// got no answer (or ran past its time limit) throws NetworkError.
class HttpClient : public QObject {
    Q_OBJECT
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    explicit HttpClient(QObject* parent = nullptr);
    static HttpClient& shared();

    QCoro::Task<HttpResponse>
    get(QString url, std::optional<std::chrono::milliseconds> timeLimit = std::nullopt, Headers headers = {});

    QNetworkAccessManager& network() { return m_network; }

private:
    QNetworkAccessManager m_network;
};
