/*
 * Checks the "continue watching" rows from stored JSON to finished cards. A test writes progress
 * records into the preferences with store, and load builds a fresh ContinueWatchingSections that
 * reads them next to a catalogue of one film; the test then examines the cards, resumes items or
 * removes them. Resuming goes through the global player opener, which init replaces with one that
 * writes its arguments down as text.
 */
#include "core/PrefsHelper.h"
#include "progress/ContinueWatchingSections.h"
#include "services/CatalogueDecoder.h"
#include "support/Await.h"
#include "support/TestProfile.h"
#include "ui/Openers.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// One progress record as a test states it. Position and duration are in milliseconds; lastWatched
// serves to put records in order, so small numbers will do.
struct Stored {
    QString id;
    QString type;
    qint64 positionMs;
    qint64 durationMs;
    qint64 lastWatched;
    QString title;
    QString season = {}; // empty: null
    QString episode = {};
};
// Text is put between quotes as it is, without escaping, so titles and numbers in the tests must
// hold no quotes or backslashes.
QByteArray nullable(const QString& s) {
    return s.isEmpty() ? QByteArray("null") : "\"" + s.toUtf8() + "\"";
}
// The store is one JSON object keyed by content id, so each record in a list needs an id of its
// own.
QByteArray storedJson(const QList<Stored>& records) {
    QByteArrayList members;
    for (const Stored& r : records)
        members << "\"" + r.id.toUtf8() + "\":{\"contentId\":\"" + r.id.toUtf8() + "\",\"contentType\":\"" +
                       r.type.toUtf8() + "\",\"position\":" + QByteArray::number(r.positionMs) +
                       ",\"duration\":" + QByteArray::number(r.durationMs) +
                       ",\"lastWatched\":" + QByteArray::number(r.lastWatched) + ",\"title\":\"" +
                       r.title.toUtf8() + "\",\"seasonNumber\":" + nullable(r.season) +
                       ",\"episodeNumber\":" + nullable(r.episode) + ",\"imageUrl\":null,\"extension\":null}";
    return "{" + members.join(",") + "}";
}
// Together they make an item that is 50 % watched, plainly in progress.
const qint64 kHalf = 3'000'000, kFull = 6'000'000;
} // namespace

class ContinueWatchingTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestProfile> m_profile;
    // Replaced by each load(), which makes a reference returned by an earlier load() invalid.
    std::unique_ptr<ContinueWatchingSections> m_sections;
    QStringList m_opened;

    // Overwrites the whole stored value instead of adding to it. Sections that are already loaded
    // are not told, so a test calls load() afterwards.
    void store(const QList<Stored>& records) {
        awaitTask(PrefsHelper::instance().setUtf8("watch_progress", storedJson(records)));
    }
    // The catalogue holds one film, 4711, and no series, which decides what resume and the lookup
    // can find.
    ContinueWatchingSections& load() {
        m_sections = std::make_unique<ContinueWatchingSections>(
            decodeCatalogue(CatalogueKind::Movie, "[{\"name\":\"Dune\",\"stream_id\":4711,\"stream_type\":"
                                                  "\"movie\",\"container_extension\":\"mp4\"}]"),
            decodeCatalogue(CatalogueKind::Series, "[]"));
        m_sections->_refreshSections();
        // On failure QTRY_VERIFY runs a bare return, which would not compile in a function that
        // returns a reference. The lambda gives it a void function to leave; after a timeout the
        // test is marked as failed and load() still returns.
        [&] { QTRY_VERIFY(!m_sections->isLoading()); }();
        return *m_sections;
    }

private slots:
    void init() {
        m_profile = std::make_unique<TestProfile>();
        m_opened.clear();
        // Joins the arguments into one line for comparison. A missing type or extension appears as
        // "-", a missing start as -1 and the flag as 0 or 1.
        Openers::table().player = [this](const Channel& item, std::optional<qint64> start, bool flag) {
            m_opened << QString("%1|%2|%3|%4|%5|%6")
                            .arg(item.name)
                            .arg(item.streamId)
                            .arg(item.streamType.value_or("-"))
                            .arg(item.containerExtension.value_or("-"))
                            .arg(start ? *start : -1)
                            .arg(flag);
        };
    }
    void cleanup() {
        // The sections work on the profile's store, so they go first.
        m_sections.reset();
        m_profile.reset();
    }

    void emptyStoreShowsTheEmptyPanel() {
        QVERIFY(load().isEmpty());
        store({{"movie_1", "movie", 100, kFull, 1, "Done"}}); // 0 %: not in progress
        QVERIFY(load().isEmpty());
    }

    void rowsSplitAndCap() {
        QList<Stored> records;
        for (int i = 0; i < 9; ++i)
            records.append(
                {QString("movie_%1").arg(i), "movie", kHalf, kFull, 1000 + i, QString("Movie %1").arg(i)});
        store(records);
        auto& sections = load();
        QVERIFY(!sections.isEmpty());
        // The count covers all nine films, while the row shows six cards at most. The newest has
        // lastWatched 1008, which is Movie 8.
        QCOMPARE(sections.movieCount(), 9);
        QCOMPARE(sections.movieCards().size(), 6);
        QCOMPARE(sections.seriesCount(), 0);
        QCOMPARE(sections.movieCards().first().toMap().value("title").toString(),
                 QString("Movie 8")); // newest first
    }

    void onlyTheTwentyNewestReachTheRows() {
        QList<Stored> records;
        for (int i = 0; i < 25; ++i)
            records.append({QString("%1_%2").arg(i % 2 ? "episode" : "movie").arg(i),
                            i % 2 ? "episode" : "movie", kHalf, kFull, 1000 + i, QString("Item %1").arg(i)});
        store(records);
        auto& sections = load();
        // Even numbers are films and odd ones episodes. The limit applies to both together, before
        // the split: items 5 to 24 remain, ten of each, and the five oldest drop out.
        QCOMPARE(sections.movieCount() + sections.seriesCount(), 20);
    }

    void cardTexts() {
        store({{"movie_4711", "movie", 2'700'000, 7'200'000, 5, "Dune"},
               {"episode_9", "episode", kHalf, kFull, 4, "Dark S02E07", "02", "7"},
               {"episode_10", "episode", kHalf, kFull, 3, "Dark", "", "8"}});
        auto& sections = load();
        const QVariantMap movie = sections.movieCards().first().toMap();
        // 2,700,000 of 7,200,000 ms is 37.5 %, rounded up to 38. The 4,500,000 ms left are 75
        // minutes, shown as 1h 15m.
        QCOMPARE(movie.value("percentText").toString(), QString("38% watched"));
        QCOMPARE(movie.value("remainingText").toString(), QString("1h 15m left"));
        // The season and episode appear as they were stored, "02" and "7", with no zeros added or
        // removed.
        QCOMPARE(sections.seriesCards().at(0).toMap().value("badge").toString(), QString("S02E7"));
        QCOMPARE(sections.seriesCards().at(1).toMap().value("badge").toString(),
                 QString()); // no season: no badge
    }

    void resumeFindsTheItem() {
        store({{"movie_4711", "movie", kHalf, kFull, 5, "Dune"},
               {"movie_99", "movie", kHalf, kFull, 4, "Gone from the catalogue"},
               {"episode_77", "episode", kHalf, kFull, 3, "Lost episode"}});
        auto& sections = load();
        sections.resume("movie_4711");
        sections.resume("movie_99");
        sections.resume("episode_77");
        // The film takes its mp4 extension from the catalogue, and the one missing there opens
        // nothing. An episode needs no catalogue entry: it is made from the stored title and the
        // number in its id, with type series and mkv because no extension was stored. Both start
        // at the stored 3,000,000 ms.
        QCOMPARE(m_opened,
                 QStringList({"Dune|4711|movie|mp4|3000000|1", "Lost episode|77|series|mkv|3000000|1"}));
    }

    // A film needs an id with an underscore, a number after it and a match in the catalogue. An
    // episode is found even though the series catalogue is empty, and a type that is neither is
    // refused.
    void findingTheItem_data() {
        QTest::addColumn<QString>("contentId");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("found");
        QTest::newRow("movie") << "movie_4711"
                               << "movie" << true;
        QTest::newRow("no underscore") << "movie4711"
                                       << "movie" << false;
        QTest::newRow("not a number") << "movie_x"
                                      << "movie" << false;
        QTest::newRow("episode always") << "episode_5"
                                        << "episode" << true;
        QTest::newRow("other type") << "live_4711"
                                    << "live" << false;
    }
    void findingTheItem() {
        QFETCH(QString, contentId);
        QFETCH(QString, type);
        QFETCH(bool, found);
        QCOMPARE(load()._findChannelByProgress(contentId, type, "t", std::nullopt, std::nullopt).has_value(),
                 found);
    }

    // The second record is there to show that removing one item leaves the others in place.
    void removal() {
        store({{"movie_4711", "movie", kHalf, kFull, 5, "Dune"},
               {"episode_9", "episode", kHalf, kFull, 4, "Dark"}});
        auto& sections = load();
        QSignalSpy removed(&sections, &ContinueWatchingSections::removed);
        sections.askToRemove("movie_4711");
        QVERIFY(sections.removalOpen());
        QCOMPARE(sections.removalTitle(), QString("Dune"));
        sections.cancelRemoval();
        QVERIFY(!sections.removalOpen());
        // Cancelling closes the question and leaves the film in its row.
        QCOMPARE(sections.movieCount(), 1);

        sections.askToRemove("movie_4711");
        sections.confirmRemoval();
        QTRY_COMPARE(removed.size(), 1);
        QCOMPARE(removed.first().first().toString(), QString("Removed \"Dune\" from continue watching"));
        // Removal finishes later, after the signal, so the test waits for both the end of loading
        // and the empty row.
        QTRY_VERIFY(!sections.isLoading() && sections.movieCount() == 0);
        QCOMPARE(sections.seriesCount(), 1);
        // Looks into the store itself: a card that only vanished from the screen would come back
        // at the next load.
        QVERIFY(!PrefsHelper::instance().getString("watch_progress")->contains("movie_4711"));
    }
};

QTEST_GUILESS_MAIN(ContinueWatchingTest)
#include "tst_continuewatching.moc"
