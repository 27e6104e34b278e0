#include "app/Startup.h"
#include "core/AppSettings.h"
#include "core/PrefsHelper.h"
#include "core/StoredCredentials.h"
#include "screens/account/AccountDetailsScreen.h"
#include "screens/home/CategorySelectionScreen.h"
#include "screens/signin/PlaylistInputScreen.h"
#include "support/AppWindow.h"
#include "support/Await.h"
#include "support/FakePortal.h"
#include "support/SavedSignIn.h"
#include "ui/Navigator.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VantoraPlugin)

// The account page in a real window, reached from the home screen's account button and driven by
// mouse and keyboard. Each state is saved as a picture beside the test binary (account-*.png).
class AccountViewTest : public QObject, AppWindow {
    Q_OBJECT
    QTemporaryDir m_home;
    FakePortal m_portal;

    AccountDetailsScreen* page() { return qobject_cast<AccountDetailsScreen*>(Navigator::instance().top()); }
    QObject* dialog() { return window()->findChild<QObject*>("logoutDialog"); }
    QQuickItem* focused() { return window()->activeFocusItem(); }
    // Waits until the screen stack and the dialog have stopped moving, then saves a picture.
    void snapshot(const QString& name) {
        QVERIFY(waitForStack());
        QTest::mouseMove(window(), QPoint(640, 780)); // no hover tooltip in the picture
        if (page())
            QTRY_VERIFY(dialog()->property("opened").toBool() == page()->logoutConfirmOpen());
        QTest::qWait(300); // the ripple and fade of a press end on their own
        QVERIFY(!savePicture("account-" + name).isNull());
    }

private slots:
    void initTestCase() {
        useAppProfile(m_home, m_portal);
        m_portal.onAction("get_live_streams", {200, "[]"});
        m_portal.onAction("get_vod_streams", {200, "[]"});
        m_portal.onAction("get_series", {200, "[]"});
        awaitTask(PrefsHelper::init());
        awaitTask(saveSignIn("viewer", "pw"));
        PrefsHelper::resetForTests();
    }

    void accountPage() {
        m_portal.onPath("/player_api.php",
                        {200, "{\"user_info\":{\"username\":\"viewer\",\"status\":\"Active\","
                              "\"exp_date\":\"1772625600\"}}"});
        QVERIFY(openApp());
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CategorySelectionScreen*>(Navigator::instance().top()), 10000);
        QTRY_VERIFY(item("accountButton") && item("accountButton")->isVisible());
        // The home view has taken the window's size (the button sits at its right end).
        QTRY_VERIFY(item("accountButton")->mapToScene(QPointF(item("accountButton")->width(), 0)).x() <=
                    window()->width());

        // The home screen's account button opens the page over it.
        QVERIFY(waitForStack());
        click(item("accountButton"));
        QTRY_VERIFY(page());
        QCOMPARE(Navigator::instance().depth(), 2);
        QTRY_VERIFY(!page()->isLoading());
        QTRY_VERIFY(item("detailsView") && item("detailsView")->isVisible());
        QTRY_COMPARE(focused(), item("accountView"));
        QCOMPARE(item("detailUsername")->findChild<QQuickItem*>("value")->property("text").toString(),
                 QString("viewer"));
        QCOMPARE(item("detailStatus")->findChild<QQuickItem*>("value")->property("text").toString(),
                 QString("Active"));
        QVERIFY(item("detailExpirationDate")
                    ->findChild<QQuickItem*>("value")
                    ->property("text")
                    .toString()
                    .endsWith("March-2026 "));
        snapshot("content");

        // Tab walks back, refresh and logout; Enter on logout asks first.
        key(Qt::Key_Tab);
        QTRY_COMPARE(focused(), item("backButton"));
        key(Qt::Key_Tab);
        QCOMPARE(focused(), item("refreshButton"));
        key(Qt::Key_Tab);
        QCOMPARE(focused(), item("logoutButton"));
        snapshot("content-focus");
        key(Qt::Key_Return);
        QTRY_VERIFY(page()->logoutConfirmOpen());
        QTRY_COMPARE(focused(), item("cancelButton"));
        key(Qt::Key_Tab);
        QCOMPARE(focused(), item("confirmLogoutButton"));
        key(Qt::Key_Tab);
        QCOMPARE(focused(), item("cancelButton")); // Tab stays inside the dialog
        snapshot("dialog");

        // Escape closes the dialog and nothing else; focus goes back to the logout button.
        key(Qt::Key_Escape);
        QTRY_VERIFY(!page()->logoutConfirmOpen());
        QVERIFY(page());
        QTRY_COMPARE(focused(), item("logoutButton"));

        // Space on "Cancel" and a click outside the dialog answer no.
        key(Qt::Key_Space);
        QTRY_VERIFY(page()->logoutConfirmOpen());
        QTRY_COMPARE(focused(), item("cancelButton"));
        key(Qt::Key_Space);
        QTRY_VERIFY(!page()->logoutConfirmOpen());
        click(item("logoutButton"));
        QTRY_VERIFY(page()->logoutConfirmOpen());
        QTRY_VERIFY(dialog()->property("opened").toBool());
        QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(20, 780));
        QTRY_VERIFY(!page()->logoutConfirmOpen());
        QVERIFY(page());
        QVERIFY(awaitTask(StoredCredentials::isComplete()));

        // A failed refresh shows the error with "Retry"; Retry by keyboard loads again.
        m_portal.onPath("/player_api.php", {403, "{}"});
        click(item("refreshButton"));
        QTRY_VERIFY(page()->hasError());
        QTRY_VERIFY(item("errorView")->isVisible());
        QVERIFY(!item("detailsView")->isVisible());
        QCOMPARE(item("errorText")->property("text").toString(),
                 QString("Failed to load account details (403)"));
        snapshot("error");
        m_portal.onPath("/player_api.php", {200, "{\"user_info\":{\"username\":\"viewer\"}}"});
        QTRY_COMPARE(focused(), item("refreshButton"));
        key(Qt::Key_Tab);
        QCOMPARE(focused(), item("retryButton"));
        key(Qt::Key_Enter);
        QTRY_VERIFY(!page()->isLoading() && !page()->hasError());
        QTRY_VERIFY(item("detailsView")->isVisible());
        QCOMPARE(item("detailStatus")->findChild<QQuickItem*>("value")->property("text").toString(),
                 QString("N/A"));

        // A slow answer shows the loading view.
        FakeReply slow{200, "{\"user_info\":{\"username\":\"viewer\"}}"};
        slow.delay = std::chrono::milliseconds(1500);
        m_portal.onPath("/player_api.php", slow);
        page()->refresh();
        QTRY_VERIFY(item("loadingIndicator")->isVisible());
        QVERIFY(!item("detailsView")->isVisible());
        snapshot("loading");
        QTRY_VERIFY_WITH_TIMEOUT(!page()->isLoading(), 10000);

        // "Logout" signs out: a new sign-in screen with the empty form takes the page's place.
        click(item("logoutButton"));
        QTRY_VERIFY(dialog()->property("opened").toBool());
        click(item("confirmLogoutButton"));
        QTRY_VERIFY(qobject_cast<PlaylistInputScreen*>(Navigator::instance().top()));
        QCOMPARE(Navigator::instance().depth(), 2);
        auto* signIn = qobject_cast<PlaylistInputScreen*>(Navigator::instance().top());
        QTRY_VERIFY(signIn->entranceStarted());
        QCOMPARE(signIn->username(), QString());
        QVERIFY(!awaitTask(StoredCredentials::isComplete()));
        snapshot("after-logout");
    }

    void escapeActsAsTheBackArrow() {
        // Signed in again; the account page from the home screen, then Escape.
        awaitTask(saveSignIn("viewer", "pw"));
        m_portal.onPath("/player_api.php", {200, "{\"user_info\":{\"username\":\"viewer\"}}"});
        Navigator::instance().replaceTop(new AccountDetailsScreen());
        QTRY_VERIFY(page() && !page()->isLoading());
        QTRY_VERIFY(item("detailsView") && item("detailsView")->isVisible());
        QTRY_COMPARE(focused(), item("accountView"));
        QStringList replacements; // the sign-in screen may hand over to the home screen at once
        const auto recording =
            connect(&Navigator::instance(), &Navigator::replaced, this,
                    [&replacements](Screen* screen) { replacements << screen->metaObject()->className(); });
        const auto stopRecording = qScopeGuard([recording] { disconnect(recording); });
        key(Qt::Key_Escape);
        QTRY_VERIFY(!replacements.isEmpty());
        QCOMPARE(replacements.first(), QString("PlaylistInputScreen"));
        // Nothing was removed: the new sign-in screen signs in with the saved sign-in, back to home.
        QVERIFY(awaitTask(StoredCredentials::isComplete()));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CategorySelectionScreen*>(Navigator::instance().top()), 10000);
    }

    void cleanupTestCase() { closeApp(); }
};

int main(int argc, char* argv[]) {
    Startup::chooseGraphics();
    QGuiApplication app(argc, argv);
    AccountViewTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_account_view.moc"
