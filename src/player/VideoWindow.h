// The native child window an engine shows its video in.
#pragma once

#include <QWidget>

#include <cstdint>

namespace velmo::player {

// A visible native child of parent at the rectangle, black until a video draws.
QWidget* MakeVideoWindow(QWidget* parent, int left, int top, int width, int height);
// The window id to hand the media backend: 0 when the platform has no native
// windows it can draw into (Qt's offscreen platform in tests), so the
// backend then plays with no video and audio output.
int64_t VideoWindowId(QWidget* window);

}  // namespace velmo::player
