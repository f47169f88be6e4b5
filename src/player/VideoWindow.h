// The native child window an engine shows its video in.
#pragma once

#include <QObject>
#include <QWidget>

#include <memory>

#include "platform/media/MediaBackend.h"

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

}  // namespace velmo::player
