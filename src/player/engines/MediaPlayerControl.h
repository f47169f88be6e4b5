// The Media Player engine: the Media Player control's object model (URL,
// playState, controls, settings, currentMedia, network, uiMode,
// enableContextMenu, stretchToFit) over the media backend, and the
// engine's operations on top of it, with its two rules of its own: stopping
// an SWF clears the address and keeps it for resuming, and the time texts
// have "00:00" stand-ins.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "platform/media/MediaBackend.h"
#include "player/Engines.h"
#include "player/engines/VideoWindow.h"
#include "base/Text.h"

namespace velmo::player {

// A time as the Media Player writes it: "mm:ss", or "h:mm:ss" from an hour on.
Text MediaTimeString(double seconds);
// Position and total as one text: "p/d", with the position padded to hours
// ("00:" + p) when only the total has them.
Text JoinTimeText(const Text& position, const Text& duration);

class MediaPlayerControl : public MediaEngine {
public:
    MediaPlayerControl() = default;
    ~MediaPlayerControl() override;

    // Creates the video window in parent (a QWidget*) and the backend, sets
    // the display defaults and takes over the window's tree with the
    // right-click filter. Without a parent the backend runs with no window
    // and no output (headless) and the result is 0; otherwise 1.
    int Create(WindowHandle parent, int left, int top, int width, int height,
               RightClickCallback callback = {}) override;
    int Show(int show) override;
    WindowHandle ParentWindow() override { return pane_.parent; }
    void Move(int left, int top, int width, int height) override;
    int Left() const { return pane_.left; }
    int Top() const { return pane_.top; }
    int Width() const { return pane_.width; }
    int Height() const { return pane_.height; }
    void SetUrl(const Text& address) override;
    int PlayState() override;
    int PlayPause() override;
    void Stop() override;
    void SetVolume(int volume) override;
    int ToggleMute() override;
    Text PositionText() override;
    Text DurationText() override;
    void SetContextMenu(int enabled);
    void SetStretchToFit(int enabled);
    void SetUiMode(int mode);
    double Duration() override;
    double Position() override;
    void SetPosition(int seconds) override;
    Text TimeText() override;
    int BufferingProgress() override;
    Text CurrentUrl() override { return url_; }
    Text Title() override;
    Text Author() override;
    int SetChannel(int channel) override;
    void Next() override;
    void Previous() override;
    Bytes CachedMedia() override;
    int DownloadProgress() override;
    Text FileType() override;
    Text SourceUrl();
    void SetPlayCount(int count) override;
    int ImageWidth() override;
    int ImageHeight() override;

    // The control's members as the wrapper reads them back.
    Text uiMode() const { return uiMode_; }
    Text enableContextMenu() const { return contextMenu_; }
    Text stretchToFit() const { return stretchToFit_; }
    int balance() const { return balance_; }
    int volume() const { return volume_; }
    int playCount() const { return playCount_; }
    bool mute();
    Text currentPositionString();
    Text durationString();
    void play();
    void pause();
    void stop();

    MediaBackend* Backend() const { return pane_.backend.get(); }
    QWidget* Window() const { return pane_.window; }

private:
    VideoPane pane_;
    Text savedAddress_;
    Text url_;
    Text uiMode_ = "full";
    Text contextMenu_ = "true";
    Text stretchToFit_ = "false";
    int balance_ = 0;
    int volume_ = 100;
    int playCount_ = 1;
};

}  // namespace velmo::player
