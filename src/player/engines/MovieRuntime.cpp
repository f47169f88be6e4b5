// The movie's behaviour: variables, status codes and function answers.
#include "player/engines/MovieRuntime.h"

#include <charconv>
#include <cmath>

#include "text/TextOps.h"

namespace velmo::player {

std::string MovieTimeText(double t) {
    if (!std::isfinite(t)) return "NaN:NaN";
    auto two = [](double v) {
        long long n = static_cast<long long>(std::floor(v));
        return (n < 10 ? "0" : "") + std::to_string(n);
    };
    return two(std::floor(t / 60)) + ":" + two(std::fmod(t, 60));
}

std::string MovieNumber(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

MovieRuntime::MovieRuntime(MediaBackend& backend, MetadataFetcher fetch)
    : backend_(backend), fetch_(std::move(fetch)) {
    backend_.onEvent = [this](MediaEvent e) { OnEvent(e); };
}

MovieRuntime::~MovieRuntime() { backend_.onEvent = nullptr; }

void MovieRuntime::SetVariable(const Text& name, const Text& value) {
    variables_[name.str()] = value.str();
    if (name.str() == "flvurl") FlvUrl(value.str());
    else if (name.str() == "playkz") PlayKz(value.str());
    else if (name.str() == "playvolume") backend_.SetVolume(ToInt(value));
    else if (name.str() == "playkj") PlayKj(ToNumber(value));
}

Text MovieRuntime::GetVariable(const Text& name) const {
    auto it = variables_.find(name.str());
    return it == variables_.end() ? Text() : Text(it->second);
}

void MovieRuntime::FlvUrl(const std::string& a) {
    // Any previous stream is closed first.
    s_ = 0;
    backend_.Stop();
    ValueList<Text> parts = SplitText(Text(a), "|");
    std::string open;
    if (parts.size() == 2) {
        // A connection address and a stream name: FFmpeg takes them as one
        // address whose last part is the stream.
        filename_ = parts[0].str();
        open = filename_;
        if (!open.empty() && open.back() != '/') open += '/';
        open += parts[1].str();
    } else {
        filename_ = a;
        open = a;
    }
    keyframes_.reset();
    replaying_ = false;
    loaded_ = 0;
    t3_ = 0;
    streamOpen_ = true;
    handlersInstalled_ = true;
    s_ = 1;
    backend_.Load(open);
}

void MovieRuntime::PlayKz(const std::string& v) {
    if (v == "play") {
        if (s_ == 1) {
            backend_.SetPause(true);
            s_ = 2;
        } else if (s_ == 2) {
            backend_.SetPause(false);
            s_ = 1;
        } else if (s_ == 0) {
            // Starts the last address again as a plain progressive address;
            // the next "NetStream.Play.Start" sets s to 1.
            replaying_ = false;
            loaded_ = 0;
            t3_ = 0;
            streamOpen_ = true;
            backend_.Load(filename_);
        }
        return;
    }
    s_ = 0;
    streamOpen_ = false;
    t3_ = 0;
    backend_.Stop();
}

void MovieRuntime::PlayKj(double k) {
    if (filename_.rfind("http://", 0) != 0) {
        backend_.Seek(k);  // RTMP and the rest seek in the stream
        return;
    }
    if (!znow_ || *znow_ == "00:00" || *znow_ == "NaN:NaN") return;
    if (!keyframes_) {
        std::optional<FlvMetadata> m = fetch_ ? fetch_(filename_) : std::nullopt;
        keyframes_ = m ? m->filepositions : std::vector<double>();
    }
    if (keyframes_->empty() || !t4_ || !(*t4_ > 0)) {
        backend_.Seek(k);
        return;
    }
    // The server-side seek of HTTP pseudo-streaming: replay the file from
    // the keyframe at the same share of the table as k is of the duration.
    // A position past either end takes the first or last keyframe.
    const double count = static_cast<double>(keyframes_->size());
    double index = std::floor(count * k / *t4_);
    if (!(index >= 0)) index = 0;
    if (index > count - 1) index = count - 1;
    double p = (*keyframes_)[static_cast<size_t>(index)];
    s_ = 2;
    backend_.SetPause(true);
    replaying_ = true;
    streamOpen_ = true;
    backend_.Load(filename_ + "?start=" + MovieNumber(p));
}

void MovieRuntime::Status(const char* code) {
    status_ = code;
    const std::string c = code;
    if (c == "NetStream.Buffer.Empty" || c == "NetStream.Buffer.Full") {
        s_ = 1;
    } else if (c == "NetStream.Play.Start") {
        s_ = 1;
        if (znow_ && PlayNow() == *znow_) s_ = 0;
    } else if (c == "NetStream.Play.Stop") {
        if (znow_ && PlayNow() == *znow_) s_ = 0;
    } else if (c == "NetStream.Play.StreamNotFound") {
        s_ = 4;
    }
}

void MovieRuntime::MetadataArrived() {
    std::optional<double> d = backend_.Duration();
    t4_ = d && *d > 0 ? std::floor(*d) : std::nan("");
    znow_ = MovieTimeText(*t4_);
}

void MovieRuntime::OnEvent(MediaEvent e) {
    switch (e) {
    case MediaEvent::Loaded:
        Status("NetStream.Play.Start");
        // A "?start=" replay carries no metadata of its own: the table and
        // the duration of the whole file stay.
        if (!replaying_) MetadataArrived();
        break;
    case MediaEvent::Restarted:
        // Playback going on after loading or a seek; a seek while the user
        // has paused leaves the movie paused.
        if (s_ != 2) Status("NetStream.Buffer.Full");
        break;
    case MediaEvent::Seeking:
        Status("NetStream.Seek.Notify");
        break;
    case MediaEvent::BufferEmpty:
        Status("NetStream.Buffer.Empty");
        break;
    case MediaEvent::BufferFull:
        Status("NetStream.Buffer.Full");
        break;
    case MediaEvent::Ended:
        // At its end a stream's time is its duration.
        if (t4_ && std::isfinite(*t4_)) t3_ = std::max(t3_, *t4_);
        if (auto d = backend_.Duration()) t3_ = std::max(t3_, *d);
        loaded_ = 100;
        status_ = "NetStream.Buffer.Flush";
        Status("NetStream.Play.Stop");
        break;
    case MediaEvent::Failed:
        Status("NetStream.Play.StreamNotFound");
        break;
    case MediaEvent::Loading:
    case MediaEvent::Stopped:
        break;
    }
}

double MovieRuntime::StreamTime() {
    if (!streamOpen_) return 0;
    if (auto t = backend_.TimePos()) t3_ = *t;
    return t3_;
}

std::string MovieRuntime::PlayNow() { return MovieTimeText(StreamTime()); }

int MovieRuntime::LoadedPercent() {
    if (streamOpen_ && backend_.Phase() == MediaPhase::Playing) loaded_ = backend_.LoadedPercent();
    return loaded_;
}

std::string MovieRuntime::Answer(const std::string& f) {
    if (f == "qurl") return filename_;
    if (f == "qbfzt") return MovieNumber(s_) + ".0";
    if (f == "qbfzsj") return znow_.value_or("");
    if (f == "flvbfzt") return status_;
    if (f == "zsj") return t4_ ? MovieNumber(*t4_) + ".0" : "";
    // The per-frame and timer handlers exist only once a stream was started.
    if (f == "qbfsj") return handlersInstalled_ ? PlayNow() : "";
    if (f == "qbfsjwb") {
        if (!handlersInstalled_) return "";
        const std::string now = PlayNow();
        return now + "/" + (!znow_ || *znow_ == "NaN:NaN" ? std::string("00:00") : *znow_);
    }
    if (f == "bfsj") return handlersInstalled_ ? MovieNumber(StreamTime()) + ".0" : "";
    if (f == "bfhc") return MovieNumber(handlersInstalled_ ? LoadedPercent() : 0) + ".0";
    return {};
}

Text MovieRuntime::CallFunction(const Text& request) {
    // The name stands in single or double quotes after "name=".
    const std::string& r = request.str();
    size_t at = r.find("name=");
    std::string name;
    if (at != std::string::npos && at + 5 < r.size() && (r[at + 5] == '\'' || r[at + 5] == '"')) {
        size_t end = r.find(r[at + 5], at + 6);
        if (end != std::string::npos) name = r.substr(at + 6, end - at - 6);
    }
    static const char* const known[] = {"qurl", "qbfzt", "qbfzsj", "qbfsj", "qbfsjwb",
                                        "flvbfzt", "zsj", "bfsj", "bfhc"};
    for (const char* k : known)
        if (name == k) return Text("<string>" + Answer(k) + "</string>");
    return Text();
}

}  // namespace velmo::player
