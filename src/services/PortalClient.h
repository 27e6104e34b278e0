#pragma once

#include "HttpClient.h"
#include "core/Channel.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

// The one place that knows the portal's URL forms. Every form, odd ones included, is what the portal
// expects, character for character. User name and password are percent-encoded where they go in.
class PortalClient {
public:
    // Base URL from the settings in force; requests through the shared HttpClient.
    PortalClient();
    PortalClient(QString baseUrl, HttpClient* http);

    const QString& baseUrl() const { return m_base; }

    // Every character but ASCII letters, digits and "-._~" becomes %XX of its UTF-8 bytes.
    static QString encode(const QString& value);

    // Player interface requests.
    QString liveStreamsUrl(const QString& user, const QString& password) const;
    QString movieStreamsUrl(const QString& user, const QString& password) const;
    QString seriesListUrl(const QString& user, const QString& password) const;
    QString liveCategoriesUrl(const QString& user, const QString& password) const;
    QString movieCategoriesUrl(const QString& user, const QString& password) const;
    QString seriesCategoriesUrl(const QString& user, const QString& password) const;
    QString movieInfoUrl(const QString& user, const QString& password, qint64 movieId) const;
    QString seriesInfoUrl(const QString& user, const QString& password, qint64 seriesId) const;
    QString shortEpgUrl(const QString& user, const QString& password, qint64 streamId) const;
    QString fullEpgUrl(const QString& user, const QString& password, qint64 streamId) const;
    QString accountInfoUrl(const QString& user, const QString& password) const;

    // URLs that are stored or handed to the player, never requested here.
    QString playlistUrl(const QString& user, const QString& password) const;
    QString streamUrl(const Channel& item, const QString& user, const QString& password) const;
    QString catchupLiveUrl(const Channel& channel, const QString& user, const QString& password) const;
    QString catchupUrl(const QString& user, const QString& password, qint64 streamId, const QDateTime& start,
                       int minutes) const;

    // GET of a URL built above, refused past `sizeLimit` bytes (the stream lists take
    // ResponseLimit::kCatalogue). The caller checks the status and reads the body text. A canceller, when
    // given, can drop the request while it runs.
    QCoro::Task<HttpResponse> fetch(QString url, qint64 sizeLimit = ResponseLimit::kPortalAnswer,
                                    QPointer<RequestCanceller> canceller = nullptr) const;

    // Whether a body where a list was expected is the portal's "not signed in" answer,
    // {"user_info":{"auth":0}}, which portals send with status 200 for a wrong password.
    static bool isNotSignedInAnswer(const QByteArray& utf8Body);

private:
    QString credentials(const QString& user, const QString& password) const;
    QString m_base;
    HttpClient* m_http;
};
