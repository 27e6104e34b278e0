// The catch-up guide's programme table answer (get_simple_data_table), and what the guide derives from
// each programme.
#include "FuzzInput.h"
#include "core/AppError.h"
#include "screens/catchup/DetailedEpgListing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body = fuzzBytes(data, size);
    try {
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1714593600);
        for (const DetailedEpgListing& listing : DetailedEpgListing::listFromResponse(body)) {
            (void)listing.decodedTitle();
            (void)listing.decodedDescription();
            (void)listing.durationMinutes();
            (void)listing.dateKey();
            (void)catchupStatus(listing, now);
        }
    } catch (const AppError&) {
    }
    return 0;
}
