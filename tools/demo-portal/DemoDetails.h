#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

// The detail answers built around one list element: the portal's movie and series information and
// the metadata service's movie details and credits. Everything not in the list element is made up
// from the item's id, so the same item always gets the same plot, cast and episodes.
namespace DemoDetails {

// The metadata service knows a movie under its portal id plus this.
inline constexpr qint64 kMetadataIdOffset = 500'000;

// The movie's id at the metadata service; a few movies have none, as on real portals.
std::optional<qint64> metadataId(qint64 movieId);
inline qint64 movieIdOf(qint64 metadataId) {
    return metadataId - kMetadataIdOffset;
}

// get_vod_info. categoryName: the movie's category, for its genres.
QByteArray movieInfo(const QJsonObject& movie, const QString& categoryName, const QString& baseUrl);
// get_series_info.
QByteArray seriesInfo(const QJsonObject& series, const QString& baseUrl);

// Episode ids encode their series, season and episode number.
struct EpisodeRef {
    qint64 seriesId = 0;
    int season = 0;
    int episode = 0;
};
std::optional<EpisodeRef> episodeRef(qint64 episodeId);
// Whether the series has that episode; its display name ("Series - S01E02 - Title") if so.
std::optional<QString> episodeName(const QJsonObject& series, const EpisodeRef& ref);

// The metadata service's answers for a movie of the catalogue.
QByteArray metadataDetails(const QJsonObject& movie, qint64 metadataId, const QString& categoryName);
QByteArray metadataCredits(const QJsonObject& movie, qint64 metadataId);

} // namespace DemoDetails
