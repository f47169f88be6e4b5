// The libmpv media backend: options, the address checks, deferred loading
// and the event drain on the GUI thread.
#include "platform/media/MediaBackend.h"

#include <mpv/client.h>

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ConnectTo.h"
#include "platform/HttpTransport.h"
#include "platform/media/MediaAddress.h"

namespace velmo {

namespace {

constexpr char kCaBundle[] = "/etc/ssl/certs/ca-certificates.crt";

void SetOption(mpv_handle* mpv, const char* name, const char* value) {
    mpv_set_option_string(mpv, name, value);
}

using LavfOptions = std::vector<std::pair<std::string, std::string>>;

// FFmpeg options as a node map, so values with commas need no quoting.
// Before mpv_initialize this sets the option; afterwards the property.
void SetLavfOptions(mpv_handle* mpv, const char* name, const LavfOptions& options) {
    std::vector<mpv_node> values(options.size());
    std::vector<char*> keys(options.size());
    for (size_t i = 0; i < options.size(); ++i) {
        keys[i] = const_cast<char*>(options[i].first.c_str());
        values[i].format = MPV_FORMAT_STRING;
        values[i].u.string = const_cast<char*>(options[i].second.c_str());
    }
    mpv_node_list list{};
    list.num = static_cast<int>(options.size());
    list.values = values.data();
    list.keys = keys.data();
    mpv_node map{};
    map.format = MPV_FORMAT_NODE_MAP;
    map.u.list = &list;
    mpv_set_property(mpv, name, MPV_FORMAT_NODE, &map);
}

// The FFmpeg options the backend was set up with (the "options/" value,
// not a file's own).
LavfOptions GlobalLavfOptions(mpv_handle* mpv, const std::string& name) {
    LavfOptions out;
    mpv_node node{};
    if (mpv_get_property(mpv, ("options/" + name).c_str(), MPV_FORMAT_NODE, &node) < 0) return out;
    if (node.format == MPV_FORMAT_NODE_MAP)
        for (int i = 0; i < node.u.list->num; ++i)
            if (node.u.list->values[i].format == MPV_FORMAT_STRING)
                out.emplace_back(node.u.list->keys[i], node.u.list->values[i].u.string);
    mpv_free_node_contents(&node);
    return out;
}

// The options every instance gets, whatever it plays into.
constexpr std::pair<const char*, const char*> kFixedOptions[] = {
    // A bare player: none of the user's mpv set-up or scripts, no input or
    // display of its own, nothing remembered or loaded beside the file.
    {"config", "no"},
    {"load-scripts", "no"},
    {"ytdl", "no"},
    {"osc", "no"},
    {"input-default-bindings", "no"},
    {"input-vo-keyboard", "no"},
    {"input-cursor", "no"},
    {"input-media-keys", "no"},
    {"terminal", "no"},
    {"osd-level", "0"},
    {"idle", "yes"},
    {"keep-open", "no"},
    {"resume-playback", "no"},
    {"save-position-on-quit", "no"},
    {"load-unsafe-playlists", "no"},
    {"sub-auto", "no"},
    {"audio-file-auto", "no"},
    {"cover-art-auto", "no"},
    // Nothing named inside a file is opened: no playlist (m3u, pls), no
    // manifest (HLS, DASH), no reference in a container. Neither mpv nor
    // FFmpeg bounds such a document's size, nesting or number of loads (an
    // HLS master listing itself is reloaded without end, one of 100,000
    // variants costs gigabytes and a minute's shut-down), so such an address
    // fails to open at once, like any file the player cannot play.
    {"access-references", "no"},
    {"tls-verify", "yes"},
    {"cache", "yes"},
    {"demuxer-max-bytes", "64MiB"},
    {"demuxer-max-back-bytes", "16MiB"},
    {"network-timeout", "20"},
};

// The certificate authorities TLS is verified against: the ones our own
// transport uses, else the system bundle.
void TrustAuthorities(mpv_handle* mpv) {
    const std::string authorities = CertificateAuthorities();
    if (!authorities.empty()) SetOption(mpv, "tls-ca-file", authorities.c_str());
    else if (std::filesystem::exists(kCaBundle)) SetOption(mpv, "tls-ca-file", kCaBundle);
}

// Video into the window (none without one), audio only when asked for.
void SetOutputs(mpv_handle* mpv, int64_t windowId, bool audio) {
    if (windowId != 0) {
        SetOption(mpv, "wid", std::to_string(windowId).c_str());
        // x11 only: with the gpu output first, mpv's OpenGL on its own Xlib
        // connection in its video thread broke the window's X connection
        // when one video followed another ("[xcb] Unknown sequence number",
        // "I/O error"), and Xlib then ended the process from that thread.
        SetOption(mpv, "vo", "x11");
    } else {
        SetOption(mpv, "vo", "null");
    }
    if (!audio) SetOption(mpv, "ao", "null");
}

// FFmpeg's http protocol follows Location by itself, to any scheme and
// without telling anyone. For an https address it follows none, so the
// media is read over TLS from that address or not at all.
void KeepToTls(mpv_handle* mpv) {
    LavfOptions options = GlobalLavfOptions(mpv, "stream-lavf-o");
    options.emplace_back("max_redirects", "0");
    SetLavfOptions(mpv, "file-local-options/stream-lavf-o", options);
}

}  // namespace

MediaBackend::MediaBackend(int64_t windowId, bool audio)
    : windowId_(windowId), context_(std::make_unique<QObject>()) {
    // mpv refuses to start unless numbers are read and written the C way.
    std::setlocale(LC_NUMERIC, "C");
    mpv_ = mpv_create();
    if (!mpv_) return;
    for (const auto& [name, value] : kFixedOptions) SetOption(mpv_, name, value);
    TrustAuthorities(mpv_);
    const LavfOptions networkOnly = {{"protocol_whitelist", kMediaProtocolWhitelist}};
    SetLavfOptions(mpv_, "demuxer-lavf-o", networkOnly);
    SetLavfOptions(mpv_, "stream-lavf-o", networkOnly);
    SetOutputs(mpv_, windowId, audio);
    if (mpv_initialize(mpv_) < 0) {
        mpv_terminate_destroy(mpv_);
        mpv_ = nullptr;
        return;
    }
    mpv_observe_property(mpv_, 1, "paused-for-cache", MPV_FORMAT_FLAG);
    // Every open, playlist entries included, passes our allow-list.
    mpv_hook_add(mpv_, 0, "on_load", 0);
    mpv_set_wakeup_callback(mpv_, &MediaBackend::Wakeup, this);
}

MediaBackend::~MediaBackend() {
    Shutdown();
    context_.reset();  // drops queued calls
}

void MediaBackend::Shutdown() {
    if (!mpv_) return;
    // Once this returns no callback runs any more (mpv holds a lock around
    // it), so no call can be queued for an instance that is gone.
    mpv_set_wakeup_callback(mpv_, nullptr, nullptr);
    // Waits for mpv's core and its video output to end: the output window
    // is destroyed and the output's X connection closed before this returns.
    mpv_terminate_destroy(mpv_);
    mpv_ = nullptr;
    loadQueued_ = false;
    currentEntry_ = 0;
    phase_ = MediaPhase::Idle;
    buffering_ = seeking_ = false;
}

void MediaBackend::Wakeup(void* self) {
    // On an mpv thread: only post a call to the GUI thread.
    auto* b = static_cast<MediaBackend*>(self);
    if (b->drainQueued_.exchange(true)) return;
    QMetaObject::invokeMethod(b->context_.get(), [b] { b->Drain(); }, Qt::QueuedConnection);
}

void MediaBackend::Emit(MediaEvent e) {
    if (onEvent) onEvent(e);
}

void MediaBackend::Load(const std::string& address) {
    address_ = address;
    phase_ = MediaPhase::Pending;
    buffering_ = seeking_ = false;
    if (loadQueued_) return;
    loadQueued_ = true;
    QTimer::singleShot(0, context_.get(), [this] { OpenPending(); });
}

void MediaBackend::OpenPending() {
    if (!loadQueued_) return;
    loadQueued_ = false;
    if (!mpv_ || !MediaAddressAllowed(address_)) {
        if (mpv_) {
            const char* stop[] = {"stop", nullptr};
            mpv_command(mpv_, stop);
        }
        currentEntry_ = 0;
        phase_ = MediaPhase::Failed;
        Emit(MediaEvent::Failed);
        return;
    }
    // The end of the file this load replaces must not count for the new one.
    currentEntry_ = 0;
    // Through a proxy the proxy reaches the origin, so the address is not
    // pointed at a VELMO_CONNECT_TO target, as for the page clients.
    const std::optional<std::string> proxy = MediaProxy(address_);
    // An empty proxy keeps FFmpeg from reading http_proxy on its own.
    SetLavfOptions(mpv_, "stream-lavf-o",
                   {{"protocol_whitelist", kMediaProtocolWhitelist}, {"http_proxy", proxy.value_or(std::string())}});
    MediaTarget target = proxy ? MediaTarget{address_, ""} : RewriteForConnectTo(address_, ConnectToEntries());
    mpv_set_property_string(mpv_, "http-header-fields", target.hostHeader.c_str());
    opened_ = target.url;
    ++opens_;
    phase_ = MediaPhase::Opening;
    mpv_set_property_string(mpv_, "pause", "no");
    const char* cmd[] = {"loadfile", opened_.c_str(), "replace", nullptr};
    if (mpv_command(mpv_, cmd) < 0) {
        phase_ = MediaPhase::Failed;
        Emit(MediaEvent::Failed);
    }
}

void MediaBackend::Stop() {
    loadQueued_ = false;
    buffering_ = seeking_ = false;
    if (mpv_) {
        const char* cmd[] = {"stop", nullptr};
        mpv_command(mpv_, cmd);
    }
    currentEntry_ = 0;
    phase_ = MediaPhase::Idle;
}

void MediaBackend::Drain() {
    drainQueued_.store(false);
    while (mpv_) {
        mpv_event* ev = mpv_wait_event(mpv_, 0);
        if (!ev || ev->event_id == MPV_EVENT_NONE) break;
        Handle(*ev);
    }
}

void MediaBackend::Handle(const mpv_event& ev) {
    switch (ev.event_id) {
    case MPV_EVENT_START_FILE:
        currentEntry_ = static_cast<uint64_t>(static_cast<mpv_event_start_file*>(ev.data)->playlist_entry_id);
        phase_ = MediaPhase::Opening;
        Emit(MediaEvent::Loading);
        break;
    case MPV_EVENT_FILE_LOADED:
        if (phase_ != MediaPhase::Opening) break;
        phase_ = MediaPhase::Playing;
        Emit(MediaEvent::Loaded);
        break;
    case MPV_EVENT_SEEK:
        if (phase_ != MediaPhase::Playing) break;
        seeking_ = true;
        Emit(MediaEvent::Seeking);
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        if (phase_ != MediaPhase::Playing) break;
        seeking_ = false;
        Emit(MediaEvent::Restarted);
        break;
    case MPV_EVENT_END_FILE: {
        const auto* d = static_cast<mpv_event_end_file*>(ev.data);
        FileEnded(static_cast<uint64_t>(d->playlist_entry_id), d->reason);
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        // The one property observed: paused-for-cache.
        const auto* p = static_cast<mpv_event_property*>(ev.data);
        if (p->format == MPV_FORMAT_FLAG) BufferingChanged(*static_cast<int*>(p->data) != 0);
        break;
    }
    case MPV_EVENT_HOOK:
        VetOpen(static_cast<mpv_event_hook*>(ev.data)->id);
        break;
    default:
        break;
    }
}

void MediaBackend::FileEnded(uint64_t entry, int reason) {
    // The end of a file we already replaced or stopped says nothing about
    // the current one.
    if (currentEntry_ == 0 || entry != currentEntry_) return;
    if (phase_ == MediaPhase::Pending) return;
    buffering_ = seeking_ = false;
    if (reason == MPV_END_FILE_REASON_EOF) {
        phase_ = MediaPhase::Ended;
        Emit(MediaEvent::Ended);
    } else if (reason == MPV_END_FILE_REASON_ERROR) {
        phase_ = MediaPhase::Failed;
        Emit(MediaEvent::Failed);
    } else if (reason == MPV_END_FILE_REASON_STOP) {
        phase_ = MediaPhase::Idle;
        Emit(MediaEvent::Stopped);
    }
}

void MediaBackend::BufferingChanged(bool buffering) {
    if (phase_ != MediaPhase::Playing || buffering == buffering_) return;
    buffering_ = buffering;
    Emit(buffering ? MediaEvent::BufferEmpty : MediaEvent::BufferFull);
}

// The on_load hook: whatever mpv is about to open passes the allow-list
// again.
void MediaBackend::VetOpen(uint64_t hook) {
    char* name = mpv_get_property_string(mpv_, "stream-open-filename");
    if (!name || !MediaAddressAllowed(name))
        mpv_set_property_string(mpv_, "stream-open-filename", "");
    else if (MediaAddressIsHttps(name))
        KeepToTls(mpv_);
    mpv_free(name);
    mpv_hook_continue(mpv_, hook);
}

void MediaBackend::SetPause(bool pause) {
    if (mpv_) mpv_set_property_string(mpv_, "pause", pause ? "yes" : "no");
}

bool MediaBackend::Paused() {
    int flag = 0;
    if (mpv_ && mpv_get_property(mpv_, "pause", MPV_FORMAT_FLAG, &flag) >= 0) return flag != 0;
    return false;
}

void MediaBackend::Seek(double seconds) {
    if (!mpv_ || phase_ != MediaPhase::Playing) return;
    std::string s = std::to_string(seconds);
    const char* cmd[] = {"seek", s.c_str(), "absolute", nullptr};
    mpv_command(mpv_, cmd);
}

void MediaBackend::SetVolume(int volume) {
    if (!mpv_) return;
    double v = std::clamp(volume, 0, 100);
    mpv_set_property(mpv_, "volume", MPV_FORMAT_DOUBLE, &v);
}

void MediaBackend::SetMute(bool mute) {
    if (mpv_) mpv_set_property_string(mpv_, "mute", mute ? "yes" : "no");
}

bool MediaBackend::Mute() {
    int flag = 0;
    if (mpv_ && mpv_get_property(mpv_, "mute", MPV_FORMAT_FLAG, &flag) >= 0) return flag != 0;
    return false;
}

void MediaBackend::SetAudioFilter(const std::string& chain) {
    if (mpv_) mpv_set_property_string(mpv_, "af", chain.c_str());
}

std::string MediaBackend::AudioFilter() { return StringProperty("af"); }

void MediaBackend::SetPlayCount(int count) {
    if (!mpv_) return;
    std::string loops = count > 1 ? std::to_string(count - 1) : "no";
    mpv_set_property_string(mpv_, "loop-file", loops.c_str());
}

void MediaBackend::PlaylistNext() {
    if (!mpv_) return;
    const char* cmd[] = {"playlist-next", nullptr};
    mpv_command(mpv_, cmd);
}

void MediaBackend::PlaylistPrevious() {
    if (!mpv_) return;
    const char* cmd[] = {"playlist-prev", nullptr};
    mpv_command(mpv_, cmd);
}

void MediaBackend::SetStretch(bool stretch) {
    if (mpv_) mpv_set_property_string(mpv_, "video-unscaled", stretch ? "no" : "yes");
}

std::optional<double> MediaBackend::DoubleProperty(const char* name) {
    double v = 0;
    if (mpv_ && mpv_get_property(mpv_, name, MPV_FORMAT_DOUBLE, &v) >= 0 && std::isfinite(v)) return v;
    return std::nullopt;
}

std::optional<int64_t> MediaBackend::IntProperty(const char* name) {
    int64_t v = 0;
    if (mpv_ && mpv_get_property(mpv_, name, MPV_FORMAT_INT64, &v) >= 0) return v;
    return std::nullopt;
}

std::string MediaBackend::StringProperty(const char* name) {
    if (!mpv_) return {};
    char* s = mpv_get_property_string(mpv_, name);
    std::string out = s ? s : "";
    mpv_free(s);
    return out;
}

std::optional<double> MediaBackend::TimePos() {
    if (phase_ != MediaPhase::Playing) return std::nullopt;
    return DoubleProperty("time-pos");
}

std::optional<double> MediaBackend::Duration() {
    if (phase_ != MediaPhase::Playing && phase_ != MediaPhase::Ended) return std::nullopt;
    return DoubleProperty("duration");
}

int MediaBackend::LoadedPercent() {
    if (!mpv_ || phase_ != MediaPhase::Playing) return phase_ == MediaPhase::Ended ? 100 : 0;
    int eof = 0;
    if (mpv_get_property(mpv_, "demuxer-cache-state/eof", MPV_FORMAT_FLAG, &eof) >= 0 && eof) return 100;
    auto size = IntProperty("file-size");
    if (!size || *size <= 0) return 0;
    int64_t read = IntProperty("stream-pos").value_or(0) +
                   IntProperty("demuxer-cache-state/fw-bytes").value_or(0);
    return static_cast<int>(std::clamp<int64_t>(read * 100 / *size, 0, 100));
}

int MediaBackend::BufferingPercent() {
    if (phase_ == MediaPhase::Ended) return 100;
    if (phase_ != MediaPhase::Playing) return 0;
    if (!buffering_) return 100;
    return static_cast<int>(std::clamp<int64_t>(IntProperty("cache-buffering-state").value_or(0), 0, 100));
}

}  // namespace velmo
