// The movie: our stand-in for the small Flash movie the FLV engine drives.
// It keeps the movie's protocol exactly: the variables "flvurl", "playkz",
// "playvolume" and "playkj" that the engine writes, and the functions the
// engine calls through invoke requests ("qurl", "qbfzt", "qbfzsj", "qbfsj",
// "qbfsjwb", "flvbfzt", "zsj", "bfsj", "bfhc"), answered as
// "<string>...</string>". It plays through the media backend and turns the
// backend's events into the stream status codes the engine reads.
//
// The movie updated its time texts every frame and its loaded percentage
// every 20 ms; here they are computed when asked, from the same values.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/MediaBackend.h"
#include "player/engines/FlvMetadata.h"
#include "base/Text.h"

namespace velmo::player {

// Reads the onMetaData of an http FLV; replaceable in tests.
using MetadataFetcher = std::function<std::optional<FlvMetadata>(const std::string& url)>;

// mm:ss of a number of seconds: minutes not limited to 59, "NaN:NaN" for no number.
std::string MovieTimeText(double seconds);
// A number in its shortest decimal form ("12", "1.5", "NaN").
std::string MovieNumber(double v);

class MovieRuntime {
public:
    // The backend must outlive the movie; the movie takes its event handler.
    explicit MovieRuntime(MediaBackend& backend, MetadataFetcher fetch = FetchFlvMetadata);
    ~MovieRuntime();
    MovieRuntime(const MovieRuntime&) = delete;
    MovieRuntime& operator=(const MovieRuntime&) = delete;

    void SetVariable(const Text& name, const Text& value);
    // The value last written to a variable ("" when never written).
    Text GetVariable(const Text& name) const;
    // An invoke request ("<invoke name='qbfzt' returntype='xml'></invoke>")
    // answered as "<string>value</string>"; "" for an unknown function.
    Text CallFunction(const Text& request);
    // The value a function answers ("" for an unknown one).
    std::string Answer(const std::string& function);

    // The play-control state s and the last status code, for the control's members.
    int ControlState() const { return s_; }
    const std::string& LastStatus() const { return status_; }

private:
    void FlvUrl(const std::string& a);
    void PlayKz(const std::string& v);
    void PlayKj(double k);
    void OnEvent(MediaEvent e);
    void Status(const char* code);
    void MetadataArrived();
    double StreamTime();
    std::string PlayNow();
    int LoadedPercent();

    MediaBackend& backend_;
    MetadataFetcher fetch_;
    std::map<std::string, std::string> variables_;

    int s_ = 0;
    bool handlersInstalled_ = false;   // after the first "flvurl"
    std::string filename_;
    std::optional<double> t4_;         // floor(duration); NaN when the metadata had none
    std::optional<std::string> znow_;  // unset until metadata arrives
    double t3_ = 0;                    // the last stream time seen
    bool streamOpen_ = false;
    std::string status_;
    int loaded_ = 0;
    std::optional<std::vector<double>> keyframes_;  // read on the first keyframe seek
    bool replaying_ = false;  // the stream is a "?start=" replay of filename
};

}  // namespace velmo::player
