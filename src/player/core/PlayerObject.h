// The embedded player: two engines in one rectangle, never shown together
// (the movie engine for FLV, F4V, MP4 and RTMP, the Media Player engine for
// the rest), the choice between them, and one set of transport, volume,
// channel and information operations forwarded to whichever is active.
// The window uses Embed once and Play at every play step; Play resolves
// special address forms through the web before it opens anything.
#pragma once

#include <memory>
#include <optional>

#include "player/Engines.h"
#include "base/Text.h"

namespace velmo::player {

// State codes of State().
enum PlayerState { kStopped = 0, kBuffering = 1, kPaused = 2, kPlaying = 3, kBusy = 4, kReady = 5 };

class PlayerObject {
public:
    // The player owns both engines from here on. A missing engine (one that
    // could not be made) is replaced by one that takes every call and plays
    // nothing, so the player still resolves and "plays" without engines.
    PlayerObject(std::unique_ptr<FlashEngine> flash, std::unique_ptr<MediaEngine> media);
    // Destroys the movie engine, then the Media Player engine.
    ~PlayerObject();
    // One player per program: its engines hold windows and media handles.
    PlayerObject(const PlayerObject&) = delete;
    PlayerObject& operator=(const PlayerObject&) = delete;

    // Shows the engine `Engine` names; a swap stops the engine being hidden.
    void ShowActiveEngine();
    // Sets the address on one engine and shows it. An rtmp address without a
    // "|" goes to the movie engine as connection "|" stream, and the
    // caller's variable receives that form.
    void Open(Text& address, bool flashEngine);
    // Creates both engines' windows at the rectangle (both visible; the
    // first Open hides one).
    void Embed(WindowHandle parent, int left, int top, int width, int height, RightClickCallback callback = {});
    WindowHandle ParentWindow();
    int Visible(std::optional<bool> show = std::nullopt);
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void Move(int left, int top, int width, int height);
    int State();
    void SetVolume(int volume);
    // The movie engine's own mute (volume 0 and back), then the Media
    // Player's; the result is the Media Player's (1 muted).
    int ToggleMute();
    void Seek(int seconds);
    void PlayPause();
    void Stop();
    Text DurationText();
    Text PositionText();
    // 0 whenever the position text contains "6000".
    double Duration();
    double Position();
    Text CurrentUrl();
    Text FileName();
    Text BufferText();
    Text TimeText();
    Text Title();
    Text Author();
    // 0 "立体音", 1 "左声道", 2 "右声道"; any other value does nothing.
    Text SetChannel(int channel);
    // The stored title, else the Media Player's "author - title", else the
    // file name; percent escapes decoded.
    Text DisplayTitle();
    void Next();
    void Previous();
    Bytes CachedMedia();
    int DownloadProgress();
    void SetPlayCount(int count);
    // Resolves the address (numeric ids, tovk, "|" titles, live channels,
    // RTMP separators, song and video searches), opens it in the engine its
    // scheme or extension picks and stores the title.
    void Play(Text& address, Text& title);
    int VideoWidth();
    int VideoHeight();
    Text FileType();

    // The fields, for the window and the tests.
    int Engine() const { return engine_; }
    int ShownEngine() const { return shownEngine_; }
    int Muted() const { return muted_; }
    int Volume() const { return volume_; }
    const Text& StoredTitle() const { return storedTitle_; }

private:
    bool MediaActive() const { return engine_ == 1; }

    std::unique_ptr<FlashEngine> flash_;
    std::unique_ptr<MediaEngine> media_;
    int engine_ = 0;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int muted_ = 0;
    int volume_ = 0;
    Text storedTitle_;
    int visible_ = 0;
    int shownEngine_ = 0;
};

}  // namespace velmo::player
