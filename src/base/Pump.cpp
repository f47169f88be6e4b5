// The process-wide message-pump hook.
#include "base/Pump.h"

#include <memory>

namespace velmo {

namespace {
// Held through a shared pointer so a hook that replaces the hook while it
// runs (or a nested pump) never destroys the function that is running.
std::shared_ptr<PumpHook>& Hook() {
    static std::shared_ptr<PumpHook> hook;
    return hook;
}
}  // namespace

PumpHook SetPumpHook(PumpHook hook) {
    std::shared_ptr<PumpHook> old = std::move(Hook());
    Hook() = hook ? std::make_shared<PumpHook>(std::move(hook)) : nullptr;
    return old ? *old : PumpHook();
}

void ProcessPendingMessages() {
    std::shared_ptr<PumpHook> running = Hook();
    if (running) (*running)();
}

}  // namespace velmo
