/*
 * Sets the numeric locale libmpv needs and compares the loaded library's major version with the
 * one built against. The flag is set last, so a call that threw is tried in full again.
 */
#include "PlaybackEngine.h"

#include "core/AppError.h"

#include <clocale>
#include <mpv/client.h>

namespace PlaybackEngine {
namespace {
bool g_initialized = false;
}

void initialize() {
    if (g_initialized)
        return;
    std::setlocale(LC_NUMERIC, "C");
    const unsigned long version = mpv_client_api_version();
    // The major number sits above the low 16 bits: 0x20003 reads as 2.3.
    if ((version >> 16) != MPV_CLIENT_API_VERSION >> 16)
        throw AppError(QStringLiteral("libmpv %1.%2 does not match the version this app was built with")
                           .arg(version >> 16)
                           .arg(version & 0xffff));
    g_initialized = true;
}

bool isInitialized() { return g_initialized; }

QString versionText() {
    const unsigned long version = mpv_client_api_version();
    return QStringLiteral("%1.%2").arg(version >> 16).arg(version & 0xffff);
}
} // namespace PlaybackEngine
