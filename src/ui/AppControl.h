#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

// Process-level actions that screens ask for: ending the app and writing the clipboard. Tests replace
// the actions to observe them without ending the test process.
class AppControl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static AppControl& instance();
    static AppControl* create(class QQmlEngine*, class QJSEngine*) { return &instance(); }

    Q_INVOKABLE void quit();
    Q_INVOKABLE void copyToClipboard(const QString& text);

    std::function<void()> quitAction;
    std::function<void(const QString&)> clipboardAction;

private:
    using QObject::QObject;
};

// Floating transient messages ("Link copied to clipboard!"). The root view shows each one briefly.
class Toaster : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static Toaster& instance();
    static Toaster* create(class QQmlEngine*, class QJSEngine*) { return &instance(); }

    // Shows `message` for `milliseconds`, on `background` (the default colour when empty).
    Q_INVOKABLE void show(const QString& message, const QString& background = QString(),
                          int milliseconds = 2500);
    QString lastMessage() const { return m_last; }

signals:
    void messageShown(const QString& message, const QString& background, int milliseconds);

private:
    using QObject::QObject;
    QString m_last;
};
