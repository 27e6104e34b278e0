#pragma once

#include "HttpClient.h"

#include <QCoroTask>
#include <QString>

// The movie metadata service's two requests (TMDB): a movie's details and its credits. The caller
// checks the status and reads the body with the records of MovieMetadata.h.
class MovieMetadataClient {
public:
    // API base URL and key from the settings in force; requests through the shared HttpClient.
    MovieMetadataClient();
    MovieMetadataClient(QString apiBaseUrl, QString apiKey, HttpClient* http);

    // `movieId` is the movie's id at the service, as text (the portal's "tmdb_id").
    QString movieDetailsUrl(const QString& movieId) const;
    QString movieCreditsUrl(const QString& movieId) const;

    QCoro::Task<HttpResponse> fetch(QString url) const;

private:
    QString m_base;
    QString m_key;
    HttpClient* m_http;
};
