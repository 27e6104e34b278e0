#include "ui/Openers.h"

#include "screens/player/VideoPlayerScreen.h"
#include "ui/AppControl.h"
#include "ui/Navigator.h"

namespace Openers {

Table& table() {
    static Table openers{
        [](const Channel& item, std::optional<qint64> startMs, bool playAfterResume) {
            std::optional<std::chrono::milliseconds> start;
            if (startMs)
                start = std::chrono::milliseconds(*startMs);
            Navigator::instance().push(new VideoPlayerScreen(item, start, playAfterResume));
        },
        // Screens of their own, not built yet: say so rather than do nothing.
        [](const Channel&) {
            Toaster::instance().show(QStringLiteral("Series pages are not available yet"));
        },
        [] { Toaster::instance().show(QStringLiteral("The account page is not available yet")); },
    };
    return openers;
}

} // namespace Openers
