#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <memory>

class FakePortal;
class QTemporaryDir;

// The application window in a window test, and what such tests do with it: find items, press keys,
// click, save pictures. A test class derives from it beside QObject and calls openApp() or openMain()
// in its set-up and closeApp() in its tear-down.
class AppWindow {
protected:
    // Points the app at a fresh profile in `home` (its data, settings and cache folders) and at
    // `portal` for the portal and the version check, which answers that this version is current.
    static void useAppProfile(const QTemporaryDir& home, FakePortal& portal);
    // The app as it starts (the sign-in screen, or home from a saved sign-in), at `size`.
    bool openApp(QSize size = {1280, 800});
    // The main window alone with no screen: the test pushes the screen it looks at.
    bool openMain(QSize size = {1280, 800});
    // Pops every screen, lets what they started settle and deletes the window.
    void closeApp();

    QQuickWindow* window() const;
    // Every item of that name in the scene, in scene order (depth first) (delegates and dialogs are not
    // always QObject children of their view).
    QList<QQuickItem*> items(const QString& name) const;
    // The visible item of that name on the top screen; else the visible one drawn last (dialogs and
    // panels sit in the window's overlay); else the first hidden one.
    QQuickItem* item(const QString& name) const;
    // The nearest named item that holds the keyboard focus (a list passes it on to its current delegate).
    QString focusedName() const;
    static QPoint centreOf(const QQuickItem* item);

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    void type(const QString& text);
    void click(const QQuickItem* target);
    // Presses Tab until the named item holds the keyboard focus (at most `presses` times).
    bool focusByTab(const QString& name, int presses = 40);
    // Whether the top screen's view has been built (a pushed screen's view is built over a few frames).
    bool topViewBuilt() const;
    // Waits until the screen stack has stopped moving and the top screen's view is built.
    bool waitForStack() const;
    // The window as drawn now, also saved as <test folder>/<fileName>.png for a person to look at.
    QImage savePicture(const QString& fileName) const;

private:
    bool show(QSize size);
    QQuickItem* stack() const;
    QQuickItem* topScreen() const;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};
