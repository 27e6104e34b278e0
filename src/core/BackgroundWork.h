#pragma once

#include "Handoff.h"

#include <functional>

// Work done beside the UI thread for a coroutine that awaits its result (a scan of a catalogue, say).
// The job runs on a pool thread of its own; the awaiting coroutine is resumed on the UI thread through
// an object that outlives every job: as the application ends, the pool is waited for and the waiting
// coroutines are resumed one last time before that object goes, so none is resumed into a freed event
// loop. A coroutine resumed then finds its ticket stale (see WorkScope) and stops.
namespace BackgroundWork {

// The object resumptions are posted to (made on first use, on the UI thread).
QObject* resumer();
void start(std::function<void()> job);

template <typename T> Handoff<T> run(std::function<T()> job) {
    Handoff<T> result(resumer());
    start([result, job = std::move(job)] { result.run(job); });
    return result;
}

} // namespace BackgroundWork
