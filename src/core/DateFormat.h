#pragma once

#include <QDateTime>
#include <QString>

// Dates by pattern with English (United States) month and day names and a 24-hour clock. Patterns use
// the common letters: yyyy, MM, MMM, MMMM, dd, EEE, EEEE, HH, mm, ss; other characters stand as they are.
namespace DateFormat {
QString format(const QDateTime& when, const QString& pattern);
}
