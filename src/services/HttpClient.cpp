#include "HttpClient.h"

#include "ResponseText.h"
#include "core/AppError.h"
#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/Logging.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QNetworkReply>
#include <QPointer>
#include <algorithm>
#include <memory>

QString HttpResponse::text() const {
    return ResponseText::decode(body, contentType);
}
QByteArray HttpResponse::utf8() const {
    return ResponseText::decodeToUtf8(body, contentType);
}

void RequestCanceller::cancel() {
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit cancelled();
}

HttpClient::HttpClient(QObject* parent) : QObject(parent) {
    m_network.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

HttpClient& HttpClient::shared() {
    static auto* client = new HttpClient();
    return *client;
}

bool HttpClient::isAllowedRedirect(const QUrl& from, const QUrl& to) {
    if (!AppSettings::isAllowedUrl(to))
        return false;
    return AppSettings::isLocalHost(from) || !AppSettings::isLocalHost(to);
}

namespace {
QCoro::Task<> abortAfter(QPointer<QNetworkReply> reply, std::chrono::milliseconds limit) {
    co_await Clock::instance().sleep(limit);
    if (reply && reply->isRunning()) {
        reply->setProperty("timedOut", true);
        reply->abort();
    }
}

constexpr qint64 kWaitingBytes = 2 * 1024 * 1024;

// Appends what the reply has received to `body`, read straight into its free room.
void takeAvailable(QNetworkReply& reply, QByteArray& body) {
    for (qint64 available = reply.bytesAvailable(); available > 0; available = reply.bytesAvailable()) {
        const qsizetype before = body.size();
        body.resize(before + qsizetype(available));
        const qint64 read = reply.read(body.data() + before, available);
        body.resize(before + qsizetype(std::max<qint64>(read, 0)));
        if (read <= 0)
            break;
    }
}

// Qt reports 4xx and 5xx statuses as errors too; those are answers, every other error is a failed
// transfer.
bool isTransferError(QNetworkReply::NetworkError error) {
    const int code = int(error);
    const bool statusError =
        (code >= QNetworkReply::ContentAccessDenied && code <= QNetworkReply::UnknownContentError) ||
        code == QNetworkReply::ProtocolInvalidOperationError ||
        (code >= QNetworkReply::InternalServerError && code <= QNetworkReply::UnknownServerError);
    return error != QNetworkReply::NoError && !statusError;
}
} // namespace

QCoro::Task<HttpResponse> HttpClient::get(QString url, std::optional<std::chrono::milliseconds> timeLimit,
                                          Headers headers, qint64 sizeLimit,
                                          QPointer<RequestCanceller> canceller) {
    const QUrl target = QUrl::fromEncoded(url.toUtf8(), QUrl::StrictMode);
    if (!target.isValid())
        throw NetworkError(QStringLiteral("Invalid URL: %1").arg(Logging::maskUrl(url)));
    if (!AppSettings::isAllowedUrl(target))
        throw NetworkError(
            QStringLiteral("Refused to connect to %1: only HTTPS, or HTTP to this computer, is allowed")
                .arg(Logging::maskUrl(url)));

    if (canceller && canceller->isCancelled())
        throw CancelledError(QStringLiteral("Request cancelled"));

    QNetworkRequest request(target);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply* reply = m_network.get(request);
    // The reply already names the new target when it asks, so the hop it comes from is kept here.
    connect(reply, &QNetworkReply::redirected, reply, [reply, from = target](const QUrl& next) mutable {
        if (isAllowedRedirect(from, next)) {
            from = next;
            emit reply->redirectAllowed();
        } else {
            reply->abort();
        }
    });
    // An answer past its size limit is stopped as soon as its length is announced or exceeded.
    const auto stopIfTooLarge = [reply, sizeLimit](qint64 bytes) {
        if (bytes > sizeLimit && reply->isRunning()) {
            reply->setProperty("tooLarge", true);
            reply->abort();
        }
    };
    // The body is taken as it arrives into one buffer, sized up front when its length is announced:
    // left in the reply, it is kept in pieces and joined into a second copy of itself when read (twice
    // a catalogue body of tens of megabytes at once).
    const auto body = std::make_shared<QByteArray>();
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, stopIfTooLarge, body] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!length.isValid())
            return;
        stopIfTooLarge(length.toLongLong());
        // A compressed body is announced by its compressed size, which tells nothing of what it holds.
        if (reply->isRunning() && reply->rawHeader("Content-Encoding").isEmpty())
            body->reserve(qsizetype(length.toLongLong()));
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, body] { takeAvailable(*reply, *body); });
    // And no more than this waits in the reply while the UI thread is busy: the transfer pauses instead.
    reply->setReadBufferSize(kWaitingBytes);
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [stopIfTooLarge](qint64 received, qint64) { stopIfTooLarge(received); });
    if (canceller) {
        connect(canceller, &RequestCanceller::cancelled, reply, [reply] {
            if (reply->isRunning()) {
                reply->setProperty("cancelled", true);
                reply->abort();
            }
        });
    }
    if (timeLimit)
        abortAfter(reply, *timeLimit);
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    HttpResponse response;
    if (reply->property("cancelled").toBool()) {
        reply->deleteLater();
        throw CancelledError(QStringLiteral("Request cancelled"));
    }
    const bool timedOut = reply->property("timedOut").toBool();
    if (timedOut) {
        reply->deleteLater();
        throw TimeoutError(QStringLiteral("Request timeout"));
    }
    if (reply->property("tooLarge").toBool()) {
        reply->deleteLater();
        throw NetworkError(QStringLiteral("The answer from %1 is too large (more than %2 bytes)")
                               .arg(Logging::maskUrl(url))
                               .arg(sizeLimit));
    }
    // A status with a transfer error means the body did not arrive whole (cut off, connection dropped).
    if (!status.isValid() || isTransferError(reply->error())) {
        const QString why = Logging::mask(reply->errorString());
        reply->deleteLater();
        throw NetworkError(why);
    }
    response.status = status.toInt();
    takeAvailable(*reply, *body);
    response.body = std::move(*body);
    // Uncompressed bodies can be checked against their announced length too (a compressed one is
    // announced by its compressed size).
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    if (declared.isValid() && reply->rawHeader("Content-Encoding").isEmpty() &&
        response.body.size() < declared.toLongLong()) {
        reply->deleteLater();
        throw NetworkError(QStringLiteral("The answer from %1 was cut off after %2 of %3 bytes")
                               .arg(Logging::maskUrl(url))
                               .arg(response.body.size())
                               .arg(declared.toLongLong()));
    }
    response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    if (response.contentType.isEmpty())
        response.contentType = reply->rawHeader("Content-Type");
    reply->deleteLater();
    co_return response;
}
