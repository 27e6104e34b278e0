#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// A stored watch progress that can be resumed (more than 5 % and less than 90 % watched).
struct ResumableProgress {
    double fraction = 0;
    qint64 positionMs = 0;
    qint64 durationMs = 0;
};

// Looks up the record of `progressId` in the watch progress store; nothing when there is none or it
// cannot be resumed.
QCoro::Task<std::optional<ResumableProgress>> resumableProgress(QString progressId);
