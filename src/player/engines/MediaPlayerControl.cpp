// The Media Player engine over the media backend.
#include "player/engines/MediaPlayerControl.h"

#include <cmath>
#include <cstdio>

#include "player/engines/CachedFile.h"
#include "player/engines/RightClickFilter.h"
#include "player/engines/VideoWindow.h"
#include "text/TextOps.h"

namespace velmo::player {

Text MediaTimeString(double seconds) {
    // Infinite, NaN and negative times all show as "00:00"; the fraction is dropped, so 3725.9
    // gives t = 3725 and "1:02:05", and 125 gives "02:05".
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    long long t = static_cast<long long>(std::floor(seconds));
    char buf[48];
    if (t >= 3600)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", t / 3600, t / 60 % 60, t % 60);
    else
        std::snprintf(buf, sizeof buf, "%02lld:%02lld", t / 60, t % 60);
    return Text(buf);
}

MediaPlayerControl::~MediaPlayerControl() = default;

int MediaPlayerControl::Create(WindowHandle parent, int left, int top, int width, int height,
                               RightClickCallback callback) {
    // When Make fails nothing below runs; the result is 1 with a parent and 0 without, as it is on
    // success.
    if (!pane_.Make(parent, left, top, width, height)) return parent ? 1 : 0;  // created once
    // The defaults are set before the parent check, so the headless backend gets the same volume
    // and stretch as a windowed one.
    SetUiMode(0);
    SetContextMenu(0);
    SetStretchToFit(1);
    SetVolume(100);
    if (!parent) return 0;
    // Only a real window gets the right-click filter over its tree.
    SubclassTree(pane_.window, callback);
    return 1;
}

int MediaPlayerControl::Show(int show) { return pane_.Show(show); }

void MediaPlayerControl::Move(int left, int top, int width, int height) { pane_.Move(left, top, width, height); }

void MediaPlayerControl::SetUrl(const Text& address) {
    // The address is kept even without a backend, so CurrentUrl and FileType see it; an empty
    // address stops playback instead of loading.
    url_ = address;
    if (!pane_.backend) return;
    if (address.empty()) pane_.backend->Stop();
    else pane_.backend->Load(address.str());
}

// The Media Player's playState from where the backend stands; a failed
// address leaves it ready for the next one.
int MediaPlayerControl::PlayState() {
    // Without a backend or an address nothing is loaded, so the state is undefined whatever phase
    // the backend is in.
    if (!pane_.backend || url_.empty()) return kPlayUndefined;
    switch (pane_.backend->Phase()) {
    case MediaPhase::Idle: return kPlayStopped;
    case MediaPhase::Pending:
    case MediaPhase::Opening: return kPlayTransitioning;
    case MediaPhase::Ended: return kPlayMediaEnded;
    case MediaPhase::Failed: return kPlayReady;
    case MediaPhase::Playing:
        // Seeking is checked before buffering, so a seek that is refilling the buffer reports
        // transitioning.
        if (pane_.backend->Seeking()) return kPlayTransitioning;
        if (pane_.backend->Buffering()) return kPlayBuffering;
        return pane_.backend->Paused() ? kPlayPaused : kPlayPlaying;
    }
    return kPlayUndefined;
}

void MediaPlayerControl::play() {
    if (!pane_.backend || url_.empty()) return;
    MediaPhase ph = pane_.backend->Phase();
    // From Idle, Ended or Failed the address is loaded again from its start; while pending,
    // opening or playing only the pause is lifted.
    if (ph == MediaPhase::Idle || ph == MediaPhase::Ended || ph == MediaPhase::Failed)
        pane_.backend->Load(url_.str());
    else
        pane_.backend->SetPause(false);
}

void MediaPlayerControl::pause() {
    if (pane_.backend) pane_.backend->SetPause(true);
}

void MediaPlayerControl::stop() {
    if (pane_.backend) pane_.backend->Stop();
}

// Returns 1 when it restored an address or paused, 0 when it asked for play; an empty address
// takes back the one an SWF stop saved.
int MediaPlayerControl::PlayPause() {
    if (CurrentUrl().empty()) {
        SetUrl(savedAddress_);
        return 1;
    }
    if (PlayState() == kPlayPlaying) {
        pause();
        return 1;
    }
    play();
    return 0;
}

void MediaPlayerControl::Stop() {
    stop();
    // FileType reads url_, so it must be asked before SetUrl clears the address; for other types
    // the address stays and play() can reload it.
    if (FileType() == Text("swf")) {
        savedAddress_ = CurrentUrl();
        SetUrl(Text());
    }
}

void MediaPlayerControl::SetVolume(int volume) {
    // Kept apart from the backend so volume() reads back the last value even before Create.
    volume_ = volume;
    if (pane_.backend) pane_.backend->SetVolume(volume);
}

bool MediaPlayerControl::mute() { return pane_.backend && pane_.backend->Mute(); }

int MediaPlayerControl::ToggleMute() {
    // m is 0 or 1, so the near-zero test gives 1 exactly when the sound was not muted: the result
    // is the new mute state.
    double m = mute() ? 1 : 0;
    int now = std::fabs(m) <= 0.0000001 ? 1 : 0;
    if (pane_.backend) pane_.backend->SetMute(now != 0);
    return now;
}

Text MediaPlayerControl::currentPositionString() {
    if (!pane_.backend) return Text();
    auto t = pane_.backend->TimePos();
    // No time from the backend yet gives empty text, which PositionText turns into "00:00".
    return t ? MediaTimeString(*t) : Text();
}

Text MediaPlayerControl::durationString() {
    if (!pane_.backend) return Text();
    auto d = pane_.backend->Duration();
    return d ? MediaTimeString(*d) : Text();
}

Text MediaPlayerControl::PositionText() {
    Text p = currentPositionString();
    return p.empty() ? Text("00:00") : p;
}

Text MediaPlayerControl::DurationText() {
    Text d = durationString();
    return d.empty() ? Text("00:00") : d;
}

// Only stored for enableContextMenu(); the backend is not told.
void MediaPlayerControl::SetContextMenu(int enabled) { contextMenu_ = enabled == 1 ? "true" : "false"; }

void MediaPlayerControl::SetStretchToFit(int enabled) {
    stretchToFit_ = enabled == 1 ? "true" : "false";
    if (pane_.backend) pane_.backend->SetStretch(enabled == 1);
}

void MediaPlayerControl::SetUiMode(int mode) {
    static const char* const modes[] = {"none", "invisible", "mini", "full"};
    // An out-of-range mode leaves the last one; Create passes 0, giving "none".
    if (mode < 0 || mode > 3) return;
    uiMode_ = modes[mode];
}

double MediaPlayerControl::Duration() {
    if (!pane_.backend) return 0;
    return pane_.backend->Duration().value_or(0);
}

double MediaPlayerControl::Position() {
    if (!pane_.backend) return 0;
    auto t = pane_.backend->TimePos();
    return t ? ToNumber(Text(std::to_string(*t))) : 0;
}

void MediaPlayerControl::SetPosition(int seconds) {
    if (pane_.backend) pane_.backend->Seek(seconds);
}

Text MediaPlayerControl::TimeText() { return JoinTimeText(PositionText(), DurationText()); }

Text JoinTimeText(const Text& p, const Text& d) {
    // A total "03:20" gives "01:05/03:20"; a total "1:02:05" with position "12:30" gives
    // "00:12:30/1:02:05"; any other shape is joined as it is.
    if (SplitText(d, ":").size() == 2) return p + "/" + d;
    if (SplitText(p, ":").size() == 2) return Text("00:") + p + "/" + d;
    return p + "/" + d;
}

int MediaPlayerControl::BufferingProgress() { return pane_.backend ? pane_.backend->BufferingPercent() : 0; }
int MediaPlayerControl::DownloadProgress() { return pane_.backend ? pane_.backend->LoadedPercent() : 0; }

Text MediaPlayerControl::Title() {
    return pane_.backend ? Text(pane_.backend->StringProperty("metadata/by-key/title")) : Text();
}

Text MediaPlayerControl::Author() {
    if (!pane_.backend) return Text();
    std::string a = pane_.backend->StringProperty("metadata/by-key/artist");
    if (a.empty()) a = pane_.backend->StringProperty("metadata/by-key/author");
    return Text(a);
}

int MediaPlayerControl::SetChannel(int channel) {
    // Channel 0 centres, 1 keeps only the left side (-100), 2 only the right (100); an
    // out-of-range channel changes nothing and returns 0, the same as channel 0.
    static const int balances[] = {0, -100, 100};
    if (channel < 0 || channel > 2) return 0;
    balance_ = balances[channel];
    if (pane_.backend) {
        // The balance through a pan filter: the far side silent, the near
        // side whole; centred, no filter at all.
        if (balance_ == 0) {
            pane_.backend->SetAudioFilter("");
        } else {
            const char* gains = balance_ < 0 ? "FL=FL|FR=0*FR" : "FL=0*FL|FR=FR";
            pane_.backend->SetAudioFilter(std::string("@balance:lavfi=[aformat=channel_layouts=stereo,pan=stereo|") +
                                     gains + "]");
        }
    }
    return channel;
}

void MediaPlayerControl::Next() {
    if (pane_.backend) pane_.backend->PlaylistNext();
}

void MediaPlayerControl::Previous() {
    if (pane_.backend) pane_.backend->PlaylistPrevious();
}

Bytes MediaPlayerControl::CachedMedia() {
    // Only a download above 99 percent is looked up, and by the lowercased address from SourceUrl.
    if (DownloadProgress() > 99) return FindCachedFile(SourceUrl());
    return Bytes();
}

// The file type the Media Player gives an item: the extension of its
// address (query and fragment left out), else the container's name.
Text MediaPlayerControl::FileType() {
    if (url_.empty()) return Text();
    const std::string a = url_.str().substr(0, url_.str().find_first_of("?#"));
    size_t host = a.find("://");
    host = host == std::string::npos ? 0 : host + 3;
    // The file name is the last part of the path; a bare host has none.
    std::string name = a.find('/', host) == std::string::npos ? std::string() : a.substr(a.rfind('/') + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) return ToLower(Text(name.substr(dot + 1)));
    if (!pane_.backend) return Text();
    std::string format = pane_.backend->StringProperty("file-format");
    // Without an extension the container name is used up to its first comma, so a format list
    // "a,b" gives "a".
    return ToLower(Text(format.substr(0, format.find(','))));
}

Text MediaPlayerControl::SourceUrl() { return ToLower(url_); }

void MediaPlayerControl::SetPlayCount(int count) {
    // Stored for playCount() even when there is no backend yet.
    playCount_ = count;
    if (pane_.backend) pane_.backend->SetPlayCount(count);
}

int MediaPlayerControl::ImageWidth() {
    if (!pane_.backend) return 0;
    // Zero until the backend has a width, and likewise for the height below.
    return static_cast<int>(pane_.backend->IntProperty("width").value_or(0));
}

int MediaPlayerControl::ImageHeight() {
    if (!pane_.backend) return 0;
    return ToInt(static_cast<int64_t>(pane_.backend->IntProperty("height").value_or(0)));
}

}  // namespace velmo::player
