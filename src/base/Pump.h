// The hook through which long operations let the window process pending
// messages. Without a window no hook is installed and the call does nothing.
#pragma once

#include <functional>

namespace velmo {

using PumpHook = std::function<void()>;

// Installs the hook (an empty function removes it); returns the old one.
PumpHook SetPumpHook(PumpHook hook);
// Processes pending window messages, if a window installed a hook.
void ProcessPendingMessages();

}  // namespace velmo
