#pragma once

#include "Screen.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The stack of screens. Screens move only through push, replaceTop, replaceAll and pop; the QML StackView
// follows the signals. A screen that leaves the stack is retired at once (Screen::retire) and deleted when
// its view is gone (at once when no view shows the stack, as in tests).
class Navigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the application")
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(Screen* top READ top NOTIFY depthChanged)
public:
    explicit Navigator(QObject* parent = nullptr);
    ~Navigator() override;

    static Navigator& instance();

    void push(Screen* screen);
    void replaceTop(Screen* screen);
    // `screen` as the only screen: every other one leaves the stack, top first.
    void replaceAll(Screen* screen);
    void pop();

    int depth() const { return int(m_stack.size()); }
    Screen* top() const { return m_stack.isEmpty() ? nullptr : m_stack.last(); }

    // Called by the view layer: whether views follow the stack, and when a screen's view is destroyed.
    Q_INVOKABLE void setViewsAttached(bool attached) { m_viewsAttached = attached; }
    Q_INVOKABLE void viewDestroyed(QObject* screen);
    // The screens on the stack, bottom first: what views attached late start from.
    Q_INVOKABLE QList<QObject*> screens() const { return {m_stack.cbegin(), m_stack.cend()}; }

signals:
    void pushed(Screen* screen);
    void replaced(Screen* screen);
    void replacedAll(Screen* screen);
    void popped();
    void depthChanged();

private:
    void retire(Screen* screen);
    QList<Screen*> m_stack;
    QList<QPointer<Screen>> m_retiring;
    bool m_viewsAttached = false;
};
