// The two playback engines as the player object sees them: exactly the
// operations it forwards to, so the player's logic can run against recording
// engines in tests and against the libmpv engines in the window. Neither
// interface names a toolkit type; the parent window is an opaque handle (a
// QWidget* in the window program, null when headless).
//
// Threading and re-entry: make, use and destroy an engine on the GUI thread,
// which runs the Qt event loop. No call blocks on the network: SetUrl records
// the address and the engine opens it when control returns to the event
// loop, so a run of SetUrl calls opens only the last address, and states and
// times read right after SetUrl still describe the moment before it. The
// right-click callback runs on the GUI thread from the event loop, never
// inside one of these calls.
//
// Ownership and lifetime: the player object owns its two engines. Create
// makes the engine's video window as a native child of `parent`; the engine
// owns that window and deletes it when it goes (when the parent goes first,
// Qt deletes the window with it and the engine lets go of its video output
// before that). An engine is created once: a second Create makes nothing.
//
// Errors: no call throws or reports an error of its own. An address that is
// refused or cannot be played shows in the state codes (kMovieNotFound,
// kPlayReady); times and texts are then zero and empty. Without a parent
// (headless) Create makes no window, the engines still play with no output,
// and Show and Move do nothing visible.
#pragma once

#include <functional>

#include "base/Text.h"

namespace velmo::player {

using WindowHandle = void*;
// Called with the cursor's position when the user right-clicks an engine.
using RightClickCallback = std::function<void(int x, int y)>;

// The movie engine's State() codes.
enum MovieState {
    kMovieStopped = 0,      // stopped, or played to the end
    kMoviePlaying = 1,
    kMoviePaused = 2,
    kMovieLoading = 3,      // opening, or waiting for the stream
    kMovieNotFound = 4,     // the stream was not found (refused or failed)
    kMovieBufferEmpty = 5,  // playback waits for the buffer to refill
};

// The Media Player engine's PlayState() codes, the control's playState values.
enum MediaPlayState {
    kPlayUndefined = 0,  // nothing loaded
    kPlayStopped = 1,
    kPlayPaused = 2,
    kPlayPlaying = 3,
    kPlayScanForward = 4,
    kPlayScanReverse = 5,
    kPlayBuffering = 6,
    kPlayWaiting = 7,
    kPlayMediaEnded = 8,
    kPlayTransitioning = 9,  // opening or seeking
    kPlayReady = 10,         // ready for an address: the last one failed
    kPlayReconnecting = 11,
};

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
    virtual int State() = 0;  // a MovieState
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
    virtual int PlayState() = 0;  // a MediaPlayState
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
