#pragma once

#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include <simdjson.h>

// Records built from the movie metadata service's answers (TMDB). Each fromJson takes one JSON
// object: a key that is missing or null gives the field's default, a key holding another JSON type
// throws FormatError naming the key, and keys not read here are ignored.
// simdjson's DOM, not QJsonValue, because "runtime" must be a JSON integer and Qt 6.4 reads 5 and 5.0 alike.

struct Genre {
    Q_GADGET
    QML_VALUE_TYPE(genre)
    Q_PROPERTY(QString name MEMBER name)
public:
    QString name;

    static Genre fromJson(simdjson::dom::element object);
    friend bool operator==(const Genre&, const Genre&) = default;
};

struct MovieDetails {
    Q_GADGET
    QML_VALUE_TYPE(movieDetails)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString overview MEMBER overview)
    Q_PROPERTY(double voteAverage MEMBER voteAverage)
    Q_PROPERTY(qint64 runtime MEMBER runtime)
    Q_PROPERTY(QString releaseDate MEMBER releaseDate)
    Q_PROPERTY(QList<Genre> genres MEMBER genres)
    Q_PROPERTY(QString formattedGenres READ formattedGenres)
    Q_PROPERTY(QString formattedRuntime READ formattedRuntime)
public:
    QString title;
    QString overview;
    double voteAverage = 0.0;
    qint64 runtime = 0;  // minutes
    QString releaseDate; // as the service writes it, e.g. 2021-09-30
    QList<Genre> genres;

    // The genres' names joined with ", ".
    QString formattedGenres() const;
    // Whole hours and the minutes left over: 125 gives "2h 5m", 0 gives "0h 0m".
    QString formattedRuntime() const;

    static MovieDetails fromJson(simdjson::dom::element object);
    // The whole body of a details answer (UTF-8 JSON text); throws FormatError unless it is an object.
    static MovieDetails fromJsonText(QByteArrayView json);
    friend bool operator==(const MovieDetails&, const MovieDetails&) = default;
};

struct MovieCast {
    Q_GADGET
    QML_VALUE_TYPE(movieCast)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString character MEMBER character)
    Q_PROPERTY(QString profilePath MEMBER profilePath)
    Q_PROPERTY(QString profileUrl READ profileUrl)
public:
    QString name;
    QString character;
    QString profilePath; // begins with "/", or is empty when the service has no photo

    // The 200-pixel-wide photo on the image server of the settings in force; "" without a photo.
    QString profileUrl() const;
    QString profileUrl(const QString& imageBaseUrl) const;

    static MovieCast fromJson(simdjson::dom::element object);
    // The cast of a credits answer (UTF-8 JSON text), all members in order; nothing when the answer has
    // no "cast" key. Throws FormatError when the answer is not an object, "cast" is not an array, or a
    // member cannot be read.
    static std::optional<QList<MovieCast>> listFromCreditsJson(QByteArrayView json);
    friend bool operator==(const MovieCast&, const MovieCast&) = default;
};
