/*
 * Runs the demo portal as a child process and keeps the settings lines it prints. start() launches
 * it, gathers its standard output until the listening line appears and only then fills m_settings.
 * writeSettings() puts that text in a profile, so it has nothing from the portal until start() has
 * returned true. The destructor ends a child that is still running.
 */
#include "DemoPortalProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <unistd.h>

namespace {
constexpr int kStartLimitMs = 120'000;
constexpr QByteArrayView kListening = "Demo portal listening on ";
} // namespace

DemoPortalProcess::~DemoPortalProcess() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool DemoPortalProcess::start(const QStringList& arguments, Priority priority) {
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (priority == Priority::Lowest)
        m_process.setChildProcessModifier([] { (void)!nice(19); });
    m_process.start(
        QStringLiteral(VANTORA_DEMO_PORTAL),
        QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--print-settings")} +
            arguments);
    const QDeadlineTimer deadline(kStartLimitMs);
    QByteArray console;
    // The output is gathered in one buffer, so the marker is found even when it arrives split over
    // two reads. Waits last a second at most, so an exited child or a passed deadline is noticed.
    while (!console.contains(kListening)) {
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        m_process.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
        console += m_process.readAllStandardOutput();
    }
    for (const QByteArray& line : console.split('\n'))
        if (line == "[General]" || (line.contains('=') && !line.startsWith("Demo")))
            m_settings += line + '\n';
    return true;
}

bool DemoPortalProcess::writeSettings(const QString& configHome, const QByteArray& extraLines) const {
    const QString folder = configHome + QStringLiteral("/Vantora/Vantora Player");
    const QByteArray ini = m_settings + extraLines;
    QFile file(folder + QStringLiteral("/vantora.ini"));
    return QDir().mkpath(folder) && file.open(QIODevice::WriteOnly) && file.write(ini) == ini.size();
}
