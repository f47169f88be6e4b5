// The two playback engines as the player object sees them: exactly the
// operations it forwards to, so the player's logic can run against recording
// engines in tests and against the libmpv engines in the window. Neither
// interface names a toolkit type; the parent window is an opaque handle (a
// QWidget* in the window program, null when headless).
#pragma once

#include <functional>

#include "base/Text.h"

namespace velmo::player {

using WindowHandle = void*;
// Called with the cursor's position when the user right-clicks an engine.
using RightClickCallback = std::function<void(int x, int y)>;

// The movie engine (FLV, F4V, MP4 and RTMP sources).
class FlashEngine {
public:
    virtual ~FlashEngine() = default;

    virtual void Create(WindowHandle parent, int left, int top, int width, int height,
                        RightClickCallback callback = {}) = 0;
    virtual int Show(int show) = 0;
    virtual void Move(int left, int top, int width, int height) = 0;
    virtual WindowHandle ParentWindow() = 0;

    virtual void SetUrl(const Text& address) = 0;
    virtual void SetVolume(int volume) = 0;
    virtual void Stop() = 0;
    virtual void Play() = 0;  // pause or resume
    virtual void Seek(int seconds) = 0;

    virtual Text TotalTimeText() = 0;     // 'mm:ss'
    virtual Text PositionTimeText() = 0;  // 'mm:ss'
    virtual int TotalSeconds() = 0;
    virtual int PositionSeconds() = 0;
    virtual Text MovieUrl() = 0;
    virtual Text TimeText() = 0;
    virtual int State() = 0;  // 0-5
    virtual Bytes CachedMedia() = 0;
};

// The Media Player engine (everything else).
class MediaEngine {
public:
    virtual ~MediaEngine() = default;

    virtual int Create(WindowHandle parent, int left, int top, int width, int height,
                       RightClickCallback callback = {}) = 0;
    virtual int Show(int show) = 0;
    virtual void Move(int left, int top, int width, int height) = 0;
    virtual WindowHandle ParentWindow() = 0;

    virtual void SetUrl(const Text& address) = 0;
    virtual void SetVolume(int volume) = 0;
    virtual void Stop() = 0;
    virtual int PlayPause() = 0;
    virtual void SetPosition(int seconds) = 0;

    virtual Text DurationText() = 0;
    virtual Text PositionText() = 0;
    virtual double Duration() = 0;
    virtual double Position() = 0;
    virtual Text CurrentUrl() = 0;
    virtual Text TimeText() = 0;
    virtual int PlayState() = 0;  // the Media Player's playState codes 0-11
    virtual Text FileType() = 0;
    virtual Bytes CachedMedia() = 0;

    virtual int ToggleMute() = 0;
    virtual int BufferingProgress() = 0;
    virtual Text Title() = 0;
    virtual Text Author() = 0;
    virtual int SetChannel(int channel) = 0;
    virtual void Next() = 0;
    virtual void Previous() = 0;
    virtual int DownloadProgress() = 0;
    virtual void SetPlayCount(int count) = 0;
    virtual int ImageWidth() = 0;
    virtual int ImageHeight() = 0;
};

}  // namespace velmo::player
