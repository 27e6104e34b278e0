#pragma once

#include "core/WorkScope.h"

#include <QObject>
#include <QUrl>

// Base of every screen: a C++ object that owns the screen's state and operations, shown by the QML
// view named by viewUrl(). When the screen leaves the stack the Navigator retires it: its scope ends, so
// work still waiting drops what it brings (see WorkScope), then dispose() releases the screen's resources
// in the order the screen needs, before the view has finished animating out.
class Screen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUrl viewUrl READ viewUrl CONSTANT)
public:
    using QObject::QObject;
    virtual QUrl viewUrl() const = 0;
    // Called by the Navigator once the screen is on the stack (and its view, if any, exists).
    virtual void start() {}

    // The tickets of the screen's work that outlives a co_await.
    WorkScope& scope() { return m_scope; }
    // Ends the scope and disposes of the screen; only the first call does anything.
    void retire() {
        if (m_scope.ended())
            return;
        m_scope.end();
        dispose();
    }
    bool retired() const { return m_scope.ended(); }

protected:
    virtual void dispose() {}

private:
    WorkScope m_scope;
};
