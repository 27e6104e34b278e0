/*
 * Runs saves, look-ups, listings and removals through the shared WatchProgressManager and checks
 * what it returns, what it logs and the raw JSON text it leaves in the preferences. init() gives
 * every test a new database in a temporary directory and a clock that moves when the test advances
 * it, so stored times can be compared exactly. The manager is a singleton and outlives a test, so
 * its storage is put back before and after each one. Two storages defined here delay their writes,
 * one by the test clock and one by the event loop, so that operations started together have to
 * queue.
 */
#include "core/Clock.h"
#include "core/PrefsHelper.h"
#include "progress/WatchProgressManager.h"
#include "support/Await.h"
#include "support/LogCapture.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

// Has to be the key the manager uses by default: the tests seed and read the raw value under it
// while the manager works on the same entry.
const QString kKey = QStringLiteral("watch_progress");

// Season and episode stay unset, so a saved movie shows null for both. The position and duration
// decide whether saveProgress() writes at all, so callers choose them with the limits in
// saveThresholds_data() in mind.
WatchProgressManager::SaveRequest movie(const QString& id, milliseconds position, milliseconds duration) {
    WatchProgressManager::SaveRequest request;
    request.contentId = id;
    request.contentType = "movie";
    request.position = position;
    request.duration = duration;
    request.title = "Title of " + id;
    request.imageUrl = "http://images.example/" + id + ".jpg";
    request.extension = "mkv";
    return request;
}

// A record object as the store writes it, for seeding the stored value by hand.
QJsonObject recordObject(const QString& id, qint64 positionMs, qint64 durationMs, qint64 lastWatched) {
    // The optional members are given as null instead of being left out, because the reader rejects
    // a record that lacks one of them, as the "no extension" row of unreadableRecords_data()
    // shows.
    return QJsonObject{{"contentId", id},
                       {"contentType", "movie"},
                       {"position", positionMs},
                       {"duration", durationMs},
                       {"lastWatched", lastWatched},
                       {"title", id},
                       {"seasonNumber", QJsonValue::Null},
                       {"episodeNumber", QJsonValue::Null},
                       {"imageUrl", QJsonValue::Null},
                       {"extension", QJsonValue::Null}};
}

} // namespace

// Keeps the value in memory; each write takes 100 ms of the test clock, so operations overlap.
class SlowStorage : public WatchProgressManager::Storage {
public:
    // Keeps a reference to the clock, so the storage has to be gone before the fixture replaces
    // its clock in the next init(). The tests hold it as a local variable for that reason.
    explicit SlowStorage(ManualClock& clock) : m_clock(clock) {}
    std::optional<QString> value;
    int writes = 0;
    std::optional<QString> read() override { return value; }
    // The text is taken by value because the coroutine is suspended before it uses it, and a
    // reference to the caller's string could be dangling by then. Until the 100 ms have passed,
    // read() still returns the old value, so two changes that were not queued would both start
    // from it and the later write would lose the earlier change.
    QCoro::Task<> write(QString json) override {
        co_await m_clock.sleep(100ms);
        value = json;
        // Counted after the value is set, so an unchanged count tells a test that the write is
        // still waiting.
        ++writes;
    }

private:
    ManualClock& m_clock;
};

// The preferences store, with each write handed back to the event loop before it is made, as a store
// that writes off the UI thread does: operations started one after the other really overlap.
class DeferredPrefsStorage : public WatchProgressManager::Storage {
public:
    std::optional<QString> read() override { return PrefsHelper::instance().getString(kKey); }
    QCoro::Task<> write(QString json) override {
        // The timer is a local of the coroutine and so lives in its frame across the suspension. A
        // single shot of 0 ms fires on the next turn of the event loop, so the write cannot finish
        // inside the call that started it.
        QTimer turn;
        turn.setSingleShot(true);
        turn.start(0);
        co_await qCoro(turn).waitForTimeout();
        co_await PrefsHelper::instance().setString(kKey, std::move(json));
    }
};

class WatchProgressTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    // Clock::install() gets the bare pointer and this member keeps the ownership, so the clock has
    // to be uninstalled before it is replaced.
    std::unique_ptr<ManualClock> m_clock;
    WatchProgressManager& store() { return WatchProgressManager::instance(); }

    std::optional<QString> storedText() { return PrefsHelper::instance().getString(kKey); }
    // Returns an empty object when nothing is stored or the text cannot be parsed, and marks the
    // test as failed in both cases.
    QJsonObject storedObject() {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(storedText().value_or("").toUtf8(), &error);
        // QCOMPARE leaves the enclosing function with a plain return when it fails, which does not
        // compile in a function that returns a value. The lambda takes that return, so the failure
        // is recorded and the function goes on.
        [&] { QCOMPARE(error.error, QJsonParseError::NoError); }();
        return document.object();
    }
    void storeText(const QString& text) { awaitTask(PrefsHelper::instance().setString(kKey, text)); }
    // QJsonObject sorts its members by name, so a test that depends on the stored order has to
    // build the text itself and use storeText().
    void storeObject(const QJsonObject& object) {
        storeText(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    }
    std::optional<WatchProgress> get(const QString& id) { return awaitTask(store().getProgress(id)); }
    QStringList allIds() {
        QStringList ids;
        for (const WatchProgress& record : awaitTask(store().getAllProgress()))
            ids << record.contentId;
        return ids;
    }
    // Member names of the stored object in stored order (QJsonObject sorts them).
    QStringList storedOrder() {
        // Works on the text, since parsing it would lose the order. A name counts when it follows
        // the opening brace or a "}," and its value is an object, so {"b":{"x":1},"a":{"y":2}}
        // gives b, a. This relies on the compact form without spaces, and a member whose value is
        // not an object is not listed.
        QStringList names;
        const QString text = storedText().value_or("");
        static const QRegularExpression member(QStringLiteral("(?:^\\{|\\},)\"([^\"]+)\":\\{"));
        for (auto it = member.globalMatch(text); it.hasNext();)
            names << it.next().captured(1);
        return names;
    }

private slots:
    // The clock and the empty database have to be in place before the manager is used. Both resets
    // are repeated in cleanup(), so a test does not depend on how the one before it ended.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_clock = std::make_unique<ManualClock>(1'750'000'000'000);
        Clock::install(m_clock.get());
        PrefsHelper::resetForTests();
        awaitTask(PrefsHelper::init(m_dir->filePath("prefs.sqlite")));
        // A null storage selects the default one, which works on the preferences opened on the
        // line above.
        store().setStorage(nullptr);
    }
    // A storage set by the test was a local of the test function and no longer exists here, so the
    // manager must drop its pointer before anything else uses it. The clock is uninstalled while
    // the object is still alive.
    void cleanup() {
        store().setStorage(nullptr);
        Clock::install(nullptr);
        PrefsHelper::resetForTests();
    }

    // ---- Records ----

    void derivedValues_data() {
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("completed");
        // A duration of 0 stands for an unknown length. The fraction is then 0 instead of a
        // division by zero, so 45 seconds watched do not count as started.
        QTest::newRow("unknown duration") << qint64(45'000) << qint64(0) << 0.0 << false << false;
        // The lower limit is exclusive: 5,000 / 100,000 is exactly 0.05 and not yet started, while
        // 5,100 / 100,000 is.
        QTest::newRow("exactly 5 %") << qint64(5'000) << qint64(100'000) << 0.05 << false << false;
        QTest::newRow("5.1 %") << qint64(5'100) << qint64(100'000) << 0.051 << true << false;
        QTest::newRow("89.9 %") << qint64(89'900) << qint64(100'000) << 0.899 << true << false;
        // The upper limit is inclusive, unlike the lower one: 0.9 is already completed. A
        // completed record still reports that it has progress.
        QTest::newRow("exactly 90 %") << qint64(90'000) << qint64(100'000) << 0.9 << true << true;
        // The fraction is not capped at 1: 4,200,000 / 3,600,000 gives about 1.17.
        QTest::newRow("70 of 60 minutes")
            << qint64(4'200'000) << qint64(3'600'000) << 70.0 / 60.0 << true << true;
    }
    void derivedValues() {
        QFETCH(qint64, positionMs);
        QFETCH(qint64, durationMs);
        QFETCH(double, fraction);
        QFETCH(bool, started);
        QFETCH(bool, completed);
        WatchProgress record;
        record.position = milliseconds(positionMs);
        record.duration = milliseconds(durationMs);
        QCOMPARE(record.progressPercentage(), fraction);
        QCOMPARE(record.hasProgress(), started);
        QCOMPARE(record.isCompleted(), completed);
    }

    // Each row damages one member of an otherwise good record. An undefined value means that the
    // member is removed, which is a different error from a member that is present with the wrong
    // type.
    void unreadableRecords_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("no id") << "contentId" << QJsonValue(QJsonValue::Undefined)
                               << "\"contentId\" is missing";
        QTest::newRow("id as number") << "contentId" << QJsonValue(5) << "\"contentId\" is not a string";
        // Null is accepted for the image, season, episode and extension, but not for the title.
        QTest::newRow("title null") << "title" << QJsonValue(QJsonValue::Null) << "\"title\" is not a string";
        QTest::newRow("position as text")
            << "position" << QJsonValue("5") << "\"position\" is not an integer";
        QTest::newRow("position with a fraction")
            << "position" << QJsonValue(5.5) << "\"position\" is not an integer";
        QTest::newRow("no last watched")
            << "lastWatched" << QJsonValue(QJsonValue::Undefined) << "\"lastWatched\" is missing";
        // Season and episode are kept as text, so that "02" does not lose its zero; a plain number
        // is therefore an error.
        QTest::newRow("season as number")
            << "seasonNumber" << QJsonValue(2) << "\"seasonNumber\" is neither a string nor null";
        QTest::newRow("no extension")
            << "extension" << QJsonValue(QJsonValue::Undefined) << "\"extension\" is missing";
    }
    void unreadableRecords() {
        QFETCH(QString, member);
        QFETCH(QJsonValue, value);
        QFETCH(QString, error);
        QJsonObject record = recordObject("movie_1", 60'000, 120'000, 1);
        if (value.isUndefined())
            record.remove(member);
        else
            record.insert(member, value);
        storeObject({{"movie_1", record}});
        // The capture starts after the seeding, so the exact comparison of lines sees just the
        // look-up.
        LogCapture console;
        QCOMPARE(get("movie_1"), std::nullopt);
        QCOMPARE(console.lines(), QStringList{"Error getting progress: FormatException: " + error});
        console.clear();
        // The listing meets the same record and reports the same error under its own prefix. It
        // gives an empty list and lets no exception reach the caller.
        QCOMPARE(allIds(), QStringList());
        QCOMPARE(console.lines(), QStringList{"Error getting all progress: FormatException: " + error});
    }

    // The text has to be written by hand here: sent through QJsonObject, the number would come out
    // as 60000 and the case would be gone.
    void aWholeNumberWrittenWithAFractionIsNoInteger() {
        // Qt's JSON reader would take 60000.0 for an integer; the stored form asks for integers.
        storeText(
            R"({"movie_1":{"contentId":"movie_1","contentType":"movie","position":60000.0,"duration":120000,)"
            R"("lastWatched":1,"title":"T","seasonNumber":null,"episodeNumber":null,"imageUrl":null,"extension":null}})");
        QCOMPARE(get("movie_1"), std::nullopt);
    }

    // ---- Saving ----

    void saveThresholds_data() {
        // A save is written from 30 s on and up to 90 % of the duration, both limits included.
        // Both values are first cut to whole seconds, so 29.9 s counts as 29 and is refused.
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<bool>("written");
        QTest::newRow("29.9 s") << qint64(29'900) << qint64(6'000'000) << false;
        QTest::newRow("30 s") << qint64(30'000) << qint64(6'000'000) << true;
        QTest::newRow("45 s, duration unknown") << qint64(45'000) << qint64(0) << true;
        // A duration of 900 ms is 0 whole seconds and is treated like an unknown one. Taken as it
        // is, the ratio would be 45,000 / 900 = 50 and the save would be refused.
        QTest::newRow("45 s of under a second") << qint64(45'000) << qint64(900) << true;
        QTest::newRow("5500 of 6000 s") << qint64(5'500'000) << qint64(6'000'000) << false;
        // Exactly 90 % is still saved although isCompleted() is already true there, so such a
        // record exists in the store but is left out of the listing.
        QTest::newRow("exactly 90 %") << qint64(5'400'000) << qint64(6'000'000) << true;
        // Cut to seconds this is 30 / 34, about 0.88, and is written; the next row is 31 / 34,
        // about 0.91, and is not.
        QTest::newRow("whole seconds: 30.9 of 34.4 s") << qint64(30'900) << qint64(34'400) << true;
        QTest::newRow("whole seconds: 31.9 of 34.4 s") << qint64(31'900) << qint64(34'400) << false;
    }
    void saveThresholds() {
        QFETCH(qint64, positionMs);
        QFETCH(qint64, durationMs);
        QFETCH(bool, written);
        // An earlier record stays when nothing is written.
        awaitTask(store().saveProgress(movie("movie_7", 1'000'000ms, 6'000'000ms)));
        awaitTask(store().saveProgress(movie("movie_7", milliseconds(positionMs), milliseconds(durationMs))));
        // The stored position keeps its milliseconds: the row with 30.9 s reads back as 30,900, so
        // the cut to whole seconds serves the comparison alone.
        QCOMPARE(get("movie_7")->position.count(), written ? positionMs : 1'000'000);
    }

    void theStoredForm() {
        WatchProgressManager::SaveRequest episode = movie("episode_9", 45'678ms, 2'700'000ms);
        episode.contentType = "episode";
        // Quotes, a line break and letters outside ASCII have to survive both the JSON escaping
        // and the UTF-8 conversion.
        episode.title = "Dark \"S02E07\" – Ünïcödé\n";
        episode.seasonNumber = "02";
        episode.episodeNumber = "07";
        episode.imageUrl.reset();
        awaitTask(store().saveProgress(episode));
        awaitTask(store().saveProgress(movie("movie_3", 60'000ms, 7'200'000ms)));

        const QJsonObject stored = storedObject();
        QCOMPARE(stored.keys(), QStringList({"episode_9", "movie_3"}));
        const QJsonObject record = stored.value("episode_9").toObject();
        // Comparing whole objects also fails on a member too many. The time can be compared
        // exactly because the clock has not been advanced since the save.
        QCOMPARE(record, (QJsonObject{{"contentId", "episode_9"},
                                      {"contentType", "episode"},
                                      {"position", 45'678},
                                      {"duration", 2'700'000},
                                      {"lastWatched", m_clock->nowMs()},
                                      {"title", "Dark \"S02E07\" – Ünïcödé\n"},
                                      {"seasonNumber", "02"},
                                      {"episodeNumber", "07"},
                                      {"imageUrl", QJsonValue::Null},
                                      {"extension", "mkv"}}));
        QCOMPARE(stored.value("movie_3").toObject().value("seasonNumber"), QJsonValue(QJsonValue::Null));

        const WatchProgress back = *get("episode_9");
        QCOMPARE(back.title, episode.title);
        QCOMPARE(back.position, 45'678ms);
        QCOMPARE(back.lastWatched.toMSecsSinceEpoch(), m_clock->nowMs());
        QCOMPARE(back.seasonNumber, std::optional<QString>("02"));
        QCOMPARE(back.imageUrl, std::nullopt);
        // Reading a record and writing it again must not change it, otherwise records would drift
        // with repeated use.
        QCOMPARE(back.toJson(), WatchProgress::fromJson(back.toJson()).toJson());
    }

    void otherRecordsAreWrittenBackAsTheyWereRead() {
        QJsonObject extra = recordObject("movie_b", 60'000, 120'000, 5);
        extra.insert("addedBySomethingElse", "kept");
        // Puts movie_b before movie_a on purpose. A manager that rebuilt the map through
        // QJsonObject would sort them, and the order check below would notice.
        storeText(
            R"({"movie_b":)" + QString::fromUtf8(QJsonDocument(extra).toJson(QJsonDocument::Compact)) +
            R"(,"movie_a":)" +
            QString::fromUtf8(
                QJsonDocument(recordObject("movie_a", 60'000, 120'000, 9)).toJson(QJsonDocument::Compact)) +
            "}");
        awaitTask(store().saveProgress(movie("movie_c", 40'000ms, 120'000ms)));
        QCOMPARE(storedOrder(), QStringList({"movie_b", "movie_a", "movie_c"}));
        QCOMPARE(storedObject().value("movie_b").toObject().value("addedBySomethingElse").toString(),
                 QString("kept"));
        // A record saved again keeps its place and is written with the ten members only.
        awaitTask(store().saveProgress(movie("movie_b", 50'000ms, 120'000ms)));
        QCOMPARE(storedOrder(), QStringList({"movie_b", "movie_a", "movie_c"}));
        QVERIFY(!storedObject().value("movie_b").toObject().contains("addedBySomethingElse"));
        QCOMPARE(storedObject().value("movie_b").toObject().size(), 10);
    }

    void theHundredAndFirstRecordDropsTheOldest() {
        QJsonObject seeded;
        // movie_0 is the oldest at 1,000,000 ms before now and each following record is one second
        // younger, so movie_99 still lies 901 seconds back and the new record is the newest.
        for (int i = 0; i < 100; ++i)
            seeded.insert(QStringLiteral("movie_%1").arg(i),
                          recordObject(QStringLiteral("movie_%1").arg(i), 60'000, 120'000,
                                       m_clock->nowMs() - 1'000'000 + i * 1000));
        storeObject(seeded);
        awaitTask(store().saveProgress(movie("movie_new", 60'000ms, 120'000ms)));
        const QJsonObject stored = storedObject();
        QCOMPARE(stored.size(), 100);
        QVERIFY(!stored.contains("movie_0"));
        QVERIFY(stored.contains("movie_1"));
        QVERIFY(stored.contains("movie_new"));
        // Newest first after the cut.
        QCOMPARE(storedOrder().first(), QString("movie_new"));
        // movie_1 is the oldest record left, 999 seconds back, which shows that the cut sorts the
        // map by time as well as shortening it.
        QCOMPARE(storedOrder().last(), QString("movie_1"));
        // Saving an id that is already there never drops anything.
        awaitTask(store().saveProgress(movie("movie_1", 70'000ms, 120'000ms)));
        QCOMPARE(storedObject().size(), 100);
    }

    // Without a usable time a member ranks as older than any record here, even movie_0 with time
    // 0. The save itself succeeds, so one damaged member does not block new ones.
    void aMemberWithoutAnIntegerTimeIsDroppedFirst() {
        QJsonObject seeded;
        for (int i = 0; i < 100; ++i)
            seeded.insert(QStringLiteral("movie_%1").arg(i),
                          recordObject(QStringLiteral("movie_%1").arg(i), 60'000, 120'000, i));
        seeded.insert("movie_50", QJsonObject{{"lastWatched", "yesterday"}});
        storeObject(seeded);
        awaitTask(store().saveProgress(movie("movie_new", 60'000ms, 120'000ms)));
        const QJsonObject stored = storedObject();
        QCOMPARE(stored.size(), 100);
        QVERIFY(!stored.contains("movie_50"));
        QVERIFY(stored.contains("movie_0"));
    }

    // ---- Listing ----

    void listingKeepsRecordsInProgressNewestFirst() {
        QJsonObject seeded;
        // 30 in progress, watched one minute apart; movie_29 is the newest.
        for (int i = 0; i < 30; ++i)
            seeded.insert(
                QStringLiteral("movie_%1").arg(i),
                recordObject(QStringLiteral("movie_%1").arg(i), 50'000, 100'000, 1'000'000 + i * 60'000));
        // These three are newer than the other records, whose latest time is 1,000,000 + 29 *
        // 60,000 = 2,740,000. If the filter let one through, it would head the list.
        seeded.insert("at_5_percent", recordObject("at_5_percent", 5'000, 100'000, 9'000'000));
        seeded.insert("at_90_percent", recordObject("at_90_percent", 90'000, 100'000, 9'000'000));
        seeded.insert("no_duration", recordObject("no_duration", 90'000, 0, 9'000'000));
        // In progress, but the oldest of the 31 records that pass the filter.
        seeded.insert("at_89_9_percent", recordObject("at_89_9_percent", 89'900, 100'000, 500));
        storeObject(seeded);
        QStringList expected;
        // Counting from 29 down to 10 gives 20 ids: the listing stops at 20, after filtering and
        // sorting.
        for (int i = 29; i >= 10; --i)
            expected << QStringLiteral("movie_%1").arg(i);
        QCOMPARE(allIds(), expected);

        // Stores the 89.9 % record again without the crowd, to show that it was missing above
        // because of its age and not because of its percentage.
        seeded = {};
        seeded.insert("at_89_9_percent", recordObject("at_89_9_percent", 89'900, 100'000, 500));
        seeded.insert("at_5_1_percent", recordObject("at_5_1_percent", 5'100, 100'000, 600));
        storeObject(seeded);
        QCOMPARE(allIds(), QStringList({"at_5_1_percent", "at_89_9_percent"}));
    }

    // A value that was never stored counts as an empty map and not as an error, so nothing is
    // logged. Removing from it must not create an entry either.
    void nothingStoredYet() {
        LogCapture console;
        QCOMPARE(get("movie_1"), std::nullopt);
        QCOMPARE(allIds(), QStringList());
        awaitTask(store().removeProgress("movie_1"));
        QCOMPARE(storedText(), std::nullopt);
        QVERIFY(console.lines().isEmpty());
    }

    // ---- A stored value that is no progress map ----

    void anUnreadableStoredValue_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << "{\"movie_1\": {";
        QTest::newRow("an array") << "[1,2]";
        QTest::newRow("a string") << "\"progress\"";
        QTest::newRow("empty") << "";
    }
    void anUnreadableStoredValue() {
        QFETCH(QString, text);
        storeText(text);
        LogCapture console;
        QCOMPARE(get("movie_1"), std::nullopt);
        QCOMPARE(allIds(), QStringList());
        awaitTask(store().removeProgress("movie_1"));
        // A removal that cannot read the map must leave the text as it was.
        QCOMPARE(storedText(), std::optional<QString>(text));
        const QStringList lines = console.lines();
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].startsWith("Error getting progress: FormatException: "));
        QVERIFY(lines[1].startsWith("Error getting all progress: FormatException: "));
        QVERIFY(lines[2].startsWith("Error removing progress: FormatException: "));

        console.clear();
        // Saving treats an unreadable value differently from the other operations: it logs one
        // line, starts from an empty map and replaces the old text.
        awaitTask(store().saveProgress(movie("movie_2", 60'000ms, 120'000ms)));
        QCOMPARE(console.lines().size(), 1);
        QVERIFY(console.lines()[0].startsWith("Error parsing existing progress data: FormatException: "));
        QCOMPARE(storedObject().keys(), QStringList{"movie_2"});
    }

    void removing() {
        awaitTask(store().saveProgress(movie("movie_1", 60'000ms, 120'000ms)));
        awaitTask(store().saveProgress(movie("movie_2", 60'000ms, 120'000ms)));
        awaitTask(store().removeProgress("movie_1"));
        QCOMPARE(storedObject().keys(), QStringList{"movie_2"});

        // An id without a record: the map is written back unchanged.
        SlowStorage memory(*m_clock);
        // Neither member is a valid record. That they come back unchanged shows that a removal
        // does not interpret the records it leaves alone.
        memory.value = R"({"movie_2":{"x":1},"movie_3":[]})";
        store().setStorage(&memory);
        // The task is kept in a variable and not awaited, because it cannot finish until the clock
        // is advanced on the next line.
        auto removal = store().removeProgress("movie_9");
        m_clock->advance(100ms);
        QCOMPARE(memory.writes, 1);
        QCOMPARE(memory.value, std::optional<QString>(R"({"movie_2":{"x":1},"movie_3":[]})"));
    }

    // ---- Overlapping operations ----

    void overlappingOperationsKeepEachOthersChanges() {
        SlowStorage memory(*m_clock);
        store().setStorage(&memory);
        auto seed = store().saveProgress(movie("movie_old", 60'000ms, 120'000ms));
        QCOMPARE(memory.writes, 0); // the write is still waiting for its 100 ms
        m_clock->advance(100ms);
        QCOMPARE(memory.writes, 1);

        // Started one after the other without waiting, as the player and the home screen do. (Coroutine
        // lambdas without captures: a closure's captures would be gone before the coroutine resumes.)
        bool savedA = false, removed = false, savedB = false;
        std::optional<WatchProgress> seenByLookup;
        // The flag is set after the co_await, so it tells when the caller would resume, not merely
        // when the value was written.
        auto save = [](WatchProgressManager& store, WatchProgressManager::SaveRequest request,
                       bool& done) -> QCoro::Task<> {
            co_await store.saveProgress(std::move(request));
            done = true;
        };
        auto remove = [](WatchProgressManager& store, QString id, bool& done) -> QCoro::Task<> {
            co_await store.removeProgress(std::move(id));
            done = true;
        };
        auto lookUp = [](WatchProgressManager& store, QString id,
                         std::optional<WatchProgress>& seen) -> QCoro::Task<> {
            seen = co_await store.getProgress(std::move(id));
        };
        // The first save gets as far as its write and the other three operations queue behind it.
        // Without the queue they would all read the map that holds just movie_old, and the last
        // write would win.
        auto saveA = save(store(), movie("movie_a", 60'000ms, 120'000ms), savedA);
        auto removal = remove(store(), "movie_old", removed);
        auto saveB = save(store(), movie("movie_b", 70'000ms, 120'000ms), savedB);
        auto lookup = lookUp(store(), "movie_b", seenByLookup);
        QCOMPARE(m_clock->pendingSleeps(), 1); // one write at a time
        m_clock->advance(100ms);
        // Each advance ends one write, and the next operation then starts its own 100 ms, so the
        // flags turn true one step at a time and in the order of the calls.
        QVERIFY(savedA && !removed && !savedB);
        m_clock->advance(100ms);
        QVERIFY(removed && !savedB);
        m_clock->advance(100ms);
        QVERIFY(savedB);
        QVERIFY(seenByLookup.has_value()); // started after the save: sees it
        // The seed, two saves and one removal; the look-up waits its turn but writes nothing.
        QCOMPARE(memory.writes, 4);

        const QJsonDocument document = QJsonDocument::fromJson(memory.value->toUtf8());
        QVERIFY(document.isObject());
        QCOMPARE(document.object().keys(), QStringList({"movie_a", "movie_b"}));
    }

    void overlappingOperationsOnThePreferencesStore() {
        DeferredPrefsStorage deferred;
        store().setStorage(&deferred);
        auto first = store().saveProgress(movie("movie_1", 60'000ms, 120'000ms));
        auto second = store().saveProgress(movie("movie_2", 60'000ms, 120'000ms));
        auto removal = store().removeProgress("movie_1");
        auto third = store().saveProgress(movie("movie_3", 60'000ms, 120'000ms));
        // Waiting for the last operation is enough, since the queue has finished the earlier ones
        // by then. awaitTask() has to keep the event loop running, or the deferred writes would
        // not go on.
        awaitTask(third);
        QCOMPARE(storedObject().keys(), QStringList({"movie_2", "movie_3"}));
    }
};

// Creates a QCoreApplication, which gives timers and coroutines their event loop without needing a
// display. The .moc file is included below because a class with Q_OBJECT is defined in a source
// file.
QTEST_GUILESS_MAIN(WatchProgressTest)
#include "tst_watchprogress.moc"
