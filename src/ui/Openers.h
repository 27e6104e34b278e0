#pragma once

#include "core/Catalogue.h"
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
    // A live channel's programme archive by date.
    std::function<void(const Channel& channel)> catchupGuide;
    // A programme of the archive (or the channel on air) at a full stream address.
    std::function<void(const Channel& programme, const QString& videoUrl, bool autoPlay)> catchupPlayer;
    // A new sign-in screen in place of the screen on top.
    std::function<void()> signInInPlaceOfTop;
    // The home screen with the three catalogues, in place of every screen on the stack: signing in
    // again (back from the account page, a catalogue refresh) leaves one home, not one more.
    std::function<void(CatalogueRef live, CatalogueRef movies, CatalogueRef series)> homeInPlaceOfAll;
    // One catalogue's browsing screen.
    std::function<void(CatalogueRef list, const QString& title)> browse;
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
inline void openCatchupGuide(const Channel& channel) {
    if (table().catchupGuide)
        table().catchupGuide(channel);
}
inline void openCatchupPlayer(const Channel& programme, const QString& videoUrl, bool autoPlay) {
    if (table().catchupPlayer)
        table().catchupPlayer(programme, videoUrl, autoPlay);
}
inline void replaceTopWithSignIn() {
    if (table().signInInPlaceOfTop)
        table().signInInPlaceOfTop();
}
inline void replaceAllWithHome(CatalogueRef live, CatalogueRef movies, CatalogueRef series) {
    if (table().homeInPlaceOfAll)
        table().homeInPlaceOfAll(std::move(live), std::move(movies), std::move(series));
}
inline void openBrowse(CatalogueRef list, const QString& title) {
    if (table().browse)
        table().browse(std::move(list), title);
}

} // namespace Openers
