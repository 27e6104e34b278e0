#pragma once

#include <QCoroTask>
#include <QString>

class QQmlApplicationEngine;

// The start-up order of the app, kept apart from main() so it reads as the steps it is.
namespace Startup {

// Makes ready what the app relies on before anything else runs: package information, the data and
// config folders, the SQLite back end of the preferences store, and the desktop's screen-saver
// inhibit service. A failure writes one console line naming the service and start-up goes on.
void registerPlatformServices();

// Window control, preferences store, playback engine, then the application root. When the store
// cannot be opened the window shows why and the process ends with exit code 2 once it is closed.
QCoro::Task<> run(QQmlApplicationEngine& engine);

constexpr int kStoreUnavailableExitCode = 2;

} // namespace Startup
