// The control the FLV engine hosts its movie in: a video window in the
// parent, the media backend and our movie runtime, with the members the
// player calls on a Flash control. The members that concern the movie
// (variables, function calls, the play and load state) are answered by it;
// the others are kept and read back.
#pragma once

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

#include "platform/media/MediaBackend.h"
#include "player/Engines.h"
#include "player/engines/MovieRuntime.h"
#include "player/engines/VideoWindow.h"
#include "base/Text.h"

namespace velmo::player {

class FlashControl {
public:
    FlashControl();
    ~FlashControl();
    FlashControl(const FlashControl&) = delete;
    FlashControl& operator=(const FlashControl&) = delete;

    // Creates the video window in parent (a QWidget*) at the rectangle and
    // starts the movie, then takes over the parent's whole widget tree with
    // the right-click filter. Without a parent the movie runs with no
    // window and no output (headless) and the result is 0; otherwise 1.
    int Create(WindowHandle parent, int left, int top, int width, int height,
               const RightClickCallback& callback = {});
    WindowHandle ParentWindow() const { return pane_.parent; }
    int Show(int show);
    void Move(int left, int top, int width, int height);
    int Left() const { return pane_.left; }
    int Top() const { return pane_.top; }
    int Width() const { return pane_.width; }
    int Height() const { return pane_.height; }
    void SetVariable(const Text& name, const Text& value);
    // The movie itself (null before Create); what CopyControlTo and
    // ControlObject hand out.
    MovieRuntime* ControlObject() const { return movie_.get(); }
    void CopyControlTo(MovieRuntime*& target) const { target = movie_.get(); }
    void ReleaseControl();
    // The backend under the movie (null before Create); for tests.
    MediaBackend* Backend() const { return pane_.backend.get(); }
    QWidget* Window() const { return pane_.window; }

    // The members of the control.
    int ReadyState() const { return movie_ ? 4 : 0; }
    int TotalFrames() const { return movie_ ? 1 : 0; }
    int Playing() const { return movie_ && movie_->ControlState() == 1 ? 1 : 0; }
    void SetPlaying(int v) { SetNumber("Playing", v); }
    int Quality() const { return Number("Quality", 1); }
    void SetQuality(int v) { SetNumber("Quality", v); }
    int ScaleMode() const { return Number("ScaleMode", 0); }
    void SetScaleMode(int v) { SetNumber("ScaleMode", v); }
    int AlignMode() const { return Number("AlignMode", 0); }
    void SetAlignMode(int v) { SetNumber("AlignMode", v); }
    int BackgroundColor() const { return Number("BackgroundColor", 0); }
    void SetBackgroundColor(int v) { SetNumber("BackgroundColor", v); }
    int Loop() const { return Number("Loop", 1); }
    void SetLoop(int v) { SetNumber("Loop", v != 0); }
    Text Movie() const { return Str("Movie"); }
    void SetMovie(const Text& v) { SetStr("Movie", v); }
    int FrameNum() const { return Number("FrameNum", 0); }
    void SetFrameNum(int v) { SetNumber("FrameNum", v); }
    int CurrentFrame() const { return 0; }  // the movie has one frame
    int IsPlaying() const { return Playing(); }
    int PercentLoaded() const { return movie_ ? 100 : 0; }
    int FrameLoaded(int frame) const { return movie_ && frame == 0 ? 1 : 0; }
    int FlashVersion() const { return 8 << 16; }  // the movie's version, 8.0
    Text WMode() const { return Str("WMode", "Window"); }
    void SetWMode(const Text& v) { SetStr("WMode", v); }
    Text SAlign() const { return Str("SAlign"); }
    void SetSAlign(const Text& v) { SetStr("SAlign", v); }
    int Menu() const { return Number("Menu", 1); }
    void SetMenu(int v) { SetNumber("Menu", v != 0); }
    Text Base() const { return Str("Base"); }
    void SetBase(const Text& v) { SetStr("Base", v); }
    Text Scale() const { return Str("Scale", "ShowAll"); }
    void SetScale(const Text& v) { SetStr("Scale", v); }
    int DeviceFont() const { return Number("DeviceFont", 0); }
    void SetDeviceFont(int v) { SetNumber("DeviceFont", v != 0); }
    int EmbedMovie() const { return Number("EmbedMovie", 0); }
    void SetEmbedMovie(int v) { SetNumber("EmbedMovie", v != 0); }
    Text BGColor() const { return Str("BGColor"); }
    void SetBGColor(const Text& v) { SetStr("BGColor", v); }
    Text Quality2() const { return Str("Quality2", "High"); }
    void SetQuality2(const Text& v) { SetStr("Quality2", v); }
    int TCurrentFrame(const Text&) const { return 0; }
    Text TCurrentLabel(const Text&) const { return Text(); }
    Text GetVariable(const Text& name) const { return movie_ ? movie_->GetVariable(name) : Text(); }
    Text TGetProperty(const Text&, int) const { return Text(); }
    double TGetPropertyNum(const Text&, int) const { return 0; }
    double TGetPropertyAsNumber(const Text&, int) const { return 0; }
    Text SWRemote() const { return Str("SWRemote"); }
    void SetSWRemote(const Text& v) { SetStr("SWRemote", v); }
    Text FlashVars() const { return Str("FlashVars"); }
    void SetFlashVars(const Text& v) { SetStr("FlashVars", v); }
    Text AllowScriptAccess() const { return Str("AllowScriptAccess", "sameDomain"); }
    void SetAllowScriptAccess(const Text& v) { SetStr("AllowScriptAccess", v); }
    Text MovieData() const { return Str("MovieData"); }
    void SetMovieData(const Text& v) { SetStr("MovieData", v); }
    int InlineData() const { return Number("InlineData", 0); }
    void SetInlineData(int v) { SetNumber("InlineData", v); }
    int SeamlessTabbing() const { return Number("SeamlessTabbing", 1); }
    void SetSeamlessTabbing(int v) { SetNumber("SeamlessTabbing", v != 0); }
    int Profile() const { return Number("Profile", 0); }
    void SetProfile(int v) { SetNumber("Profile", v != 0); }
    Text ProfileAddress() const { return Str("ProfileAddress"); }
    void SetProfileAddress(const Text& v) { SetStr("ProfileAddress", v); }
    int ProfilePort() const { return Number("ProfilePort", 0); }
    void SetProfilePort(int v) { SetNumber("ProfilePort", v); }
    Text CallFunction(const Text& request) { return movie_ ? movie_->CallFunction(request) : Text(); }
    Text AllowNetworking() const { return Str("AllowNetworking", "all"); }
    void SetAllowNetworking(const Text& v) { SetStr("AllowNetworking", v); }
    Text AllowFullScreen() const { return Str("AllowFullScreen", "false"); }
    void SetAllowFullScreen(const Text& v) { SetStr("AllowFullScreen", v); }

private:
    int Number(const char* name, int initial) const;
    void SetNumber(const char* name, int v) { numbers_[name] = v; }
    Text Str(const char* name, const char* initial = "") const;
    void SetStr(const char* name, const Text& v) { texts_[name] = v; }

    VideoPane pane_;
    std::unique_ptr<MovieRuntime> movie_;
    std::map<std::string, int> numbers_;
    std::map<std::string, Text> texts_;
};

}  // namespace velmo::player
