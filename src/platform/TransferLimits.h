// Every limit a transfer of the program runs under, in one place: how much
// a page or a media file may hold, how long a page may take as a whole, and
// the low-speed floor that ends a transfer crawling along one byte at a time.
//
// A page is anything fetched to be read: a site's page, an API answer, a
// picture, a player lookup. A media download (a body handed to a sink that
// writes it to disk as it arrives, or a transfer inside a MediaDownloadScope)
// may be far larger and take as long as it needs, as long as it keeps moving.
#pragma once

#include <cstdint>

namespace velmo {

namespace limits {

// The largest page body kept in memory. Beyond it the fetch fails as a
// broken body.
inline constexpr uint64_t kPageBodyBytes = uint64_t{64} << 20;  // 64 MiB
// The largest media file a download may hold or write (site 5's file).
inline constexpr uint64_t kMediaBodyBytes = uint64_t{2} << 30;  // 2 GiB
// A page transfer ends after this long, however busy it is.
inline constexpr long kPageDeadlineMs = 60'000;
// The low-speed floor: a transfer that moves fewer than kLowSpeedBytesPerSecond
// on average for kLowSpeedSeconds in a row is stalled and ends. It covers the
// wait for the first byte as well, so it is no shorter than the clients'
// own default receive time-outs (30 s).
inline constexpr long kLowSpeedBytesPerSecond = 1024;
inline constexpr long kLowSpeedSeconds = 30;

// The per-stage time-outs a request starts from (HttpTimeouts): no limit of
// ours on name resolution, 60 s to connect, 30 s for the next byte sent or
// received. The session client and the request object let their caller
// set them.
inline constexpr long kResolveTimeoutMs = 0;
inline constexpr long kConnectTimeoutMs = 60'000;
inline constexpr long kSendTimeoutMs = 30'000;
inline constexpr long kReceiveTimeoutMs = 30'000;
// The session client's limit for each of the four stages when its caller
// sets no TimeoutSeconds.
inline constexpr long kSessionStageTimeoutMs = 30'000;

}  // namespace limits

// The limits in force, which tests shorten so a stalled case ends in a
// second or two. Zero for a deadline or a floor means none.
struct TransferLimits {
    uint64_t pageBodyBytes = limits::kPageBodyBytes;
    uint64_t mediaBodyBytes = limits::kMediaBodyBytes;
    long pageDeadlineMs = limits::kPageDeadlineMs;
    long lowSpeedBytesPerSecond = limits::kLowSpeedBytesPerSecond;
    long lowSpeedSeconds = limits::kLowSpeedSeconds;
};

TransferLimits CurrentTransferLimits();
// For tests: replaces the limits of later transfers (any thread).
void SetTransferLimits(const TransferLimits& limits);

// What a transfer is, for its limits.
enum class TransferKind { Page, Media };

// Marks the transfers this thread starts while the scope lives as media
// downloads: the media cap, the low-speed floor, no overall deadline.
class MediaDownloadScope {
public:
    MediaDownloadScope();
    ~MediaDownloadScope();
    MediaDownloadScope(const MediaDownloadScope&) = delete;
    MediaDownloadScope& operator=(const MediaDownloadScope&) = delete;

    // The kind of the transfers this thread starts now.
    static TransferKind Current();

private:
    TransferKind previous_;
};

// Ends every transfer in flight within about a second, and every later one
// at once: the program is ending. Safe to call from a signal handler.
void AbortTransfers();
bool TransfersAborted();
// For tests: lets transfers run again after AbortTransfers.
void ResumeTransfers();

}  // namespace velmo
