#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>

// Records every console line for as long as it lives: routes Logging's sink here (the lines are
// already masked) and installs Logging's message handler, so qDebug()/qWarning() from any thread,
// mpv's included, end up in lines(). Each line is echoed to stderr too, so test output stays readable.
// On destruction the sink goes back to stderr and the message handler that was installed before
// (QTest's, in a test) is put back. Only one LogCapture may live at a time.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    QString joined() const;                       // all lines, each ended by '\n'
    bool contains(const QString& fragment) const; // some line contains fragment
    int count(const QString& fragment) const;     // lines that contain fragment
    void clear();

private:
    struct Store;
    std::shared_ptr<Store> m_store; // shared with the sink, which another thread may still be running
    QtMessageHandler m_previousHandler = nullptr;
};
