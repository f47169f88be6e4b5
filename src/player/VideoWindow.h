// The native child window an engine shows its video in.
#pragma once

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

}  // namespace velmo::player
