// The movie engine: plays FLV, F4V, MP4 and RTMP sources by writing the
// movie's variables and reading the answers of its functions through the
// control, exactly as the player object expects of it.
#pragma once

#include "player/Engines.h"
#include "player/engines/FlashControl.h"

namespace velmo::player {

// The engine's state (a MovieState) from the movie's answers: its own play
// state, its last stream status, and whether the position reached the total.
int FlvStateOf(const Text& status, int controlState, const Text& position, const Text& total);
// Seconds of an 'mm:ss' text; 0 unless it has exactly two parts.
int MinutesSecondsOf(const Text& time);

class FlvPlayer : public FlashEngine {
public:
    FlvPlayer() = default;

    void Create(WindowHandle parent, int left, int top, int width, int height,
                RightClickCallback callback = {}) override;
    WindowHandle ParentWindow() override { return control_.ParentWindow(); }
    int Show(int show) override { return control_.Show(show); }
    void Move(int left, int top, int width, int height) override { control_.Move(left, top, width, height); }
    void Play() override { control_.SetVariable("playkz", "play"); }
    void Stop() override { control_.SetVariable("playkz", "stop"); }
    void SetUrl(const Text& address) override { control_.SetVariable("flvurl", address); }
    void SetVolume(int volume) override;
    Text ExtractBetween(const Text& text, const Text& left, const Text& right);
    int ControlState();
    Text MovieUrl() override { return Between("qurl"); }
    Text TotalTimeText() override { return Between("qbfzsj"); }
    Text PositionTimeText() override { return Between("qbfsj"); }
    Text TimeText() override { return Between("qbfsjwb"); }
    void Seek(int seconds) override;
    int TotalSeconds() override;
    int PositionSeconds() override;
    Text StreamStatus() { return Between("flvbfzt"); }
    int State() override;
    int PlayedSeconds();
    Bytes CachedMedia() override;
    int LoadedPercent();

    FlashControl& Control() { return control_; }

private:
    // The text between "<string>" and "</string>" of a function's answer.
    Text Between(const char* function);

    FlashControl control_;
    // The movie is built in and needs no file, so this stays empty.
    Text moviePath_;
};

}  // namespace velmo::player
