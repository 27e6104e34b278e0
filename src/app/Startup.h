#pragma once

#include <QCoroTask>
#include <QString>

class QQmlApplicationEngine;

// The start-up order of the app, kept apart from main() so it reads as the steps it is.
namespace Startup {

// Before the application object exists (and any thread): the allocator keeps few arenas, console lines
// go through the masking rule, and the graphics below are chosen.
void prepareProcess();

// Windows render through OpenGL: the player draws its video into the window's context, and it must be
// chosen before any window exists. The window tests choose it this way too.
void chooseGraphics();

// Once the application object exists: the platform services below, the quit signals, the English
// (United States) locale and the Material style. main() and the end-to-end test both start this way.
void prepareApplication();

// Makes ready what the app relies on before anything else runs: package information, the data and
// config folders, the SQLite back end of the preferences store, and the desktop's screen-saver
// inhibit service. A failure writes one console line naming the service and start-up goes on.
void registerPlatformServices();

// Window control, preferences store, playback engine, then the application root. When the store
// cannot be opened the window shows why and the process ends with exit code 2 once it is closed.
QCoro::Task<> run(QQmlApplicationEngine& engine);

constexpr int kStoreUnavailableExitCode = 2;

} // namespace Startup
