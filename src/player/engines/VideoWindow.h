// The native child window an engine shows its video in.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "platform/media/MediaBackend.h"
#include "player/Engines.h"

namespace velmo::player {

// A visible native child of parent at the rectangle, black until a video draws.
QWidget* MakeVideoWindow(QWidget* parent, int left, int top, int width, int height);
// The backend for an engine window: it draws into the window on X11; on a
// platform without X11 windows it plays the sound only; with no window, or
// on Qt's offscreen and minimal platforms (tests), it has no output at all.
std::unique_ptr<MediaBackend> MakeBackendFor(QWidget* window);
// Keeps the window alive for as long as backend draws into it: right before
// the window's native window is destroyed (the window closed, the program
// quitting, the window or one of its parents deleted), backend is shut
// down, so its video output has let go of the window while it still exists.
// Null when backend draws into no window. The guard must go before backend.
std::unique_ptr<QObject> GuardVideoOutput(QWidget* window, MediaBackend& backend);

// What each engine holds of its video: the window under the parent, the
// backend drawing into it, the guard between them, and the rectangle and
// parent last given. Going, it takes the guard, then the backend, then the
// window, in that order.
struct VideoPane {
    VideoPane() = default;
    VideoPane(const VideoPane&) = delete;
    VideoPane& operator=(const VideoPane&) = delete;
    ~VideoPane();

    // Makes the window (when parent is a widget), the backend and its
    // guard; false when they were made before (an engine is created once).
    bool Make(WindowHandle parent, int left, int top, int width, int height);
    // Shows the window for 1, hides it otherwise; the engines' answer.
    int Show(int show);
    void Move(int left, int top, int width, int height);
    // The guard, then the backend; the window stays.
    void Release();

    std::unique_ptr<MediaBackend> backend;
    std::unique_ptr<QObject> guard;  // shuts the backend down before the window's end
    QPointer<QWidget> window;
    WindowHandle parent = nullptr;
    int left = 0, top = 0, width = 0, height = 0;
};

}  // namespace velmo::player
