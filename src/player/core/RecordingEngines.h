// Engines that play nothing and write down every call they get, in one
// shared log, with answers a caller can set. The command-line tool resolves
// addresses against them; the tests and benchmarks watch the player's calls
// through them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "player/Engines.h"

namespace velmo::player {

// One line per call: "flash SetUrl http://x/a.flv", "media Show 0", ...
// (texts as their GBK bytes).
struct EngineLog {
    std::vector<std::string> calls;
    // The last address each engine was given.
    Text flashUrl, mediaUrl;
    int flashSetUrls = 0, mediaSetUrls = 0;

    void Clear() { *this = EngineLog(); }
};

// What the recording engines answer.
struct EngineAnswers {
    int flashState = 0;
    int mediaPlayState = 0;
    Text mediaFileType;
    Text positionText;  // both engines' position text
    int totalSeconds = 0;
    double mediaDuration = 0;
    int mediaMuted = 0;  // flipped by ToggleMute
    Text mediaTitle, mediaAuthor;
    int bufferingProgress = 0, downloadProgress = 0;
    int imageWidth = 0, imageHeight = 0;
    // When set, MovieUrl / CurrentUrl answer the last address set.
    bool echoUrl = true;
};

class RecordingFlashEngine : public FlashEngine {
public:
    RecordingFlashEngine(std::shared_ptr<EngineLog> log, std::shared_ptr<EngineAnswers> answers);
    ~RecordingFlashEngine() override;  // logged as "flash Destroy"
    void Create(WindowHandle parent, int left, int top, int width, int height, RightClickCallback callback) override;
    int Show(int show) override;
    void Move(int left, int top, int width, int height) override;
    WindowHandle ParentWindow() override;
    void SetUrl(const Text& address) override;
    void SetVolume(int volume) override;
    void Stop() override;
    void Play() override;
    void Seek(int seconds) override;
    Text TotalTimeText() override;
    Text PositionTimeText() override;
    int TotalSeconds() override;
    int PositionSeconds() override;
    Text MovieUrl() override;
    Text TimeText() override;
    int State() override;
    Bytes CachedMedia() override;

private:
    void Note(const std::string& call);
    std::shared_ptr<EngineLog> log_;
    std::shared_ptr<EngineAnswers> answers_;
    WindowHandle parent_ = nullptr;
};

class RecordingMediaEngine : public MediaEngine {
public:
    RecordingMediaEngine(std::shared_ptr<EngineLog> log, std::shared_ptr<EngineAnswers> answers);
    ~RecordingMediaEngine() override;  // logged as "media Destroy"
    int Create(WindowHandle parent, int left, int top, int width, int height, RightClickCallback callback) override;
    int Show(int show) override;
    void Move(int left, int top, int width, int height) override;
    WindowHandle ParentWindow() override;
    void SetUrl(const Text& address) override;
    void SetVolume(int volume) override;
    void Stop() override;
    int PlayPause() override;
    void SetPosition(int seconds) override;
    Text DurationText() override;
    Text PositionText() override;
    double Duration() override;
    double Position() override;
    Text CurrentUrl() override;
    Text TimeText() override;
    int PlayState() override;
    Text FileType() override;
    Bytes CachedMedia() override;
    int ToggleMute() override;
    int BufferingProgress() override;
    Text Title() override;
    Text Author() override;
    int SetChannel(int channel) override;
    void Next() override;
    void Previous() override;
    int DownloadProgress() override;
    void SetPlayCount(int count) override;
    int ImageWidth() override;
    int ImageHeight() override;

private:
    void Note(const std::string& call);
    std::shared_ptr<EngineLog> log_;
    std::shared_ptr<EngineAnswers> answers_;
    WindowHandle parent_ = nullptr;
};

// A pair of recording engines sharing one log and one set of answers.
struct RecordingEngines {
    std::shared_ptr<EngineLog> log = std::make_shared<EngineLog>();
    std::shared_ptr<EngineAnswers> answers = std::make_shared<EngineAnswers>();
    std::unique_ptr<FlashEngine> flash = std::make_unique<RecordingFlashEngine>(log, answers);
    std::unique_ptr<MediaEngine> media = std::make_unique<RecordingMediaEngine>(log, answers);
};

}  // namespace velmo::player
