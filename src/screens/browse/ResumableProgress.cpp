/*
 * Awaits the stored watch record and, if it is resumable, flattens it into plain numbers,
 * converting position and duration to 64-bit counts.
 */
#include "ResumableProgress.h"

#include "progress/WatchProgressManager.h"

QCoro::Task<std::optional<ResumableProgress>> resumableProgress(QString progressId) {
    const std::optional<WatchProgress> record =
        co_await WatchProgressManager::instance().getProgress(progressId);
    if (!record || !record->isResumable())
        co_return std::nullopt;
    co_return ResumableProgress{record->progressPercentage(), qint64(record->position.count()),
                                qint64(record->duration.count())};
}
