/*
 * Checks the tickets by which asynchronous work learns that its result is no longer wanted. A
 * WorkScope hands out tickets that go stale when the scope ends or is destroyed, and tickets in a
 * lane also go stale when a newer one is taken in that lane or the lane is cancelled. The first
 * tests exercise these rules directly, and the last one runs them through Page, whose coroutine
 * takes a ticket, waits, and asks the ticket before it writes.
 */
#include "core/WorkScope.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// A screen as far as this rule goes: work that waits for an answer and then writes what it brought.
class Page : public QObject {
public:
    // Destroyed together with the page, which is what makes the tickets of loads still waiting go
    // stale.
    WorkScope scope;
    int shown = 0;

    // Waits `wait`, then shows the answer unless its ticket has gone stale; `outcome` says which.
    QCoro::Task<> load(std::chrono::milliseconds wait, bool latestWins, std::shared_ptr<QString> outcome) {
        // Taken before the wait, so it stands for the moment the load began. With latestWins,
        // taking it also stales the ticket of an earlier load in the "load" lane at once.
        const WorkScope::Ticket ticket = latestWins ? scope.latest("load") : scope.ticket();
        // Lives in the coroutine and has no parent, so the wait runs to its end even when the page
        // is deleted meanwhile.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(wait);
        co_await qCoro(timer).waitForTimeout();
        // Must come before any use of a member, because `this` may be gone after the wait. The
        // ticket and the shared outcome belong to the coroutine and stay valid.
        if (ticket.stale()) {
            *outcome = QStringLiteral("dropped");
            co_return;
        }
        ++shown; // with the page deleted, AddressSanitizer would stop here
        *outcome = QStringLiteral("shown");
    }
};

} // namespace

class WorkScopeTest : public QObject {
    Q_OBJECT
private slots:
    void ticketsGoStaleWhenTheScopeEnds() {
        WorkScope scope;
        const auto before = scope.ticket();
        const auto laned = scope.latest("reload");
        QVERIFY(!before.stale());
        QVERIFY(!laned.stale());
        QVERIFY(!scope.ended());

        scope.end();
        QVERIFY(scope.ended());
        QVERIFY(before.stale());
        QVERIFY(laned.stale());
        // Work started after the screen was closed is dropped too.
        QVERIFY(scope.ticket().stale());
        // Asking for a new lane ticket does not revive an ended scope.
        QVERIFY(scope.latest("reload").stale());
        // A ticket that came from no scope counts as stale.
        QVERIFY(WorkScope::Ticket().stale());
    }

    void ticketsOutliveTheirScope() {
        auto scope = std::make_unique<WorkScope>();
        const auto ticket = scope->ticket();
        const auto laned = scope->latest("reload");
        // Destroys the scope without calling end() first; the tickets must notice that too and
        // stay usable.
        scope.reset();
        QVERIFY(ticket.stale());
        QVERIFY(laned.stale());
    }

    void theLatestCallOfALaneWins() {
        WorkScope scope;
        const auto first = scope.latest("reload");
        const auto other = scope.latest("details");
        const auto plain = scope.ticket();
        const auto second = scope.latest("reload");
        QVERIFY(first.stale());
        QVERIFY(!second.stale());
        QVERIFY2(!other.stale(), "lanes are apart");
        QVERIFY2(!plain.stale(), "a ticket outside the lanes is only ended with the scope");

        // A lane for each object: each list of episodes has its own latest round.
        const int listA = 0, listB = 0;
        // listA and listB both hold 0, so the lanes can be kept apart only by address, not by
        // value.
        const auto roundA1 = scope.latestFor(&listA);
        const auto roundB = scope.latestFor(&listB);
        const auto roundA2 = scope.latestFor(&listA);
        QVERIFY(roundA1.stale());
        QVERIFY(!roundA2.stale());
        QVERIFY(!roundB.stale());
        QVERIFY(!second.stale());

        // Cancelling a lane (a timer stopped) stales what it holds, and only that.
        scope.cancel("reload");
        QVERIFY(second.stale());
        QVERIFY(!other.stale());
        // Cancelling does not close the lane: the next ticket taken from it is live.
        QVERIFY(!scope.latest("reload").stale());
    }

    void awaitedWorkDropsItsAnswer_data() {
        QTest::addColumn<bool>("latestWins");
        QTest::addColumn<QString>("whatHappens");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("nothing happens") << false << ""
                                         << "shown"
                                         << "shown";
        QTest::newRow("closed while waiting") << false << "close"
                                              << "dropped"
                                              << "dropped";
        QTest::newRow("deleted while waiting") << false << "delete"
                                               << "dropped"
                                               << "dropped";
        // The first load is dropped because the second began, although the second has its answer
        // long before, at 40 ms against 120 ms.
        QTest::newRow("a second load, latest wins") << true << ""
                                                    << "dropped"
                                                    << "shown";
        QTest::newRow("a second load, then deleted") << true << "delete"
                                                     << "dropped"
                                                     << "dropped";
    }
    void awaitedWorkDropsItsAnswer() {
        QFETCH(bool, latestWins);
        QFETCH(QString, whatHappens);
        QFETCH(QString, first);
        QFETCH(QString, second);

        // Turns null when the page is deleted, so the test can tell later whether the page is
        // still there, and the last delete does nothing if it is not.
        QPointer<Page> page = new Page();
        const auto firstOutcome = std::make_shared<QString>();
        const auto secondOutcome = std::make_shared<QString>();
        // The first load waits longer than the second: its answer comes last.
        page->load(120ms, latestWins, firstOutcome);
        // Each call returns at its first co_await, so both loads are waiting when the page is
        // closed or deleted below.
        page->load(40ms, latestWins, secondOutcome);
        if (whatHappens == QLatin1String("close"))
            page->scope.end();
        else if (whatHappens == QLatin1String("delete"))
            delete page.data();

        // An empty outcome means that the load has not finished. Dropped loads write one too, so
        // this waits for both in every row.
        QTRY_VERIFY(!firstOutcome->isEmpty() && !secondOutcome->isEmpty());
        QCOMPARE(*firstOutcome, first);
        QCOMPARE(*secondOutcome, second);
        // Counts the writes that reached the page: with "dropped" and "shown" the sum is 0 + 1 =
        // 1.
        if (page)
            QCOMPARE(page->shown,
                     int(first == QLatin1String("shown")) + int(second == QLatin1String("shown")));
        delete page.data();
    }
};

QTEST_GUILESS_MAIN(WorkScopeTest)
#include "tst_work_scope.moc"
