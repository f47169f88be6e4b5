// The recording engines.
#include "player/core/RecordingEngines.h"

namespace velmo::player {

namespace {

// Joins the four values with single spaces, so Rect(-1, -1, 0, 0) gives '-1 -1 0 0' and a log line
// reads 'flash Move -1 -1 0 0'.
std::string Rect(int left, int top, int width, int height) {
    return std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(width) + " " +
           std::to_string(height);
}

}  // namespace

// The log and answers are shared with the sibling engine and the caller, so one log holds both
// engines' calls in their order, and answers set after construction take effect at once.
RecordingFlashEngine::RecordingFlashEngine(std::shared_ptr<EngineLog> log, std::shared_ptr<EngineAnswers> answers)
    : log_(std::move(log)), answers_(std::move(answers)) {}

// Logged in the destructor, so the log shows PlayerObject's teardown order; the shared log
// outlives the engine.
RecordingFlashEngine::~RecordingFlashEngine() { Note("Destroy"); }

void RecordingFlashEngine::Note(const std::string& call) { log_->calls.push_back("flash " + call); }

void RecordingFlashEngine::Create(WindowHandle parent, int left, int top, int width, int height,
                                  RightClickCallback callback) {
    parent_ = parent;
    // ' callback' is added only when a right-click callback was passed, letting a reader tell the
    // two Embed forms apart.
    Note("Create " + Rect(left, top, width, height) + (callback ? " callback" : ""));
}
int RecordingFlashEngine::Show(int show) {
    Note("Show " + std::to_string(show));
    // Answers 1 only for a show of 1; PlayerObject ignores it.
    return show == 1 ? 1 : 0;
}
void RecordingFlashEngine::Move(int left, int top, int width, int height) {
    Note("Move " + Rect(left, top, width, height));
}
WindowHandle RecordingFlashEngine::ParentWindow() { return parent_; }
// Besides the log line, the last address and a count are kept, so a check can see whether an Open
// reached this engine and how often; the address is what MovieUrl echoes.
void RecordingFlashEngine::SetUrl(const Text& address) {
    Note("SetUrl " + address.str());
    log_->flashUrl = address;
    ++log_->flashSetUrls;
}
void RecordingFlashEngine::SetVolume(int volume) { Note("SetVolume " + std::to_string(volume)); }
void RecordingFlashEngine::Stop() { Note("Stop"); }
void RecordingFlashEngine::Play() { Note("Play"); }
void RecordingFlashEngine::Seek(int seconds) { Note("Seek " + std::to_string(seconds)); }
// Time texts are fixed; only the position text and seconds come from the answers.
Text RecordingFlashEngine::TotalTimeText() { return "00:00"; }
Text RecordingFlashEngine::PositionTimeText() { return answers_->positionText; }
int RecordingFlashEngine::TotalSeconds() { return answers_->totalSeconds; }
int RecordingFlashEngine::PositionSeconds() { return 0; }
Text RecordingFlashEngine::MovieUrl() { return answers_->echoUrl ? log_->flashUrl : Text(); }
Text RecordingFlashEngine::TimeText() { return "00:00/00:00"; }
// The caller sets flashState to drive PlayerObject::State's mapping.
int RecordingFlashEngine::State() { return answers_->flashState; }
Bytes RecordingFlashEngine::CachedMedia() { return Bytes(); }

RecordingMediaEngine::RecordingMediaEngine(std::shared_ptr<EngineLog> log, std::shared_ptr<EngineAnswers> answers)
    : log_(std::move(log)), answers_(std::move(answers)) {}

RecordingMediaEngine::~RecordingMediaEngine() { Note("Destroy"); }

void RecordingMediaEngine::Note(const std::string& call) { log_->calls.push_back("media " + call); }

int RecordingMediaEngine::Create(WindowHandle parent, int left, int top, int width, int height,
                                 RightClickCallback callback) {
    parent_ = parent;
    Note("Create " + Rect(left, top, width, height) + (callback ? " callback" : ""));
    // Answers 1, where the engine without a window answers 0; Embed reads neither.
    return 1;
}
int RecordingMediaEngine::Show(int show) {
    Note("Show " + std::to_string(show));
    return show == 1 ? 1 : 0;
}
void RecordingMediaEngine::Move(int left, int top, int width, int height) {
    Note("Move " + Rect(left, top, width, height));
}
WindowHandle RecordingMediaEngine::ParentWindow() { return parent_; }
void RecordingMediaEngine::SetUrl(const Text& address) {
    Note("SetUrl " + address.str());
    log_->mediaUrl = address;
    ++log_->mediaSetUrls;
}
void RecordingMediaEngine::SetVolume(int volume) { Note("SetVolume " + std::to_string(volume)); }
void RecordingMediaEngine::Stop() { Note("Stop"); }
int RecordingMediaEngine::PlayPause() {
    Note("PlayPause");
    return 0;
}
void RecordingMediaEngine::SetPosition(int seconds) { Note("SetPosition " + std::to_string(seconds)); }
Text RecordingMediaEngine::DurationText() { return "00:00"; }
Text RecordingMediaEngine::PositionText() { return answers_->positionText; }
double RecordingMediaEngine::Duration() { return answers_->mediaDuration; }
double RecordingMediaEngine::Position() { return 0; }
// With echoUrl cleared, FileName and DisplayTitle's file-name fallback see an empty address.
Text RecordingMediaEngine::CurrentUrl() { return answers_->echoUrl ? log_->mediaUrl : Text(); }
Text RecordingMediaEngine::TimeText() { return "00:00/00:00"; }
int RecordingMediaEngine::PlayState() { return answers_->mediaPlayState; }
Text RecordingMediaEngine::FileType() { return answers_->mediaFileType; }
Bytes RecordingMediaEngine::CachedMedia() { return Bytes(); }
int RecordingMediaEngine::ToggleMute() {
    Note("ToggleMute");
    // Flips the shared flag: from 0 the first call answers 1, the next 0; the caller can preset
    // it.
    answers_->mediaMuted = answers_->mediaMuted ? 0 : 1;
    return answers_->mediaMuted;
}
int RecordingMediaEngine::BufferingProgress() { return answers_->bufferingProgress; }
Text RecordingMediaEngine::Title() { return answers_->mediaTitle; }
Text RecordingMediaEngine::Author() { return answers_->mediaAuthor; }
int RecordingMediaEngine::SetChannel(int channel) {
    Note("SetChannel " + std::to_string(channel));
    // Echoes the channel; PlayerObject::SetChannel ignores it.
    return channel;
}
void RecordingMediaEngine::Next() { Note("Next"); }
void RecordingMediaEngine::Previous() { Note("Previous"); }
int RecordingMediaEngine::DownloadProgress() { return answers_->downloadProgress; }
void RecordingMediaEngine::SetPlayCount(int count) { Note("SetPlayCount " + std::to_string(count)); }
// Image size answers default to 0, so VideoWidth and VideoHeight read 0 with the Media Player
// engine active until set.
int RecordingMediaEngine::ImageWidth() { return answers_->imageWidth; }
int RecordingMediaEngine::ImageHeight() { return answers_->imageHeight; }

}  // namespace velmo::player
