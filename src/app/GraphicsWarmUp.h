#pragma once

#include <QThread>
#include <memory>

// Loads the OpenGL driver on a thread of its own while the UI thread builds the window. The driver's
// first load (with a software renderer, its compiler library) otherwise happens on the UI thread when
// the window is first shown, before the first frame. Made after the application object, and destroyed
// before it: the destructor waits for the thread.
class GraphicsWarmUp {
public:
    GraphicsWarmUp();
    ~GraphicsWarmUp();
    GraphicsWarmUp(const GraphicsWarmUp&) = delete;
    GraphicsWarmUp& operator=(const GraphicsWarmUp&) = delete;

private:
    std::unique_ptr<QThread> m_thread;
};
