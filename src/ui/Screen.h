#pragma once

#include <QObject>
#include <QUrl>

// Base of every screen: a C++ object that owns the screen's state and operations, shown by the QML
// view named by viewUrl(). dispose() releases the screen's resources in the order its screen needs;
// the Navigator calls it when the screen leaves the stack, before the view has finished animating out.
class Screen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUrl viewUrl READ viewUrl CONSTANT)
public:
    using QObject::QObject;
    virtual QUrl viewUrl() const = 0;
    // Called by the Navigator once the screen is on the stack (and its view, if any, exists).
    virtual void start() {}
    virtual void dispose() {}
};
