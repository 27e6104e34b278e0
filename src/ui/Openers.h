#pragma once

#include "core/Channel.h"

#include <functional>
#include <optional>

// Opening the screens that several screens lead to. The app installs the real screens; tests replace
// an entry to see what a tap opens.
namespace Openers {

struct Table {
    // The player screen for an item: start position in milliseconds (none: from the start, no seek)
    // and whether playback starts after the resume seek.
    std::function<void(const Channel& item, std::optional<qint64> startMs, bool playAfterResume)> player;
    std::function<void(const Channel& series)> seriesPage;
    std::function<void()> accountPage;
};

Table& table();

inline void openPlayer(const Channel& item, std::optional<qint64> startMs = std::nullopt,
                       bool playAfterResume = false) {
    if (table().player)
        table().player(item, startMs, playAfterResume);
}
inline void openSeriesPage(const Channel& series) {
    if (table().seriesPage)
        table().seriesPage(series);
}
inline void openAccountPage() {
    if (table().accountPage)
        table().accountPage();
}

} // namespace Openers
