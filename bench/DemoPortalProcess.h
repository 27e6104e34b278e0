#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// The demo portal in a child process, for the runs that drive the app against it: started on a free
// port, waited for until it listens, and asked for the settings that point the app at it.
class DemoPortalProcess {
public:
    enum class Priority { Normal, Lowest };

    ~DemoPortalProcess();

    // Starts the portal with `arguments` besides its port and settings, and waits up to two minutes for
    // it to listen. Lowest: the portal only takes the CPU time the app leaves, as a server elsewhere would.
    bool start(const QStringList& arguments, Priority priority = Priority::Normal);

    // Writes the portal's settings, then `extraLines`, as the app's settings file of the profile whose
    // XDG config home is `configHome`.
    bool writeSettings(const QString& configHome, const QByteArray& extraLines = {}) const;

    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_settings;
};
