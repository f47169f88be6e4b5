// The process-wide message-pump hook.
#include "platform/Pump.h"

namespace velmo {

namespace {
PumpHook& Hook() {
    static PumpHook hook;
    return hook;
}
}  // namespace

PumpHook SetPumpHook(PumpHook hook) {
    PumpHook old = std::move(Hook());
    Hook() = std::move(hook);
    return old;
}

void ProcessPendingMessages() {
    if (Hook()) Hook()();
}

}  // namespace velmo
