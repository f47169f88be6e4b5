// The pump hook: calls reach the installed hook, and a hook may replace
// itself while it runs.
#include <gtest/gtest.h>

#include <string>

#include "base/Pump.h"

namespace velmo {
namespace {

TEST(PumpHook, WithoutHookNothingHappensAndInstalledHookRuns) {
    ProcessPendingMessages();
    int calls = 0;
    SetPumpHook([&] { ++calls; });
    ProcessPendingMessages();
    ProcessPendingMessages();
    EXPECT_EQ(calls, 2);
    SetPumpHook({});
    ProcessPendingMessages();
    EXPECT_EQ(calls, 2);
}

TEST(PumpHook, HookThatReplacesItselfKeepsRunningSafely) {
    int first = 0, second = 0;
    std::string captured = "kept alive while running";
    SetPumpHook([&, captured] {
        ++first;
        SetPumpHook([&] { ++second; });
        // Touch the closure's own state after it was replaced.
        EXPECT_EQ(captured, "kept alive while running");
    });
    ProcessPendingMessages();
    ProcessPendingMessages();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    SetPumpHook({});
}

}  // namespace
}  // namespace velmo
