#include "DateFormat.h"

#include <QLocale>

namespace DateFormat {

QString format(const QDateTime& when, const QString& pattern) {
    // Qt writes the weekday as "ddd"/"dddd" where these patterns write "EEE"/"EEEE".
    QString qtPattern = pattern;
    qtPattern.replace(QLatin1String("EEEE"), QLatin1String("dddd"));
    qtPattern.replace(QLatin1String("EEE"), QLatin1String("ddd"));
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(when, qtPattern);
}

} // namespace DateFormat
