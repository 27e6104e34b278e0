#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

// The programme guide of a demo channel, laid out around `now`: a day or more of past programmes (kept
// for catch-up on channels with an archive), the one on air, and the coming ones. A channel always
// gets the same schedule for a given day.
namespace ProgrammeGuide {

// get_short_epg: the programme on air and the next ones, `limit` in all.
QByteArray shortGuide(const QJsonObject& channel, const QString& categoryName, const QDateTime& now,
                      int limit);
// get_simple_data_table: the whole table, with "now_playing" and "has_archive".
QByteArray fullGuide(const QJsonObject& channel, const QString& categoryName, const QDateTime& now);

} // namespace ProgrammeGuide
