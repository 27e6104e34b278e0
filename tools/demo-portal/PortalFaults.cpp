/*
 * Disturbs a running HTTP server on a timer. After start(), a single-shot timer calls inject(),
 * which performs the next fault in the rotation and arms the timer again. Some faults act on the
 * server at once, by cutting connections or closing it; others leave a counter, a flag or a
 * deadline that shape() reads when it is handed a later reply. The server is held by reference and
 * must outlive this object.
 */
#include "PortalFaults.h"

#include <QRegularExpression>
#include <QTime>

#include <cstdio>

PortalFaults::PortalFaults(Options options, LoopbackHttpServer& server, RequestTest isStream,
                           RequestTest isImage, QObject* parent)
    : QObject(parent), m_options(options), m_server(server), m_isStream(std::move(isStream)),
      m_isImage(std::move(isImage)) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PortalFaults::inject);
}

// Five digits at most keep toInt() from overflowing and the gap, at most 99,999,000 ms, within an
// int. "45-45" is valid and gives a constant gap; "0-5" and "60-30" are refused.
std::optional<PortalFaults::Options> PortalFaults::optionsFromText(const QString& text) {
    static const QRegularExpression range(QStringLiteral("^(\\d{1,5})-(\\d{1,5})$"));
    const QRegularExpressionMatch match = range.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int shortest = match.captured(1).toInt();
    const int longest = match.captured(2).toInt();
    if (shortest < 1 || longest < shortest)
        return std::nullopt;
    return Options{std::chrono::seconds(shortest), std::chrono::seconds(longest)};
}

void PortalFaults::start() {
    scheduleNext();
}

// The upper bound of bounded() is excluded, hence the + 1: for 30 to 60 s it draws from 0 up to
// 30001, cut to 0 to 30000, so both ends can occur. The generator's fixed seed repeats the same
// gaps in each run.
void PortalFaults::scheduleNext() {
    const auto shortest = std::chrono::milliseconds(m_options.shortestGap).count();
    const auto longest = std::chrono::milliseconds(m_options.longestGap).count();
    m_timer.start(
        std::chrono::milliseconds(shortest + qint64(m_random.bounded(double(longest - shortest + 1)))));
}

void PortalFaults::report(int number, const QString& what) {
    const QString line = QStringLiteral("%1  Fault %2: %3\n")
                             .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")))
                             .arg(number)
                             .arg(what);
    std::fputs(qPrintable(line), stdout);
    // Output to a pipe or file is buffered in blocks, so without the flush a line could show up
    // long after its fault.
    std::fflush(stdout);
}

int PortalFaults::cutStreams() {
    return m_server.abortConnections(m_isStream);
}

void PortalFaults::inject() {
    constexpr Kind kRotation[] = {Kind::CutStream, Kind::FailReopen, Kind::StallBody, Kind::SlowImages,
                                  Kind::Restart};
    const Kind kind = kRotation[m_injected % std::size(kRotation)];
    // The kind uses the count before this increment and the report the count after it: fault 1 is
    // cut-stream, 5 restart, 6 cut-stream again.
    const int number = ++m_injected;
    const auto report = [this, number](const QString& what) { this->report(number, what); };
    switch (kind) {
    case Kind::CutStream:
        report(QStringLiteral("cut-stream (%1 cut)").arg(cutStreams()));
        break;
    case Kind::FailReopen:
        // Armed before the cut, so a player that reopens its stream already meets the failures.
        m_failingStreams = 2;
        report(QStringLiteral("fail-reopen (%1 cut; the next two stream requests answer 500, then 404)")
                   .arg(cutStreams()));
        break;
    case Kind::StallBody:
        m_stallNextStream = true;
        report(QStringLiteral("stall-body (%1 cut; the next stream stops after %2 kB)")
                   .arg(cutStreams())
                   .arg(kStallAfterBytes / 1024));
        break;
    case Kind::SlowImages:
        // A deadline needs no second timer to end the fault. It applies to when shape() runs: an
        // image asked for at 29 s is still held for 15 s.
        m_imagesSlowUntil = std::chrono::steady_clock::now() + kSlowImagesFor;
        report(QStringLiteral("slow-images (each image answers after %1 s for %2 s)")
                   .arg(kSlowImageDelay.count())
                   .arg(kSlowImagesFor.count()));
        break;
    case Kind::Restart: {
        // The port is kept because the catalogue's URLs name it, even when a free one was picked
        // at startup.
        const quint16 port = m_server.port();
        m_server.close();
        report(QStringLiteral("restart (the portal is down for %1 s)").arg(kPortalDown.count()));
        // The copied report lambda keeps this fault's number for the closing line. With this as
        // context, the callback is dropped if the object is destroyed first.
        QTimer::singleShot(kPortalDown, this, [this, port, report] {
            if (!m_server.listen(port)) {
                std::fprintf(stderr, "vantora-demo-portal: cannot listen again on port %u: %s\n", port,
                             qPrintable(m_server.errorString()));
                std::exit(3);
            }
            report(QStringLiteral("restart done (listening again)"));
        });
        break;
    }
    }
    // The next gap starts now, so a restart's 5 s of downtime count towards it.
    scheduleNext();
}

// Pending failures go before a pending stall, and a stream request uses up at most one of them.
// The stall waits for a 2xx reply (206 / 100 is 2, 302 / 100 is 3), so a redirect or an error does
// not spend it.
void PortalFaults::shape(const LoopbackHttpRequest& request, LoopbackHttpReply& reply) {
    if (m_isStream(request)) {
        if (m_failingStreams > 0) {
            const bool first = m_failingStreams == 2;
            --m_failingStreams;
            reply = LoopbackHttpReply::content(first ? 500 : 404,
                                               first ? "Internal Server Error\n" : "Not Found\n",
                                               "text/plain; charset=utf-8");
        } else if (m_stallNextStream && reply.status / 100 == 2) {
            m_stallNextStream = false;
            reply.stallBodyAfter = kStallAfterBytes;
        }
        return;
    }
    if (m_isImage(request) && std::chrono::steady_clock::now() < m_imagesSlowUntil)
        reply.delay = kSlowImageDelay;
}
