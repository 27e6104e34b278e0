#pragma once

#include <QString>

struct mpv_event_log_message;

// libmpv, prepared once for the process.
namespace PlaybackEngine {
// At start-up, after the application object exists: mpv refuses to start unless numbers are formatted
// the C way, and Qt resets the locale when it starts. Loads nothing.
void prepare();
// Before the first player: loads libmpv (see MpvLibrary) and starts the process's first engine core.
// Throws AppError when libmpv is unusable, after saying so once on the console.
void initialize();
bool isInitialized();
QString versionText();

// Writes one of the engine's log messages as a console line (through Qt logging, so it is masked).
void logMessage(const mpv_event_log_message& message);
// How many TLS certificates FFmpeg has refused in this process, as its log lines tell.
int certificateRefusals();
} // namespace PlaybackEngine
