#include "BackgroundWork.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace BackgroundWork {
namespace {

struct Runner {
    QThreadPool pool;
    QObject resumer;
};

Runner*& runnerSlot() {
    static Runner* runner = nullptr;
    return runner;
}

Runner& runner() {
    Runner*& slot = runnerSlot();
    if (!slot) {
        slot = new Runner();
        slot->pool.setObjectName(QStringLiteral("background-work"));
        // Before the application object goes: every job has ended, the coroutines waiting for one are
        // resumed, and only then do the pool and the object they resume through go.
        qAddPostRoutine([] {
            Runner* ending = std::exchange(runnerSlot(), nullptr);
            ending->pool.waitForDone();
            QCoreApplication::sendPostedEvents(&ending->resumer, QEvent::MetaCall);
            delete ending;
        });
    }
    return *slot;
}

} // namespace

QObject* resumer() {
    return &runner().resumer;
}

void start(std::function<void()> job) {
    runner().pool.start(std::move(job));
}

} // namespace BackgroundWork
