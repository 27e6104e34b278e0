#pragma once

#include <QString>

// libmpv, prepared once for the process.
namespace PlaybackEngine {
// Must run after the application object exists: mpv refuses to start unless numbers are formatted
// the C way, and Qt resets the locale when it starts. Throws AppError when libmpv is unusable.
void initialize();
bool isInitialized();
QString versionText();
} // namespace PlaybackEngine
