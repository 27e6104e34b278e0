#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>

#include <simdjson.h>

// One programme of a live channel's full programme table (get_simple_data_table). Texts are kept as
// the portal sends them; title and description are Base64 of UTF-8 text.
struct DetailedEpgListing {
    QString id;
    QString epgId;
    QString title;
    QString lang;
    QString start; // local date and time, "2024-05-01 20:00:00"
    QString end;
    QString description;
    QString channelId;
    QString startTimestamp;
    QString stopTimestamp;
    int64_t nowPlaying = 0; // 1: on air now
    int64_t hasArchive = 0; // 1: the portal keeps a recording

    // "id", "epg_id", "start_timestamp" and "stop_timestamp" take the text form of any value; the other
    // texts must be JSON strings and the two flags JSON integers (null or absent: "" and 0). Throws
    // FormatError naming the key otherwise.
    static DetailedEpgListing fromJson(simdjson::dom::element object);
    // Every element of the answer's "epg_listings", in order. Throws AppError("No EPG data available")
    // when the key is missing or null, FormatError when the answer or an element cannot be read.
    static QList<DetailedEpgListing> listFromResponse(QByteArrayView body);

    bool isOnAir() const { return nowPlaying == 1; }
    bool isArchived() const { return hasArchive == 1; }

    // Derived anew on every call. Titles that are not Base64 (standard or URL-safe) of UTF-8 stay as
    // they are; a start or end that does not parse is the clock's current moment.
    QString decodedTitle() const;
    QString decodedDescription() const;
    QDateTime startDateTime() const;
    QDateTime endDateTime() const;
    qint64 durationMs() const;
    // Whole minutes of the length, any remainder dropped (20:00:00 to 20:59:59 gives 59).
    qint64 durationMinutes() const;
    // The duration a timeshift request asks for: whole minutes, from none up to the most a request's
    // count can say (an end before the start, or dates centuries apart, never wrap around).
    int requestMinutes() const;
    // "yyyy-MM-dd" of the start: the key the guide groups programmes by.
    QString dateKey() const;
};

// How the guide offers a programme, tested in this order: on air (nowPlaying), archived (hasArchive),
// upcoming (starts after `now`), otherwise unavailable.
enum class CatchupStatus { OnAir, Archived, Upcoming, Unavailable };
CatchupStatus catchupStatus(const DetailedEpgListing& listing, const QDateTime& now);
inline bool isPlayable(CatchupStatus status) {
    return status == CatchupStatus::OnAir || status == CatchupStatus::Archived;
}
