// The media backend of both playback engines: one libmpv instance that plays
// network addresses into a native window (or with no video and audio output
// when headless), set up safe by default:
//   - no configuration files, scripts, youtube-dl, on-screen controller or
//     input bindings; TLS certificates checked against the system bundle
//     (or the authorities given to SetCertificateAuthorities, for tests);
//   - a bounded demuxer cache (64 MiB forward, 16 MiB back);
//   - only network addresses are opened (MediaAddress.h); a refused address
//     fails like one that cannot be opened, and FFmpeg's own opens are kept
//     on the network protocols;
//   - one address, one file: playlists, HLS and DASH manifests and other
//     documents naming further files are not followed, so a play costs one
//     load whatever the server sends;
//   - an https address is read over TLS only: no redirect is followed for
//     it, so it cannot lead to plain http;
//   - http addresses honour VELMO_CONNECT_TO, with the original Host header.
//
// Threading: create, use and destroy it on the GUI thread, which must run a
// Qt event loop. mpv's wakeup callback only posts a queued call; events are
// drained on the GUI thread and handed to `onEvent`. Nothing of mpv is
// touched from another thread.
//
// Loading is deferred: Load records the address at once and the backend
// opens it when control returns to the event loop, so a run of Load calls in
// one turn opens only the last address.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct mpv_handle;
struct mpv_event;
class QObject;

namespace velmo {

enum class MediaEvent {
    Loading,      // an address is being opened
    Loaded,       // the file is open: duration and tracks are known
    Restarted,    // playback (re)started after loading or a seek
    Seeking,      // a seek began
    BufferEmpty,  // playback paused because the cache ran dry
    BufferFull,   // the cache refilled and playback goes on
    Ended,        // the end of the file was reached
    Failed,       // the address was refused or could not be opened or played
    Stopped,      // playback was stopped by us
};

// Where the backend stands, kept from its events.
enum class MediaPhase {
    Idle,     // nothing loaded yet, or stopped
    Pending,  // an address waits for the event loop
    Opening,  // the address is being opened
    Playing,  // open (playing or paused)
    Ended,    // reached the end
    Failed,   // refused or failed
};

class MediaBackend {
public:
    // windowId: the native X11 window to render into; 0 for no video output.
    // audio: whether sound is played (off in tests and offscreen).
    explicit MediaBackend(int64_t windowId = 0, bool audio = false);
    ~MediaBackend();
    MediaBackend(const MediaBackend&) = delete;
    MediaBackend& operator=(const MediaBackend&) = delete;

    // False when libmpv could not be set up, or after Shutdown; every call
    // is then harmless.
    bool Ok() const { return mpv_ != nullptr; }
    // The native window the video is drawn into (0 for none).
    int64_t WindowId() const { return windowId_; }
    // Destroys the mpv instance now: when this returns, playback has ended
    // and the video output, its threads and its X connection are closed.
    // Nothing is reported to onEvent; the backend stays Idle from then on.
    void Shutdown();

    // Records the address and opens it on the next turn of the event loop.
    void Load(const std::string& address);
    // Cancels a pending load and stops playback.
    void Stop();
    // The address last given to Load ("" after Stop only when cleared by the caller).
    const std::string& Address() const { return address_; }
    // The address last handed to mpv (after rewriting); for diagnostics and tests.
    const std::string& OpenedUrl() const { return opened_; }
    // How many addresses were handed to mpv so far.
    int Opens() const { return opens_; }

    MediaPhase Phase() const { return phase_; }
    bool Buffering() const { return buffering_; }
    bool Seeking() const { return seeking_; }

    void SetPause(bool pause);
    bool Paused();
    void Seek(double seconds);
    void SetVolume(int volume);  // 0-100
    void SetMute(bool mute);
    bool Mute();
    // The audio filter chain in mpv's "af" syntax ("" for none).
    void SetAudioFilter(const std::string& chain);
    std::string AudioFilter();
    // How many times the file is played (1 or more).
    void SetPlayCount(int count);
    void PlaylistNext();
    void PlaylistPrevious();
    // Scale the video to the window (true) or show it at its own size.
    void SetStretch(bool stretch);

    std::optional<double> TimePos();
    std::optional<double> Duration();
    std::optional<int64_t> IntProperty(const char* name);
    std::optional<double> DoubleProperty(const char* name);
    std::string StringProperty(const char* name);  // "" when unavailable
    // Bytes read of the whole file, in percent (100 once the reader hit the
    // end); 0 when unknown.
    int LoadedPercent();
    // How far the cache has refilled while playback waits for it; 100 when
    // it is not waiting and something is open.
    int BufferingPercent();

    // Called on the GUI thread for every event, after the phase was updated.
    std::function<void(MediaEvent)> onEvent;

private:
    void Drain();
    void Handle(const mpv_event& ev);
    void FileEnded(uint64_t entry, int reason);
    void BufferingChanged(bool buffering);
    void VetOpen(uint64_t hook);
    void OpenPending();
    void Emit(MediaEvent e);
    static void Wakeup(void* self);

    mpv_handle* mpv_ = nullptr;
    int64_t windowId_ = 0;
    std::unique_ptr<QObject> context_;  // receives the queued calls
    std::string address_;
    std::string opened_;
    int opens_ = 0;
    bool loadQueued_ = false;
    std::atomic<bool> drainQueued_{false};
    uint64_t currentEntry_ = 0;  // playlist entry of the file being played
    MediaPhase phase_ = MediaPhase::Idle;
    bool buffering_ = false;
    bool seeking_ = false;
};

}  // namespace velmo
