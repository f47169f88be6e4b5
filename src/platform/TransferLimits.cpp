// The limits in force, the media-download marker and the abort switch.
#include "platform/TransferLimits.h"

#include <atomic>
#include <mutex>

namespace velmo {

namespace {

std::mutex g_limitsMutex;
TransferLimits g_limits;

thread_local TransferKind t_kind = TransferKind::Page;

// Read from libcurl's progress callback and written from a signal handler:
// a lock-free atomic is the one kind of variable both may touch.
std::atomic<bool> g_aborted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

TransferLimits CurrentTransferLimits() {
    std::lock_guard<std::mutex> lock(g_limitsMutex);
    return g_limits;
}

void SetTransferLimits(const TransferLimits& limits) {
    std::lock_guard<std::mutex> lock(g_limitsMutex);
    g_limits = limits;
}

MediaDownloadScope::MediaDownloadScope() : previous_(t_kind) { t_kind = TransferKind::Media; }
MediaDownloadScope::~MediaDownloadScope() { t_kind = previous_; }
TransferKind MediaDownloadScope::Current() { return t_kind; }

void AbortTransfers() { g_aborted.store(true, std::memory_order_relaxed); }
bool TransfersAborted() { return g_aborted.load(std::memory_order_relaxed); }
void ResumeTransfers() { g_aborted.store(false, std::memory_order_relaxed); }

}  // namespace velmo
