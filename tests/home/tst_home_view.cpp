#include "app/Startup.h"
#include "core/AppSettings.h"
#include "core/PrefsHelper.h"
#include "core/StoredCredentials.h"
#include "screens/browse/ChannelListScreen.h"
#include "screens/home/CategorySelectionScreen.h"
#include "support/AppWindow.h"
#include "support/Await.h"
#include "support/FakePortal.h"
#include "support/SavedSignIn.h"
#include "ui/Navigator.h"
#include "ui/Openers.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VantoraPlugin)

namespace {
QByteArray movies() {
    QByteArrayList items;
    const char* names[] = {"The Silent Harbor", "\u2503UK\u2503 Northern Lights",
                           "Été Indien",        "Crimson Road",
                           "Glass Garden",      "Night Shift",
                           "Paper Moons",       "Iron Meadow"};
    for (int i = 0; i < 8; ++i)
        items << QString("{\"name\":\"%1\",\"stream_id\":%2,\"stream_type\":\"movie\",\"category_id\":\"%3\","
                         "\"container_extension\":\"mkv\",\"added\":\"%4\"}")
                     .arg(QString::fromUtf8(names[i]))
                     .arg(100 + i)
                     .arg(1 + i % 3)
                     .arg(1700000000 + i)
                     .toUtf8();
    return "[" + items.join(",") + "]";
}
} // namespace

// The home and browsing screens in a real window, with pictures saved beside the test binary.
class HomeViewTest : public QObject, AppWindow {
    Q_OBJECT
    QTemporaryDir m_home;
    FakePortal m_portal;

    void snapshot(const QString& name) {
        QTest::qWait(400);
        savePicture(name);
    }

private slots:
    void initTestCase() {
        useAppProfile(m_home, m_portal);
        m_portal.onAction(
            "get_live_streams",
            {200, "[{\"name\":\"News 24\",\"stream_id\":1,\"stream_type\":\"live\",\"category_id\":\"1\"}]"});
        m_portal.onAction("get_vod_streams", {200, movies()});
        m_portal.onAction("get_series", {200, "[{\"name\":\"Dark Waters\",\"series_id\":5}]"});
        m_portal.onAction(
            "get_vod_categories",
            {200,
             "[{\"category_id\":\"1\",\"category_name\":\"Drama\"},{\"category_id\":\"2\",\"category_name\":"
             "\"\u2503EN\u2503 Thriller\"},{\"category_id\":\"3\",\"category_name\":\"Comedy\"}]"});
        m_portal.onAction("get_vod_info",
                          {200, "{\"info\":{\"plot\":\"A lighthouse keeper finds a message that changes the "
                                "course of a small fishing town, one stormy winter night.\"}}"});
        awaitTask(PrefsHelper::init());
        awaitTask(saveSignIn("viewer", "pw"));
        awaitTask(PrefsHelper::instance().setString(
            "watch_progress", "{\"movie_103\":{\"contentId\":\"movie_103\",\"contentType\":\"movie\","
                              "\"position\":2700000,\"duration\":7200000,"
                              "\"lastWatched\":1700000000000,\"title\":\"Crimson "
                              "Road\",\"seasonNumber\":null,\"episodeNumber\":null,"
                              "\"imageUrl\":null,\"extension\":\"mkv\"},"
                              "\"episode_77\":{\"contentId\":\"episode_77\",\"contentType\":\"episode\","
                              "\"position\":1200000,\"duration\":2700000,"
                              "\"lastWatched\":1700000001000,\"title\":\"Dark Waters "
                              "S01E03\",\"seasonNumber\":\"01\",\"episodeNumber\":\"03\","
                              "\"imageUrl\":null,\"extension\":\"mkv\"}}"));
        PrefsHelper::resetForTests();
        Openers::table().player = [](const Channel&, std::optional<qint64>, bool) {};
    }

    void homeAndBrowse() {
        QVERIFY(openApp({1440, 900}));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CategorySelectionScreen*>(Navigator::instance().top()), 10000);
        auto* home = qobject_cast<CategorySelectionScreen*>(Navigator::instance().top());
        QTRY_VERIFY(!home->isLoading());
        QTRY_VERIFY(window()->findChild<QQuickItem*>("featuredSlider"));
        auto* counter = window()->findChild<QQuickItem*>("sliderCounter");
        QCOMPARE(counter->property("text").toString(), QString("1 / 5"));
        snapshot("home-large");

        // The slider's next and previous buttons wrap around.
        auto* slider = window()->findChild<QQuickItem*>("featuredSlider");
        QMetaObject::invokeMethod(slider, "previous");
        QTRY_COMPARE(counter->property("text").toString(), QString("5 / 5"));
        QMetaObject::invokeMethod(slider, "next");
        QTRY_COMPARE(counter->property("text").toString(), QString("1 / 5"));

        auto* page = window()->findChild<QQuickItem*>("homePage");
        page->setProperty("contentY", 760);
        snapshot("home-large-scrolled");

        window()->resize(560, 900);
        page->setProperty("contentY", 0);
        auto* next = slider->findChild<QQuickItem*>("nextButton");
        QVERIFY(next);
        QTRY_VERIFY(!next->isVisible());
        // Delegates of a view are not QObject children of it: reach the shown page through the view.
        auto* shownPage =
            slider->findChild<QQuickItem*>("featuredPages")->property("currentItem").value<QQuickItem*>();
        QVERIFY(shownPage);
        QVERIFY(!shownPage->findChild<QQuickItem*>("featuredDescription")->isVisible());
        snapshot("home-small");
        window()->resize(1440, 900);

        home->navTapped(2);
        auto* browse = qobject_cast<ChannelListScreen*>(Navigator::instance().top());
        QVERIFY(browse);
        QTRY_VERIFY(!browse->isLoading());
        snapshot("browse");
        browse->setSearchText("r");
        snapshot("browse-search");
        browse->clearSearch();
        browse->openItem(3); // Crimson Road, 45 minutes of 2 hours
        QTRY_VERIFY(browse->resumePromptOpen());
        snapshot("resume-prompt");
        browse->dismissResumePrompt();
    }

    void cleanupTestCase() { closeApp(); }
};

int main(int argc, char* argv[]) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    HomeViewTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_home_view.moc"
