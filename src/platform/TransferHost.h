// How a transfer that holds its caller until it ends reaches the window.
// The transport describes each such transfer in a TransferMonitor (the host
// asked, the bytes so far, the length when known, a cancel switch) and hands
// the blocking work to the transfer host. The window program installs a host
// that runs the work off its own thread, keeps the window painting, lets no
// input reach it and shows a progress window with Cancel once the transfer
// takes a moment. Without a host (velmo-cli, the tests of the core) the work
// runs on the calling thread, exactly as a plain blocking call.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace velmo {

// One transfer in flight, shared between the transfer (which reports) and
// whoever watches it (which reads and may cancel), on any threads.
class TransferMonitor {
public:
    explicit TransferMonitor(std::string host) : host_(std::move(host)) {}
    TransferMonitor(const TransferMonitor&) = delete;
    TransferMonitor& operator=(const TransferMonitor&) = delete;

    // The host name the transfer asked for.
    const std::string& Host() const { return host_; }
    // Body bytes received so far, and the body's full length (0: not known).
    uint64_t Received() const { return received_.load(std::memory_order_relaxed); }
    uint64_t Expected() const { return expected_.load(std::memory_order_relaxed); }
    // From the transfer: the figures as they stand now.
    void Report(uint64_t received, uint64_t expected) {
        received_.store(received, std::memory_order_relaxed);
        expected_.store(expected, std::memory_order_relaxed);
    }

    // Ends this transfer the way AbortTransfers ends every one: it stops
    // within about a second and its call returns its failure result.
    void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

private:
    const std::string host_;
    std::atomic<uint64_t> received_{0};
    std::atomic<uint64_t> expected_{0};
    std::atomic<bool> cancelled_{false};
};

// Runs `work` (which returns when the transfer has ended) exactly once and
// returns after it; the monitor stays valid until then.
using TransferHost = std::function<void(TransferMonitor& monitor, const std::function<void()>& work)>;

// Installs the host (an empty function removes it); returns the old one.
TransferHost SetTransferHost(TransferHost host);

// Runs the work through the installed host, or on this thread without one.
void RunBlockingTransfer(TransferMonitor& monitor, const std::function<void()>& work);

}  // namespace velmo
