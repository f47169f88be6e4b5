// The process-wide transfer host.
#include "platform/TransferHost.h"

#include <memory>
#include <mutex>

namespace velmo {

namespace {

// Transfers may start on any thread while the window installs or removes
// its host, so the hook is copied out under a lock; held through a shared
// pointer so a host replaced while it runs is not destroyed under it.
std::mutex g_hostMutex;
std::shared_ptr<TransferHost> g_host;

}  // namespace

TransferHost SetTransferHost(TransferHost host) {
    std::shared_ptr<TransferHost> next = host ? std::make_shared<TransferHost>(std::move(host)) : nullptr;
    std::lock_guard<std::mutex> lock(g_hostMutex);
    std::shared_ptr<TransferHost> old = std::move(g_host);
    g_host = std::move(next);
    return old ? *old : TransferHost();
}

void RunBlockingTransfer(TransferMonitor& monitor, const std::function<void()>& work) {
    std::shared_ptr<TransferHost> host;
    {
        std::lock_guard<std::mutex> lock(g_hostMutex);
        host = g_host;
    }
    if (host) (*host)(monitor, work);
    else work();
}

}  // namespace velmo
