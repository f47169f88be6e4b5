// The player object's operations over its two engines.
#include "player/core/PlayerObject.h"

#include "net/UrlCookies.h"
#include "base/CodePage.h"
#include "player/core/AddressForms.h"
#include "player/core/UrlDecode.h"
#include "text/TextOps.h"

namespace velmo::player {

namespace {

// Stand-ins for an engine that could not be made: every call is taken,
// nothing plays, every answer is empty or 0.
class NoFlashEngine : public FlashEngine {
public:
    void Create(WindowHandle, int, int, int, int, RightClickCallback) override {}
    int Show(int) override { return 0; }
    void Move(int, int, int, int) override {}
    WindowHandle ParentWindow() override { return nullptr; }
    void SetUrl(const Text&) override {}
    void SetVolume(int) override {}
    void Stop() override {}
    void Play() override {}
    void Seek(int) override {}
    Text TotalTimeText() override { return Text(); }
    Text PositionTimeText() override { return Text(); }
    int TotalSeconds() override { return 0; }
    int PositionSeconds() override { return 0; }
    Text MovieUrl() override { return Text(); }
    Text TimeText() override { return Text(); }
    int State() override { return 0; }
    Bytes CachedMedia() override { return Bytes(); }
};

// Create answers 0 here, where the recording engine answers 1; Embed reads neither.
class NoMediaEngine : public MediaEngine {
public:
    int Create(WindowHandle, int, int, int, int, RightClickCallback) override { return 0; }
    int Show(int) override { return 0; }
    void Move(int, int, int, int) override {}
    WindowHandle ParentWindow() override { return nullptr; }
    void SetUrl(const Text&) override {}
    void SetVolume(int) override {}
    void Stop() override {}
    int PlayPause() override { return 0; }
    void SetPosition(int) override {}
    Text DurationText() override { return Text(); }
    Text PositionText() override { return Text(); }
    double Duration() override { return 0; }
    double Position() override { return 0; }
    Text CurrentUrl() override { return Text(); }
    Text TimeText() override { return Text(); }
    int PlayState() override { return 0; }
    Text FileType() override { return Text(); }
    Bytes CachedMedia() override { return Bytes(); }
    int ToggleMute() override { return 0; }
    int BufferingProgress() override { return 0; }
    Text Title() override { return Text(); }
    Text Author() override { return Text(); }
    int SetChannel(int) override { return 0; }
    void Next() override {}
    void Previous() override {}
    int DownloadProgress() override { return 0; }
    void SetPlayCount(int) override {}
    int ImageWidth() override { return 0; }
    int ImageHeight() override { return 0; }
};

}  // namespace

// From here on flash_ and media_ are never null, which lets every forwarding method below call
// them without checks.
PlayerObject::PlayerObject(std::unique_ptr<FlashEngine> flash, std::unique_ptr<MediaEngine> media)
    : flash_(flash ? std::move(flash) : std::make_unique<NoFlashEngine>()),
      media_(media ? std::move(media) : std::make_unique<NoMediaEngine>()) {}

// Resetting explicitly destroys the movie engine first; left to member destruction, media_,
// declared later, would go first.
PlayerObject::~PlayerObject() {
    flash_.reset();
    media_.reset();
}

// shownEngine_ is 0 after Embed, 1 with the Media Player engine shown, 2 with the movie engine. A
// swap happens only when it differs from what engine_ selects: a second flash Open in a row makes
// no engine calls.
void PlayerObject::ShowActiveEngine() {
    if (engine_ == 0) {
        if (shownEngine_ == 0 || shownEngine_ == 1) {
            // Stopping before hiding keeps the hidden engine from playing on unseen; (-1,-1) with
            // zero size takes it off the rectangle.
            media_->Stop();
            media_->Move(-1, -1, 0, 0);
            flash_->Move(left_, top_, width_, height_);
            media_->Show(0);
            flash_->Show(1);
        }
        shownEngine_ = 2;
    } else {
        if (shownEngine_ == 0 || shownEngine_ == 2) {
            flash_->Stop();
            flash_->Move(-1, -1, 0, 0);
            media_->Move(left_, top_, width_, height_);
            flash_->Show(0);
            media_->Show(1);
        }
        shownEngine_ = 1;
    }
}

void PlayerObject::Open(Text& address, bool flashEngine) {
    if (!flashEngine) {
        engine_ = 1;
        media_->SetUrl(address);
        ShowActiveEngine();
        return;
    }
    if (UrlScheme(address) == "rtmp" && FindText(address, "|") == -1) {
        // The movie takes an RTMP source as connection address "|" stream.
        const Text name = UrlFileName(address, false);
        address = TextLeft(address, TextLength(address) - TextLength(name)) + "|" + name;
    }
    // engine_ must be set before ShowActiveEngine, which decides the swap from it.
    engine_ = 0;
    flash_->SetUrl(address);
    ShowActiveEngine();
}

void PlayerObject::Embed(WindowHandle parent, int left, int top, int width, int height, RightClickCallback callback) {
    // What the engines answer is not examined: a player without engine
    // windows still takes every call and plays nothing.
    media_->Create(parent, left, top, width, height, callback);
    flash_->Create(parent, left, top, width, height, callback);
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    // volume_ is only stored here, not sent to the engines; ToggleMute restores the movie engine
    // to it.
    volume_ = 100;
    muted_ = 0;
    visible_ = 1;
    // 0 matches neither engine, so the first Open always performs a full swap.
    shownEngine_ = 0;
}

WindowHandle PlayerObject::ParentWindow() { return MediaActive() ? media_->ParentWindow() : flash_->ParentWindow(); }

// Without an argument only the stored flag is read; with one, both engines get the same Show,
// including the inactive one.
int PlayerObject::Visible(std::optional<bool> show) {
    if (show) {
        media_->Show(*show ? 1 : 0);
        flash_->Show(*show ? 1 : 0);
        visible_ = *show ? 1 : 0;
    }
    return visible_;
}

void PlayerObject::Move(int left, int top, int width, int height) {
    if (MediaActive()) {
        // The inactive engine is shrunk to zero size at (0,0); storing the rectangle lets the next
        // swap place the newly shown engine at it.
        flash_->Move(0, 0, 0, 0);
        media_->Move(left, top, width, height);
    } else {
        media_->Move(0, 0, 0, 0);
        flash_->Move(left, top, width, height);
    }
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
}

// Undefined, stopped and ended all read as kStopped, scanning, waiting, transitioning and
// reconnecting as kBusy; unknown codes from either engine read as kStopped.
int PlayerObject::State() {
    if (MediaActive()) {
        switch (media_->PlayState()) {
            case kPlayUndefined: case kPlayStopped: case kPlayMediaEnded: return kStopped;
            case kPlayPaused: return kPaused;
            case kPlayPlaying: return kPlaying;
            case kPlayBuffering: return kBuffering;
            case kPlayScanForward: case kPlayScanReverse: case kPlayWaiting: case kPlayTransitioning:
            case kPlayReconnecting: return kBusy;
            case kPlayReady: return media_->FileType() == Text("swf") ? kStopped : kReady;
            default: return kStopped;
        }
    }
    switch (flash_->State()) {
        case kMovieStopped: return kStopped;
        case kMoviePlaying: return kPlaying;
        case kMoviePaused: return kPaused;
        case kMovieLoading: return kBuffering;
        case kMovieNotFound: return kReady;
        case kMovieBufferEmpty: return kBusy;
        default: return kStopped;
    }
}

// Both engines get the volume whichever is active, so a swap needs no volume call; volume_ is what
// an unmute restores.
void PlayerObject::SetVolume(int volume) {
    media_->SetVolume(volume);
    flash_->SetVolume(volume);
    volume_ = volume;
}

// With volume_ 60 the first call sends 0 to the movie engine and sets muted_ to 1, the second
// sends 60 back; the movie engine's mute lives only in muted_.
int PlayerObject::ToggleMute() {
    if (muted_ == 0) {
        flash_->SetVolume(0);
        muted_ = 1;
    } else {
        flash_->SetVolume(volume_);
        muted_ = 0;
    }
    return media_->ToggleMute();
}

// Transport calls reach only the engine engine_ selects; the other gets no call.
void PlayerObject::Seek(int seconds) {
    if (MediaActive()) media_->SetPosition(seconds);
    else flash_->Seek(seconds);
}

// The movie engine receives Play, not a toggle; the Media Player engine's answer is dropped.
void PlayerObject::PlayPause() {
    if (MediaActive()) media_->PlayPause();
    else flash_->Play();
}

void PlayerObject::Stop() {
    if (MediaActive()) media_->Stop();
    else flash_->Stop();
}

Text PlayerObject::DurationText() { return MediaActive() ? media_->DurationText() : flash_->TotalTimeText(); }

Text PlayerObject::PositionText() { return MediaActive() ? media_->PositionText() : flash_->PositionTimeText(); }

double PlayerObject::Duration() {
    const double d = MediaActive() ? media_->Duration() : static_cast<double>(flash_->TotalSeconds());
    return FindText(PositionText(), "6000") > 0 ? 0.0 : d;
}

double PlayerObject::Position() {
    return MediaActive() ? media_->Position() : static_cast<double>(flash_->PositionSeconds());
}

Text PlayerObject::CurrentUrl() { return MediaActive() ? media_->CurrentUrl() : flash_->MovieUrl(); }

Text PlayerObject::FileName() { return UrlFileName(CurrentUrl(), false); }

Text PlayerObject::BufferText() { return MediaActive() ? ToText(media_->BufferingProgress()) + "%" : Text("100%"); }

Text PlayerObject::TimeText() { return MediaActive() ? media_->TimeText() : flash_->TimeText(); }

Text PlayerObject::Title() { return MediaActive() ? media_->Title() : Text(); }

Text PlayerObject::Author() { return MediaActive() ? media_->Author() : Text(); }

Text PlayerObject::SetChannel(int channel) {
    static const char* const kNames[] = {"立体音", "左声道", "右声道"};
    // The range check guards the index into kNames; the call goes to the Media Player engine even
    // while the movie engine is active, and the GBK name is returned, not the engine's answer.
    if (channel < 0 || channel > 2) return Text();
    media_->SetChannel(channel);
    return Gbk(kNames[channel]);
}

// A non-empty stored title, as left by the last Play, wins. Title 'Song' with author 'Band' gives
// 'Band - Song', with no author 'Song'; the decode applies to the stored title too.
Text PlayerObject::DisplayTitle() {
    Text t;
    if (!storedTitle_.empty()) {
        t = storedTitle_;
    } else if (MediaActive()) {
        const Text a = media_->Title();
        if (!a.empty()) {
            const Text b = media_->Author();
            t = b.empty() ? a : b + " - " + a;
        } else {
            t = FileName();
        }
    } else {
        t = FileName();
    }
    return URLDecode(t);
}

void PlayerObject::Next() {
    if (MediaActive()) media_->Next();
}

void PlayerObject::Previous() {
    if (MediaActive()) media_->Previous();
}

Bytes PlayerObject::CachedMedia() { return MediaActive() ? media_->CachedMedia() : flash_->CachedMedia(); }

int PlayerObject::DownloadProgress() {
    // Progress counts only in buffering, paused or playing states: a stopped Media Player engine
    // reports 0 whatever its download stands at.
    if (!MediaActive()) return 0;
    const int s = State();
    return s == kBuffering || s == kPaused || s == kPlaying ? media_->DownloadProgress() : 0;
}

void PlayerObject::SetPlayCount(int count) {
    if (MediaActive()) media_->SetPlayCount(count);
}

// With the movie engine active the size is a fixed 640 by 480, not the movie's own.
int PlayerObject::VideoWidth() { return MediaActive() ? media_->ImageWidth() : 640; }

int PlayerObject::VideoHeight() { return MediaActive() ? media_->ImageHeight() : 480; }

// The movie engine has no file type of its own, so its current address is cut instead: a movie
// address ending in '.flv' gives 'flv'.
Text PlayerObject::FileType() { return MediaActive() ? media_->FileType() : UrlExtension(CurrentUrl()); }

}  // namespace velmo::player
