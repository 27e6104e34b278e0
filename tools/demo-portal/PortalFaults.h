#pragma once

#include "LoopbackHttpServer.h"

#include <QObject>
#include <QRandomGenerator>
#include <QTimer>

#include <chrono>
#include <functional>

// The faults of a portal under strain, one at a time on a timer, in a fixed rotation so that any five
// in a row hold one of each:
//   cut-stream   the streams being sent are cut mid-transfer;
//   fail-reopen  the streams are cut and the next two stream requests answer 500, then 404;
//   stall-body   the streams are cut and the next stream stops sending after a few hundred kB, its
//                connection left open and silent;
//   slow-images  for the next 30 s every image answers only after 15 s;
//   restart      the portal goes down (connections aborted, nothing listening) for 5 s and comes back
//                on the same port.
// Each fault prints one console line, "Fault N: <kind> (...)", for whoever watches the run.
class PortalFaults : public QObject {
    Q_OBJECT

public:
    struct Options {
        std::chrono::seconds shortestGap{30};
        std::chrono::seconds longestGap{60};
    };
    using RequestTest = std::function<bool(const LoopbackHttpRequest&)>;

    PortalFaults(Options options, LoopbackHttpServer& server, RequestTest isStream, RequestTest isImage,
                 QObject* parent = nullptr);

    // "30-60" -> gaps of 30 to 60 s; nothing when the text is not two whole numbers, shortest first.
    static std::optional<Options> optionsFromText(const QString& text);

    void start();
    // Changes a reply as the faults in force say.
    void shape(const LoopbackHttpRequest& request, LoopbackHttpReply& reply);

    static constexpr auto kPortalDown = std::chrono::seconds(5);
    static constexpr auto kSlowImagesFor = std::chrono::seconds(30);
    static constexpr auto kSlowImageDelay = std::chrono::seconds(15);
    static constexpr qint64 kStallAfterBytes = 64 * 1024;

private:
    enum class Kind { CutStream, FailReopen, StallBody, SlowImages, Restart };
    void inject();
    void scheduleNext();
    int cutStreams();
    void report(int number, const QString& what);

    Options m_options;
    LoopbackHttpServer& m_server;
    RequestTest m_isStream;
    RequestTest m_isImage;
    QRandomGenerator m_random{20261218};
    QTimer m_timer;
    int m_injected = 0;
    int m_failingStreams = 0;
    bool m_stallNextStream = false;
    std::chrono::steady_clock::time_point m_imagesSlowUntil;
};
