/*
 * Runs CatalogueLoader against the portal and store that a TestProfile owns, through a complete
 * load, failing answers and a cancelled load. Qt Test calls init() before and cleanup() after each
 * test row, so portal answers and stored keys do not carry over between rows. A test scripts the
 * three list actions with answer(), starts fetch() with a ticket from a local WorkScope, and waits
 * on it with awaitTask(). It then checks the returned lists or the exception, and the tests of
 * incomplete loads use anythingCached() to look for leftovers in the store.
 */
#include "core/AppError.h"
#include "core/PrefsHelper.h"
#include "core/WorkScope.h"
#include "services/CatalogueLoader.h"
#include "support/Await.h"
#include "support/TestProfile.h"

#include <QTest>

namespace {

// The three lists have different lengths (2 live, 1 movie, 3 series), so lists stored or decoded
// under the wrong kind show up in the size checks.
const QByteArray kLive =
    "[{\"name\":\"News 24\",\"stream_id\":1,\"stream_type\":\"live\",\"category_id\":\"1\"},"
    "{\"name\":\"Sport\",\"stream_id\":2,\"stream_type\":\"live\",\"category_id\":\"2\"}]";
const QByteArray kMovies = "[{\"name\":\"Dune\",\"stream_id\":10,\"stream_type\":\"movie\"}]";
const QByteArray kSeries = "[{\"name\":\"Dark\",\"series_id\":20},{\"name\":\"Lost\",\"series_id\":21},"
                           "{\"name\":\"Fargo\",\"series_id\":22}]";

} // namespace

// The catalogue loader against a real HTTP server and a real store, without any screen.
class CatalogueLoaderTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestProfile> m_profile;

    // Live and series succeed in every scenario. A bad movie answer therefore also proves that the
    // two good lists are not stored on their own.
    void answer(int movieStatus, const QByteArray& movies) {
        m_profile->portal().onAction("get_live_streams", {200, kLive});
        m_profile->portal().onAction("get_vod_streams", {movieStatus, movies});
        m_profile->portal().onAction("get_series", {200, kSeries});
    }
    bool anythingCached() {
        for (const QString& key : PrefsHelper::kCatalogueCacheKeys)
            if (m_profile->store().contains(key))
                return true;
        return false;
    }

private slots:
    void init() { m_profile = std::make_unique<TestProfile>(); }
    void cleanup() { m_profile.reset(); }

    void fetchesStoresAndDecodes() {
        answer(200, kMovies);
        WorkScope scope;
        const CatalogueLoader::Catalogues fetched =
            awaitTask(CatalogueLoader::fetch("viewer", "pw", scope.ticket(), nullptr));
        QVERIFY(fetched.live && fetched.movies && fetched.series);
        QCOMPARE(fetched.live->size(), 2);
        QCOMPARE(fetched.movies->size(), 1);
        QCOMPARE(fetched.series->size(), 3);
        QCOMPARE(fetched.live->at(1).name, QString("Sport"));

        // The cache alone gives the same catalogues, without asking the portal again.
        const qsizetype requests = m_profile->portal().requests().size();
        const CatalogueLoader::Catalogues cached = awaitTask(CatalogueLoader::decodeCached());
        QCOMPARE(cached.live->size(), 2);
        QCOMPARE(cached.movies->at(0).name, QString("Dune"));
        QCOMPARE(cached.series->size(), 3);
        QCOMPARE(m_profile->portal().requests().size(), requests);
    }

    // The second row carries status 200, so the refusal has to be read from the body. The third is
    // a failure too, but must not be reported as refused credentials.
    void failuresStoreNothing_data() {
        QTest::addColumn<int>("movieStatus");
        QTest::addColumn<QByteArray>("movies");
        QTest::addColumn<bool>("refused");
        QTest::newRow("refused status") << 401 << QByteArray("{}") << true;
        QTest::newRow("not signed in") << 200 << QByteArray("{\"user_info\":{\"auth\":0}}") << true;
        QTest::newRow("not a catalogue") << 200 << QByteArray("<html>busy</html>") << false;
    }
    void failuresStoreNothing() {
        QFETCH(int, movieStatus);
        QFETCH(QByteArray, movies);
        QFETCH(bool, refused);
        answer(movieStatus, movies);
        WorkScope scope;
        bool credentialsRefused = false;
        bool otherFailure = false;
        // If fetch() returned normally, both flags would stay false and one of the two comparisons
        // below would fail, whatever the row expects.
        try {
            awaitTask(CatalogueLoader::fetch("viewer", "pw", scope.ticket(), nullptr));
        } catch (const CredentialsRefused&) {
            credentialsRefused = true;
        } catch (const AppError&) {
            otherFailure = true;
        }
        QCOMPARE(credentialsRefused, refused);
        QCOMPARE(otherFailure, !refused);
        // Nothing stays behind that would fail the next sign-in too.
        QVERIFY(!anythingCached());
        QVERIFY_THROWS_EXCEPTION(StoreError, awaitTask(CatalogueLoader::decodeCached()));
    }

    // A sign-in cancelled or superseded while the lists are on their way leaves no cache behind.
    void aStaleLoadStoresNothing() {
        answer(200, kMovies);
        // This replaces the answer set just above. The 300 ms delay keeps the load unfinished when
        // cancel() runs.
        FakeReply slowSeries{200, kSeries};
        slowSeries.delay = std::chrono::milliseconds(300);
        m_profile->portal().onAction("get_series", slowSeries);
        WorkScope scope;
        auto loading = CatalogueLoader::fetch("viewer", "pw", scope.latest("sign-in"), nullptr);
        scope.cancel("sign-in");
        // A cancelled load ends without an exception: the caller gets three empty lists and has to
        // test them before use.
        const CatalogueLoader::Catalogues result = awaitTask(loading);
        QVERIFY(!result.live && !result.movies && !result.series);
        QVERIFY(!anythingCached());
    }
};

QTEST_GUILESS_MAIN(CatalogueLoaderTest)
#include "tst_catalogue_loader.moc"
