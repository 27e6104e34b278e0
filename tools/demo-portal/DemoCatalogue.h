#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <array>
#include <optional>

enum class DemoKind { Live, Movie, Series };

// The three stream lists and their category lists, as the bytes the portal sends, plus a look-up of
// one list element by id. Every image URL in them points at the demo portal itself (baseUrl).
class DemoCatalogue {
public:
    // A few hundred hand-named channels, movies and series.
    static DemoCatalogue small(const QString& baseUrl);
    // The benchmark's reference catalogue (50,000 live, 120,000 movies, 25,000 series).
    static DemoCatalogue large(const QString& baseUrl);

    const QByteArray& list(DemoKind kind) const { return at(kind).body; }
    const QByteArray& categories(DemoKind kind) const { return at(kind).categories; }
    qsizetype size(DemoKind kind) const { return at(kind).elements.size(); }
    // The element whose "stream_id" ("series_id" for series) is id, parsed on demand.
    std::optional<QJsonObject> item(DemoKind kind, qint64 id) const;
    // The name of the category an element of that list belongs to ("" when it has none).
    QString categoryName(DemoKind kind, const QJsonObject& item) const;

private:
    struct Span {
        qsizetype offset = 0;
        qsizetype length = 0;
    };
    struct List {
        QByteArray body;
        QByteArray categories;
        QHash<qint64, Span> elements;
        QHash<QString, QString> categoryNames;
    };

    List& at(DemoKind kind) { return m_lists[size_t(kind)]; }
    const List& at(DemoKind kind) const { return m_lists[size_t(kind)]; }
    // Indexes the elements of `body`. With `ownArtwork`, non-empty artwork URLs are first pointed at
    // this portal's painted images.
    void setList(DemoKind kind, const QByteArray& body, const QByteArray& categories, const QString& baseUrl,
                 bool ownArtwork);

    std::array<List, 3> m_lists;
};
