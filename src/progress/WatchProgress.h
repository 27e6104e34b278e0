#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>

namespace simdjson::dom {
class element;
}

// How far the user got in one movie or episode. Stored as one member of the "watch_progress" object,
// keyed by contentId (movie_1234, episode_5678).
struct WatchProgress {
    QString contentId;
    QString contentType; // "movie" or "episode"
    std::chrono::milliseconds position{0};
    std::chrono::milliseconds duration{0};
    QDateTime lastWatched;
    QString title;
    std::optional<QString> seasonNumber; // as found in an episode's name, e.g. "02"
    std::optional<QString> episodeNumber;
    std::optional<QString> imageUrl;
    std::optional<QString> extension; // needed to rebuild the stream URL

    // Fraction watched (0.5 is half), not capped at 1; 0 when the duration is 0.
    double progressPercentage() const;
    bool isCompleted() const { return progressPercentage() >= 0.9; }
    bool hasProgress() const { return progressPercentage() > 0.05; }
    // Resumable: started and not finished.
    bool isResumable() const { return hasProgress() && !isCompleted(); }

    // The stored form: an object with exactly the ten members, absent values as null. Reading throws
    // FormatError naming the member when a required one is missing or of another JSON type, or when an
    // optional one is neither a string nor null; other members are ignored.
    static WatchProgress fromJson(const simdjson::dom::element& object);
    static WatchProgress fromJson(QByteArrayView objectJson);
    QByteArray toJson() const;
};

// Appends `text` as a JSON string (quoted and escaped) in UTF-8.
void appendJsonString(QByteArray& out, const QString& text);
