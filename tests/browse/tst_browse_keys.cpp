#include "app/Startup.h"
#include "core/AppSettings.h"
#include "core/PrefsHelper.h"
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
constexpr int kMovieCount = 600;
const char* const kCategories[] = {"Drama", "Comedy", "News"};

// Movies "Movie 0000" to "Movie 0599", in three categories by turns.
QByteArray movieList() {
    QByteArray list = "[";
    for (int i = 0; i < kMovieCount; ++i) {
        if (i > 0)
            list += ',';
        list += QStringLiteral("{\"name\":\"Movie %1\",\"stream_id\":%2,\"stream_type\":\"movie\","
                               "\"category_id\":\"%3\",\"container_extension\":\"mkv\"}")
                    .arg(i, 4, 10, QLatin1Char('0'))
                    .arg(1000 + i)
                    .arg(i % 3 + 1)
                    .toUtf8();
    }
    return list + "]";
}
} // namespace

// The browsing screen driven by real key events sent to the application window: search, the grid,
// the category panel, Tab order and the way back.
class BrowseKeysTest : public QObject, AppWindow {
    Q_OBJECT
    QTemporaryDir m_home;
    FakePortal m_portal;
    QStringList m_opened;

    CategorySelectionScreen* home() {
        return qobject_cast<CategorySelectionScreen*>(Navigator::instance().top());
    }
    ChannelListScreen* browse() { return qobject_cast<ChannelListScreen*>(Navigator::instance().top()); }
    QQuickItem* grid() { return item("channelGrid"); }
    int current() { return grid()->property("currentIndex").toInt(); }
    QString nameAt(int row) {
        return browse()->grid()->data(browse()->grid()->index(row), ChannelGridModel::NameRole).toString();
    }
    void snapshot(const QString& name) {
        QTest::mouseMove(window(), QPoint(5, window()->height() - 5)); // no hover border in the picture
        QTest::qWait(400);
        savePicture("browse-keys-" + name);
    }

private slots:
    void initTestCase() {
        useAppProfile(m_home, m_portal);
        m_portal.onAction("get_live_streams", {200, "[]"});
        m_portal.onAction("get_vod_streams", {200, movieList()});
        m_portal.onAction("get_series", {200, "[]"});
        m_portal.onAction("get_vod_categories", {200, "[{\"category_id\":\"1\",\"category_name\":\"Drama\"},"
                                                      "{\"category_id\":\"2\",\"category_name\":\"Comedy\"},"
                                                      "{\"category_id\":\"3\",\"category_name\":\"News\"}]"});
        awaitTask(PrefsHelper::init());
        awaitTask(saveSignIn("viewer", "pw"));
        // "Movie 0007" is partly watched: opening it asks whether to resume.
        awaitTask(PrefsHelper::instance().setString(
            "watch_progress", "{\"movie_1007\":{\"contentId\":\"movie_1007\",\"contentType\":\"movie\","
                              "\"position\":2700000,\"duration\":7200000,\"lastWatched\":1700000000000,"
                              "\"title\":\"Movie 0007\",\"seasonNumber\":null,\"episodeNumber\":null,"
                              "\"imageUrl\":null,\"extension\":\"mkv\"}}"));
        PrefsHelper::resetForTests();
        Openers::table().player = [this](const Channel& item, std::optional<qint64>, bool) {
            m_opened << "player:" + item.name;
        };
        Openers::table().seriesPage = [this](const Channel& item) { m_opened << "series:" + item.name; };
        QVERIFY(openApp({1440, 900}));
        QTRY_VERIFY_WITH_TIMEOUT(home(), 10000);
        QTRY_VERIFY(!home()->isLoading());
    }

    // Each case starts on a freshly opened movie grid, which holds the keyboard.
    void init() {
        m_opened.clear();
        QVERIFY(home());
        home()->navTapped(2);
        QVERIFY(browse());
        QVERIFY(waitForStack());
        QTRY_VERIFY(!browse()->isLoading());
        QTRY_VERIFY(grid() && grid()->hasActiveFocus());
        QCOMPARE(browse()->filteredCount(), kMovieCount);
        // The category panel narrows the grid when the categories arrive: its columns are final then.
        QTRY_VERIFY(!browse()->categories().isEmpty());
        QTRY_VERIFY(item("categoryList") && item("categoryList")->width() > 0);
        QTRY_VERIFY(grid()->width() <= window()->width() - item("categoryList")->width());
    }
    void cleanup() {
        if (browse())
            Navigator::instance().pop();
        QTRY_VERIFY(home());
    }

    // Ctrl+F or "/" puts the cursor in the search field; a "/" typed there is text; Escape clears a
    // search and then goes back.
    void searchKeys_data() {
        QTest::addColumn<int>("searchKey");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+F") << int(Qt::Key_F) << int(Qt::ControlModifier);
        QTest::newRow("slash") << int(Qt::Key_Slash) << int(Qt::NoModifier);
    }
    void searchKeys() {
        QFETCH(int, searchKey);
        QFETCH(int, modifiers);
        QTest::keyClick(window(), Qt::Key(searchKey), Qt::KeyboardModifiers(modifiers),
                        searchKey == Qt::Key_Slash ? '/' : 0);
        QCOMPARE(focusedName(), QString("searchField"));
        QCOMPARE(browse()->searchText(), QString());
        type("movie 004");
        QCOMPARE(browse()->searchText(), QString("movie 004"));
        QCOMPARE(browse()->filteredCount(), 10);
        QTest::keyClick(window(), Qt::Key_Slash, Qt::NoModifier, '/');
        QCOMPARE(focusedName(), QString("searchField"));
        QCOMPARE(browse()->searchText(), QString("movie 004/"));
        QCOMPARE(browse()->filteredCount(), 0);

        key(Qt::Key_Escape);
        QCOMPARE(browse()->searchText(), QString());
        QCOMPARE(browse()->filteredCount(), kMovieCount);
        QCOMPARE(item("searchField")->property("text").toString(), QString());
        QVERIFY(browse());
        key(Qt::Key_Escape);
        QTRY_VERIFY(home());
        QCOMPARE(Navigator::instance().depth(), 1);
    }

    // Alt+Left goes back at once, from the grid or from the search field with text in it.
    void altLeftGoesBack_data() {
        QTest::addColumn<bool>("fromSearch");
        QTest::newRow("grid") << false;
        QTest::newRow("search field") << true;
    }
    void altLeftGoesBack() {
        QFETCH(bool, fromSearch);
        if (fromSearch) {
            key(Qt::Key_F, Qt::ControlModifier);
            type("movie");
        }
        key(Qt::Key_Left, Qt::AltModifier);
        QTRY_VERIFY(home());
    }

    // An open resume dialog takes Escape first; then the search is cleared; then the screen goes back.
    void escapeClosesTheDialogFirst() {
        key(Qt::Key_F, Qt::ControlModifier);
        type("0007");
        QCOMPARE(browse()->filteredCount(), 1);
        key(Qt::Key_Down);
        QCOMPARE(focusedName(), QString("channelGrid"));
        key(Qt::Key_Return);
        QTRY_VERIFY(browse()->resumePromptOpen());
        QTRY_VERIFY(window()->findChild<QObject*>("movieResumeDialog")->property("opened").toBool());
        key(Qt::Key_Escape);
        QTRY_VERIFY(!browse()->resumePromptOpen());
        QCOMPARE(browse()->searchText(), QString("0007"));
        QVERIFY(m_opened.isEmpty());
        // Focus is back on the screen, so its keys keep working.
        QTRY_VERIFY(window()->activeFocusItem() && window()->activeFocusItem() != window()->contentItem());
        key(Qt::Key_Escape);
        QCOMPARE(browse()->searchText(), QString());
        key(Qt::Key_Escape);
        QTRY_VERIFY(home());
    }

    // The arrows move the grid's current card by one card and by one row; the grid scrolls to keep
    // it in sight; off the grid's top the search field takes over, off its left the categories.
    void gridArrows() {
        const int columns = grid()->property("columns").toInt();
        QVERIFY(columns > 1);
        QCOMPARE(current(), 0);
        key(Qt::Key_Right);
        QCOMPARE(current(), 1);
        key(Qt::Key_Down);
        QCOMPARE(current(), 1 + columns);
        key(Qt::Key_Left);
        QCOMPARE(current(), columns);
        key(Qt::Key_Up);
        QCOMPARE(current(), 0);

        QCOMPARE(grid()->property("contentY").toReal(), 0.0);
        const int rows = 12;
        for (int i = 0; i < rows; ++i)
            key(Qt::Key_Down);
        QCOMPARE(current(), rows * columns);
        QTRY_VERIFY(grid()->property("contentY").toReal() > 0);
        QQuickItem* card = grid()->property("currentItem").value<QQuickItem*>();
        QVERIFY(card);
        QCOMPARE(card->property("name").toString(), nameAt(rows * columns));
        QVERIFY(card->property("keyboardFocus").toBool());
        // The current card lies wholly inside the visible part of the grid.
        const qreal top = grid()->property("contentY").toReal();
        QTRY_VERIFY2(card->y() >= top && card->y() + card->height() <= top + grid()->height(),
                     qPrintable(QString("card %1+%2, view %3+%4 origin %5")
                                    .arg(card->y())
                                    .arg(card->height())
                                    .arg(top)
                                    .arg(grid()->height())
                                    .arg(grid()->property("originY").toReal())));
        key(Qt::Key_Right);
        key(Qt::Key_Right);
        snapshot("grid");

        key(Qt::Key_Left);
        key(Qt::Key_Left);
        key(Qt::Key_Left);
        QCOMPARE(current(), rows * columns);
        QCOMPARE(focusedName(), QString("categoryList"));
        QVERIFY(!card->property("keyboardFocus").toBool());
        key(Qt::Key_Right);
        QCOMPARE(focusedName(), QString("channelGrid"));
        QCOMPARE(current(), rows * columns);

        for (int i = 0; i < rows; ++i)
            key(Qt::Key_Up);
        QCOMPARE(current(), 0);
        QTRY_COMPARE(grid()->property("contentY").toReal(), 0.0);
        key(Qt::Key_Up);
        QCOMPARE(focusedName(), QString("searchField"));
        key(Qt::Key_Down);
        QCOMPARE(focusedName(), QString("channelGrid"));
        QCOMPARE(current(), 0);
    }

    // Enter, Return and Space open the current card as a tap does.
    void keysOpenTheCurrentCard_data() {
        QTest::addColumn<int>("openKey");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void keysOpenTheCurrentCard() {
        QFETCH(int, openKey);
        const int columns = grid()->property("columns").toInt();
        key(Qt::Key_Down);
        key(Qt::Key_Right);
        QCOMPARE(current(), columns + 1);
        key(Qt::Key(openKey));
        QTRY_COMPARE(m_opened, QStringList{"player:" + nameAt(columns + 1)});
        QVERIFY(browse());
    }

    // The category panel: Up/Down move between "All Categories" and the categories, Enter or Space
    // chooses as a tap does, and the grid shows the category's items.
    void categoryKeys_data() {
        QTest::addColumn<int>("chooseKey");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void categoryKeys() {
        QFETCH(int, chooseKey);
        key(Qt::Key_Left);
        QCOMPARE(focusedName(), QString("categoryList"));
        QQuickItem* list = item("categoryList");
        QCOMPARE(list->property("currentIndex").toInt(), -1); // "All Categories", the one chosen
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        QCOMPARE(list->property("currentIndex").toInt(), 1);
        snapshot("category");
        key(Qt::Key(chooseKey));
        QCOMPARE(browse()->selectedCategoryText(), QString(kCategories[1]));
        QCOMPARE(browse()->filteredCount(), kMovieCount / 3);
        QCOMPARE(nameAt(0), QString("Movie 0001"));
        QCOMPARE(focusedName(), QString("categoryList"));

        // Up past the first category reaches "All Categories", and past it the search field.
        key(Qt::Key_Up);
        key(Qt::Key_Up);
        QCOMPARE(list->property("currentIndex").toInt(), -1);
        key(Qt::Key(chooseKey));
        QVERIFY(!browse()->hasSelectedCategory());
        QCOMPARE(browse()->filteredCount(), kMovieCount);
        key(Qt::Key_Up);
        QCOMPARE(focusedName(), QString("searchField"));

        // Coming back by keyboard starts at the chosen category.
        browse()->selectCategory(kCategories[2]);
        key(Qt::Key_Down);
        QCOMPARE(focusedName(), QString("channelGrid"));
        key(Qt::Key_Left);
        QCOMPARE(focusedName(), QString("categoryList"));
        QCOMPARE(list->property("currentIndex").toInt(), 2);
    }

    // Tab and Shift+Tab go through the controls in reading order.
    void tabOrder() {
        const QStringList order{"backButton", "refreshButton", "searchField", "categoryList", "channelGrid"};
        key(Qt::Key_Up); // to the search field
        key(Qt::Key_Tab, Qt::ShiftModifier);
        key(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focusedName(), order.first());
        snapshot("back-focused");
        for (int i = 1; i < order.size(); ++i) {
            key(Qt::Key_Tab);
            QCOMPARE(focusedName(), order[i]);
        }
        for (int i = order.size() - 2; i >= 0; --i) {
            key(Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(focusedName(), order[i]);
        }
        // Space on the focused back button goes back.
        key(Qt::Key_Space);
        QTRY_VERIFY(home());
    }

    // "?" lists the browsing keys.
    void shortcutsListTheBrowsingKeys() {
        QObject* overlay = window()->findChild<QObject*>("shortcutsOverlay");
        QTest::keyClick(window(), Qt::Key_Question, Qt::ShiftModifier, '?');
        QTRY_VERIFY(overlay->property("opened").toBool());
        QStringList keys;
        for (const QVariant& row : overlay->property("rows").toList())
            keys << row.toList().value(0).toString();
        QVERIFY2(keys.contains("Ctrl+F, /") && keys.contains("Arrow keys") && keys.contains("Escape"),
                 qPrintable(keys.join(" | ")));
        snapshot("shortcuts");
        key(Qt::Key_Escape);
        QTRY_VERIFY(!overlay->property("visible").toBool());
        QVERIFY(browse());
    }

    void cleanupTestCase() { closeApp(); }
};

int main(int argc, char* argv[]) {
    Startup::chooseGraphics();
    QGuiApplication app(argc, argv);
    BrowseKeysTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_browse_keys.moc"
