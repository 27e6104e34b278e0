// The portal's series information answer (get_series_info), and what the page derives from each episode.
#include "FuzzInput.h"
#include "core/AppError.h"
#include "screens/series/SeriesInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body = fuzzBytes(data, size);
    try {
        const SeriesInfo info = SeriesInfo::fromJson(body);
        const Channel series;
        for (const SeriesSeason& season : info.seasons) {
            if (!season.episodes)
                continue;
            for (const SeriesEpisode& episode : *season.episodes) {
                (void)episode.progressId();
                (void)episode.item(series);
            }
        }
    } catch (const FormatError&) {
    }
    return 0;
}
