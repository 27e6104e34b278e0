/*
 * Collects log lines in a store that the capture and Logging's sink own together. The constructor
 * notes the current message handler, points the sink at the store and then installs Logging's
 * handler; the destructor undoes both. Readers and the sink take the store's mutex.
 */
#include "LogCapture.h"

#include "core/Logging.h"

#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <cstdio>

struct LogCapture::Store {
    mutable QMutex mutex;
    QStringList lines;
};

LogCapture::LogCapture() : m_store(std::make_shared<Store>()) {
    // Read the current handler without losing it: installing returns the one it replaces.
    m_previousHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(m_previousHandler);

    // Captures the store and not `this`, so a call still running in another thread keeps valid
    // memory after the capture is gone.
    Logging::setSink([store = m_store](const QString& line) {
        {
            QMutexLocker guard(&store->mutex);
            store->lines.append(line);
        }
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    });
    Logging::install();
}

LogCapture::~LogCapture() {
    Logging::resetSink();
    qInstallMessageHandler(m_previousHandler);
}

QStringList LogCapture::lines() const {
    QMutexLocker guard(&m_store->mutex);
    return m_store->lines;
}

QString LogCapture::joined() const {
    QString text;
    for (const QString& line : lines())
        text += line + QLatin1Char('\n');
    return text;
}

bool LogCapture::contains(const QString& fragment) const {
    return count(fragment) > 0;
}

// Counts lines, not occurrences: a line holding the fragment twice adds 1.
int LogCapture::count(const QString& fragment) const {
    QMutexLocker guard(&m_store->mutex);
    return int(std::count_if(m_store->lines.cbegin(), m_store->lines.cend(),
                             [&](const QString& line) { return line.contains(fragment); }));
}

void LogCapture::clear() {
    QMutexLocker guard(&m_store->mutex);
    m_store->lines.clear();
}
