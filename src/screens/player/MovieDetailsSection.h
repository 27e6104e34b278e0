#pragma once

#include "core/Channel.h"
#include "core/WorkScope.h"
#include "services/MovieMetadata.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The movie details panel's state under the movie player: the movie's details and cast from the
// metadata service, found through the portal's "tmdb_id" for the movie. The player screen sets the
// movie (setChannel or streamId), calls load() once when it starts playing it, and shows
// MovieDetailsSectionView bound to this object. A failure shows only as the panel's own states.
class MovieDetailsSection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 streamId READ streamId WRITE setStreamId NOTIFY streamIdChanged)
    Q_PROPERTY(bool isLoadingMovieDetails READ isLoadingMovieDetails NOTIFY loadingChanged)
    // A MovieDetails, or undefined while there is none.
    Q_PROPERTY(QVariant movieDetails READ movieDetailsValue NOTIFY detailsChanged)
    Q_PROPERTY(QList<MovieCast> cast READ cast NOTIFY castChanged)
    // The rating pill's text: voteAverage with exactly one decimal ("7.0"); "" without details.
    Q_PROPERTY(QString ratingText READ ratingText NOTIFY detailsChanged)
    // releaseDate up to its first "-" ("2021" for 2021-09-30); "" without details.
    Q_PROPERTY(QString releaseYear READ releaseYear NOTIFY detailsChanged)

public:
    explicit MovieDetailsSection(QObject* parent = nullptr);

    qint64 streamId() const { return m_streamId; }
    void setStreamId(qint64 streamId);
    void setChannel(const Channel& movie) { setStreamId(movie.streamId); }

    bool isLoadingMovieDetails() const { return m_isLoadingMovieDetails; }
    const std::optional<MovieDetails>& movieDetails() const { return m_movieDetails; }
    QVariant movieDetailsValue() const;
    const QList<MovieCast>& cast() const { return m_cast; }
    QString ratingText() const;
    QString releaseYear() const;

    // Starts the fetch for the movie set; later calls do nothing (the panel has no retry or refresh).
    Q_INVOKABLE void load();

    // Portal movie information, then the metadata service's details and credits. Catches its own
    // failures: the loading state ends and whatever was fetched up to then stays.
    QCoro::Task<> _fetchMovieDetails();

signals:
    void streamIdChanged();
    void loadingChanged();
    void detailsChanged(); // the details and the texts made from them
    void castChanged();

private:
    void setLoading(bool loading);

    qint64 m_streamId = 0;
    bool m_loadStarted = false;
    bool m_isLoadingMovieDetails = false;
    std::optional<MovieDetails> m_movieDetails;
    QList<MovieCast> m_cast;
    WorkScope m_work; // the answers this object waits for; ended when it is deleted
};
