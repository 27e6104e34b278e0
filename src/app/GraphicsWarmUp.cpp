#include "GraphicsWarmUp.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSurfaceFormat>

GraphicsWarmUp::GraphicsWarmUp() {
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL)
        return;
    // Platforms without windows have no driver to load; some allow OpenGL on the UI thread only.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal") ||
        !QOpenGLContext::supportsThreadedOpenGL())
        return;
    m_thread.reset(QThread::create([] {
        // A context of the format windows use makes the driver load and set itself up; it is let go of
        // at once, the driver stays loaded for the window's own context.
        QOpenGLContext context;
        context.setFormat(QSurfaceFormat::defaultFormat());
        context.create();
    }));
    m_thread->setObjectName(QStringLiteral("graphics warm-up"));
    m_thread->start(QThread::LowPriority);
}

GraphicsWarmUp::~GraphicsWarmUp() {
    if (m_thread)
        m_thread->wait();
}
