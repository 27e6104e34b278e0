/*
 * Shows MovieDetailsSectionView in a real window and checks its loading, unavailable, loaded and
 * narrow states. Replies registered on the fake portal reach a MovieDetailsSection when a test
 * calls load(), and the view is then judged through object names, properties and accessible names
 * found in the window's item tree. A test registers its replies first, then opens the panel, then
 * loads, because openPanel() creates the section that load() runs on. Waiting checks let requests
 * and bindings settle before the plain checks that follow them. The fixture members are rebuilt
 * around each test, so a test can leave slow replies outstanding.
 */
#include "app/Startup.h"
#include "core/AppSettings.h"
#include "core/PrefsHelper.h"
#include "core/StoredCredentials.h"
#include "screens/player/MovieDetailsSection.h"
#include "support/Await.h"
#include "support/FakePortal.h"
#include "support/PngBytes.h"
#include "support/SavedSignIn.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

// Links in the statically built QML plugin, which the `import Vantora` in openPanel() depends on.
Q_IMPORT_QML_PLUGIN(VantoraPlugin)

using namespace std::chrono_literals;

namespace {
// The id is a string here and reappears in the two metadata paths that answer() registers, so all
// three must change together.
const QByteArray kInfo = R"({"info":{"tmdb_id":"438631"}})";
// The expected texts in detailsWithCast() derive from these values: a vote of 7 becomes "7.0", 155
// minutes become "2h 35m" (2 × 60 + 35), and the release date is cut to "2021".
const QByteArray kDetails =
    R"({"title":"Dune","overview":"Paul Atreides, a brilliant and gifted young man born into)"
    R"( a great destiny beyond his understanding, must travel to the most dangerous planet in the universe to ensure the)"
    R"( future of his family and his people. As malevolent forces explode into conflict over the exclusive supply of the planet)"
    R"( of the most precious resource in existence, only those who can conquer their fear will survive.",)"
    R"("vote_average":7,"runtime":155,"release_date":"2021-09-15",)"
    R"("genres":[{"name":"Science Fiction"},{"name":"Adventure"},{"name":"Drama"}]})";
// The order matters, because tests pick cards by index. Entries 0 and 3 have photos the portal
// serves, entry 1 names one it does not, entry 2 has a null path, and entries from 4 on have no
// path at all. The long names exercise text that has little room in a card.
const QByteArray kCredits =
    R"({"cast":[)"
    R"({"name":"Timothée Chalamet","character":"Paul Atreides","profile_path":"/paul.png"},)"
    R"({"name":"Rebecca Ferguson","character":"Lady Jessica Atreides","profile_path":"/missing.png"},)"
    R"({"name":"Oscar Isaac","character":"Duke Leto Atreides","profile_path":null},)"
    R"({"name":"Josh Brolin","character":"Gurney Halleck","profile_path":"/gurney.png"},)"
    R"({"name":"Stellan Skarsgård","character":"Baron Vladimir Harkonnen, head of House Harkonnen and ruler of Giedi Prime"},)"
    R"({"name":"An Actor With A Remarkably Long Stage Name","character":"Fremen"},)"
    R"({"name":"Javier Bardem","character":"Stilgar"},)"
    R"({"name":"Zendaya","character":"Chani"}]})";

// A portrait to stand in for a cast photo.
QByteArray portrait(QColor color) {
    QImage image(200, 300, QImage::Format_RGB32);
    image.fill(color);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color.lighter(160));
    painter.drawEllipse(QRectF(55, 50, 90, 100));
    // The shoulders reach down to 170 + 160 = 330, past the 300 pixel image, so the lower rounded
    // corners are cut off.
    painter.drawRoundedRect(QRectF(25, 170, 150, 160), 60, 60);
    // Painting has to be finished before the image is encoded on the next line.
    painter.end();
    return pngBytes(image);
}
} // namespace

// The movie details panel in a real window, in each of its states, fed by a fake portal and metadata
// service. Each state is saved as a picture beside the test binary (moviedetails-*.png).
class MovieDetailsViewTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    // The view in the window uses the section and the engine, so the window is declared last and
    // would be destroyed first, the same order cleanup() follows.
    std::unique_ptr<FakePortal> m_portal;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<MovieDetailsSection> m_section;
    std::unique_ptr<QQuickWindow> m_window;

    // Searches recursively by object name and gives null when nothing matches. It needs an open
    // window, so openPanel() must have succeeded.
    QQuickItem* item(const char* name) const { return m_window->findChild<QQuickItem*>(name); }
    // A missing item counts as not shown, so `!shown(...)` passes both for an item that is hidden
    // and for one that was not created. Visibility includes the ancestors: an item inside a hidden
    // parent is not shown.
    bool shown(const char* name) const {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    // Delegates are found through the item tree: a view's delegates need not be its QObject children.
    static void collect(QQuickItem* from, const QString& name, QList<QQuickItem*>& out) {
        // Depth first, and it descends into matches too, so nested items of the same name are all
        // gathered. The starting item itself is not tested.
        for (QQuickItem* child : from->childItems()) {
            if (child->objectName() == name)
                out << child;
            collect(child, name, out);
        }
    }
    // A card is reached as the parent of its photo area, so the photo area must stay a direct
    // child of the card in the QML. The order of child items need not follow the list, hence the
    // sort by x, which works because the cards share one coordinate system.
    QList<QQuickItem*> castCards() const {
        QList<QQuickItem*> areas;
        collect(m_window->contentItem(), QStringLiteral("castPhotoArea"), areas);
        QList<QQuickItem*> cards;
        for (QQuickItem* area : areas)
            cards << area->parentItem();
        std::sort(cards.begin(), cards.end(), [](QQuickItem* a, QQuickItem* b) { return a->x() < b->x(); });
        return cards;
    }
    // Gives the first match, or null when there is none, since value(0) on an empty list yields a
    // default pointer. Callers use the result unchecked, so a renamed item crashes the test
    // instead of failing it.
    static QQuickItem* inside(QQuickItem* card, const char* name) {
        QList<QQuickItem*> found;
        collect(card, QString::fromLatin1(name), found);
        return found.value(0);
    }

    // Registers the three replies behind one load: portal info, details and credits. The defaults
    // answer at once with success. The credits body holds the full cast whatever the status, so
    // with 500 an empty cast can come only from the status being respected.
    void answer(std::chrono::milliseconds infoDelay = 0ms, int creditsStatus = 200,
                std::chrono::milliseconds creditsDelay = 0ms) {
        FakeReply info{200, kInfo};
        info.delay = infoDelay;
        m_portal->onAction("get_vod_info", info);
        m_portal->onPath("/3/movie/438631", {200, kDetails});
        FakeReply credits{creditsStatus, kCredits};
        credits.delay = creditsDelay;
        m_portal->onPath("/3/movie/438631/credits", credits);
    }
    // Shows the panel in a window of its own; false (with the reason logged) when it cannot.
    bool openPanel(int width = 1000, int height = 760) {
        // Makes a new section for each panel, not yet loading, so a test can look at the view
        // before and after it calls load().
        m_section = std::make_unique<MovieDetailsSection>();
        m_section->setStreamId(77);
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\n"
                          "import QtQuick.Controls.Material\n"
                          "import Vantora\n"
                          "Window {\n"
                          "    id: root\n"
                          "    required property MovieDetailsSection section\n"
                          "    color: Theme.background\n"
                          "    Material.theme: Material.Dark\n"
                          "    MovieDetailsSectionView {\n"
                          "        anchors.fill: parent\n"
                          "        anchors.margins: 24\n"
                          "        section: root.section\n"
                          "    }\n"
                          "}\n",
                          QUrl());
        if (!component.isReady()) {
            qWarning().noquote() << component.errorString();
            return false;
        }
        // `section` is a required property, so it has to be supplied during creation; setting it
        // afterwards would be too late and creation would fail.
        QObject* root =
            component.createWithInitialProperties({{"section", QVariant::fromValue(m_section.get())}});
        // The window is owned from here on. The cast gives null when creation failed or the root
        // is not a window, and the check below turns that into false.
        m_window.reset(qobject_cast<QQuickWindow*>(root));
        if (!m_window)
            return false;
        m_window->resize(width, height);
        m_window->show();
        // Exposure is awaited because visibility checks and grabbed pictures mean little before
        // the window is on screen. A timeout gives false.
        return QTest::qWaitForWindowExposed(m_window.get());
    }
    // The short wait lets the scene settle before it is grabbed. A failed QVERIFY marks the
    // running test as failed but returns only from this helper, so the caller carries on.
    void snapshot(const QString& name) {
        QTest::qWait(100);
        QVERIFY(m_window->grabWindow().save(QCoreApplication::applicationDirPath() + "/moviedetails-" + name +
                                            ".png"));
    }
    QString accessibleName(QQuickItem* target) const {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(target);
        return face ? face->text(QAccessible::Name) : QStringLiteral("<none>");
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_portal = std::make_unique<FakePortal>();
        PrefsHelper::resetForTests();
        StoredCredentials::resetForTests();
        awaitTask(PrefsHelper::init(m_dir->filePath("prefs.sqlite")));
        awaitTask(saveSignIn(QStringLiteral("viewer"), QStringLiteral("secret")));
        AppSettings settings = AppSettings::builtIn();
        settings.portalBaseUrl = m_portal->baseUrl();
        // The base URL ends in a slash and the request paths begin with one. Dropping the last
        // character leaves a single slash in front of "/3/movie/438631" and "/t/p/w200/paul.png".
        settings.metadataApiBaseUrl = m_portal->baseUrl().chopped(1);
        settings.metadataImageBaseUrl = m_portal->baseUrl().chopped(1);
        settings.metadataApiKey = QStringLiteral("00112233445566778899aabbccddeeff");
        AppSettings::install(settings);
        // Only two photos are served. "missing.png" has no reply on purpose, so that its request
        // fails.
        m_portal->onPath("/t/p/w200/paul.png", {200, portrait(QColor("#8D6E63")), "image/png"});
        m_portal->onPath("/t/p/w200/gurney.png", {200, portrait(QColor("#546E7A")), "image/png"});
        m_engine = std::make_unique<QQmlEngine>();
        // Modules embedded in the resources are looked up under this path.
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }
    // Runs after failed tests too. The window goes before the section it displays and the engine
    // that runs its QML, and the portal goes last, taking replies still being delayed with it.
    void cleanup() {
        m_window.reset();
        m_section.reset();
        m_engine.reset();
        m_portal.reset();
        // Objects handed to deleteLater() would otherwise wait for an event loop; they are
        // destroyed here, before the preferences are reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PrefsHelper::resetForTests();
    }

    void loading() {
        // Ten seconds outlasts the default five second limit of the QTRY checks, so the loading
        // state holds while it is examined.
        answer(10s);
        QVERIFY(openPanel());
        m_section->load();
        // Checked without waiting: load() must raise the flag before it returns.
        QVERIFY(m_section->isLoadingMovieDetails());
        QTRY_VERIFY(shown("movieDetailsLoading"));
        QVERIFY(!shown("movieDetailsUnavailable"));
        QVERIFY(!shown("movieDetailsContent"));
        QVERIFY(!shown("ratingPill"));
        snapshot("loading");
    }

    void noDetails() {
        // With a null id there is nothing to look up, so no metadata replies are registered.
        m_portal->onAction("get_vod_info", {200, R"({"info":{"tmdb_id":null}})"});
        QVERIFY(openPanel());
        m_section->load();
        QTRY_VERIFY(!m_section->isLoadingMovieDetails());
        QTRY_VERIFY(shown("movieDetailsUnavailable"));
        QVERIFY(!shown("movieDetailsLoading"));
        QVERIFY(!shown("movieDetailsContent"));
        QVERIFY(!shown("ratingPill"));
        QCOMPARE(accessibleName(item("movieDetailsUnavailable")), QString("No Movie Information Available"));
        snapshot("no-details");
    }

    void detailsWithCast() {
        answer();
        // Qt reports the photo that is not found; that is the case under test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("missing\\.png - server replied: Not Found"));
        QVERIFY(openPanel());
        m_section->load();
        QTRY_VERIFY(!m_section->isLoadingMovieDetails());
        QTRY_VERIFY(shown("movieDetailsContent"));
        QVERIFY(!shown("movieDetailsLoading"));
        QVERIFY(shown("ratingPill"));
        QCOMPARE(item("ratingText")->property("text").toString(), QString("7.0"));
        QCOMPARE(item("movieTitle")->property("text").toString(), QString("Dune"));
        QCOMPARE(item("releaseChip")->property("text").toString(), QString("2021"));
        QCOMPARE(item("runtimeChip")->property("text").toString(), QString("2h 35m"));
        QCOMPARE(item("genresChip")->property("text").toString(),
                 QString("Science Fiction, Adventure, Drama"));
        QVERIFY(shown("castList"));
        QVERIFY(!shown("noCast"));

        // The cards the row has made so far (it makes them lazily), in list order, 120 wide, 16 apart.
        QTRY_VERIFY(castCards().size() >= 5);
        const QList<QQuickItem*> cards = castCards();
        QCOMPARE(cards[0]->width(), 120.0);
        QCOMPARE(cards[0]->height(), 160.0);
        QCOMPARE(cards[1]->x() - cards[0]->x(), 136.0);
        QCOMPARE(accessibleName(cards[0]), QString::fromUtf8("Timothée Chalamet"));
        QCOMPARE(accessibleName(cards[2]), QString("Oscar Isaac"));

        // A photo that loads shows; one that fails, and one the service does not have, show the avatar.
        QTRY_COMPARE(inside(cards[0], "castPhoto")->property("status").toInt(), 1 /* Image.Ready */);
        QTRY_COMPARE(inside(cards[1], "castPhoto")->property("status").toInt(), 3 /* Image.Error */);
        QTRY_COMPARE(inside(cards[3], "castPhoto")->property("status").toInt(), 1);
        QVERIFY(inside(cards[0], "castPhoto")->isVisible());
        QVERIFY(!inside(cards[0], "castDefaultAvatar")->isVisible());
        QVERIFY(inside(cards[1], "castDefaultAvatar")->isVisible());
        QVERIFY(!inside(cards[1], "castPhoto")->isVisible());
        QVERIFY(inside(cards[2], "castDefaultAvatar")->isVisible());
        QVERIFY(!inside(cards[3], "castDefaultAvatar")->isVisible());
        snapshot("details");
    }

    void detailsWithoutCast() {
        answer(0ms, 500);
        QVERIFY(openPanel());
        m_section->load();
        QTRY_VERIFY(!m_section->isLoadingMovieDetails());
        QTRY_VERIFY(shown("movieDetailsContent"));
        QVERIFY(shown("noCast"));
        QVERIFY(!shown("castList"));
        snapshot("details-no-cast");
    }

    // While the credits are on their way the body still shows the loading state, and the header
    // already has the rating.
    void loadingWithDetails() {
        answer(0ms, 200, 10s);
        QVERIFY(openPanel());
        m_section->load();
        // The details arrive at once while the credits are held back ten seconds, which keeps the
        // flag checked next set.
        QTRY_VERIFY(m_section->movieDetails().has_value());
        QVERIFY(m_section->isLoadingMovieDetails());
        QTRY_VERIFY(shown("ratingPill"));
        QVERIFY(shown("movieDetailsLoading"));
        QVERIFY(!shown("movieDetailsContent"));
        snapshot("loading-with-details");
    }

    // In a narrow panel the chips wrap onto further lines instead of running out of the card.
    void narrowPanelWrapsChips() {
        answer();
        // Qt reports the photo that is not found; that is the case under test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("missing\\.png - server replied: Not Found"));
        // The margins take 24 on each side, leaving the view 440 - 48 = 392 wide.
        QVERIFY(openPanel(440, 760));
        m_section->load();
        QTRY_VERIFY(shown("movieDetailsContent"));
        QQuickItem* release = item("releaseChip");
        QQuickItem* genres = item("genresChip");
        QTRY_VERIFY(genres->y() > release->y());
        // Maps the chip's right edge into window coordinates, so margins and parent offsets count
        // towards the limit.
        QVERIFY(genres->mapToItem(m_window->contentItem(), QPointF(genres->width(), 0)).x() <=
                m_window->width());
        QTRY_VERIFY(castCards().size() >= 2);
        // The cards are fetched again on each retry instead of being held. Waiting for the error
        // also ensures the expected warning has been logged, as an ignored message that does not
        // appear fails the test.
        QTRY_COMPARE(inside(castCards()[1], "castPhoto")->property("status").toInt(), 3 /* Image.Error */);
        snapshot("narrow");

        // The column scrolls down to the cast row.
        QQuickItem* content = item("movieDetailsContent");
        // Without overflow there would be nothing to scroll and the picture below would prove
        // nothing.
        QVERIFY(content->property("contentHeight").toReal() > content->height());
        // The furthest scroll offset is the content height minus the visible height: content of
        // 900 in a view of 700 would stop at 200.
        content->setProperty("contentY", content->property("contentHeight").toReal() - content->height());
        snapshot("narrow-scrolled");
    }
};

int main(int argc, char* argv[]) {
    Startup::chooseGraphics();
    QGuiApplication app(argc, argv);
    // The style has to be set before any QML that imports the controls is loaded, so it precedes
    // the tests.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    MovieDetailsViewTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_moviedetails_view.moc"
