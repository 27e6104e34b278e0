#pragma once

#include <QByteArray>
#include <QCache>
#include <QString>

// Painted stand-ins for logos, posters, backdrops, episode stills and cast photos: a gradient that
// varies with the seed and the title on top, as PNG. Each image is painted once and then served from
// memory (up to a budget, so a long session in the large catalogue does not grow without bound).
class Artwork {
public:
    enum class Shape {
        Logo,     // square, the name centred
        Poster,   // 2:3, the title in the lower part
        Backdrop, // 16:9, the title bottom left
        Still,    // 16:9, smaller, a frame from an episode
        Portrait, // 2:3, a silhouette and the person's name
        Placeholder,
    };

    Artwork();

    // A PNG `width` pixels wide (the height follows from the shape).
    QByteArray png(Shape shape, int width, const QString& title, const QString& caption, quint64 seed);

private:
    QCache<QString, QByteArray> m_cache;
};
