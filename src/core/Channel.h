#pragma once

#include <QByteArrayView>
#include <QMetaType>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

// One live channel, movie, series, episode or catch-up programme.
struct Channel {
    QString name;
    qint64 streamId = 0;
    std::optional<QString> streamIcon;
    std::optional<QString> containerExtension;
    std::optional<QString> streamType;
    std::optional<QString> categoryId;
    std::optional<QString> added;

    // Each takes the JSON text of one element of the portal's live stream list, movie stream list or
    // series list, and throws FormatError naming the key when a value has the wrong JSON type.
    static Channel fromLiveEntry(QByteArrayView elementJson);
    static Channel fromMovieEntry(QByteArrayView elementJson);
    static Channel fromSeriesEntry(QByteArrayView elementJson);
};
Q_DECLARE_METATYPE(Channel)

// Removes every "┃…┃" run (shortest match, never across a line end) and trims white space at both ends.
QString cleanName(const QString& text);
// The same rule on UTF-8; returns `text` itself when nothing changes, otherwise a view into `scratch`.
std::string_view cleanNameUtf8(std::string_view text, std::string& scratch);
