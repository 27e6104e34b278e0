#include "FirstFrame.h"

void FirstFrame::setWindow(QQuickWindow* window) {
    if (window == m_window)
        return;
    disconnect(m_frames);
    m_window = window;
    // Queued: the frame is reported on the render thread, the news is taken on this object's thread.
    if (window && !m_shown)
        m_frames = connect(window, &QQuickWindow::frameSwapped, this, &FirstFrame::markShown,
                           Qt::QueuedConnection);
    emit windowChanged();
}

void FirstFrame::markShown() {
    if (m_shown)
        return;
    m_shown = true;
    disconnect(m_frames);
    emit shownChanged();
}
