// Lifecycle record and the once-only exit routine.
#include "app/Lifecycle.h"

#include <cstdio>
#include <cstdlib>

#include "platform/TransferLimits.h"

namespace velmo::app {

namespace {

std::vector<std::string>& Record() {
    static std::vector<std::string> record;
    return record;
}

struct ExitState {
    std::function<void()> routine;
    bool registered = false;
    bool started = false;
    bool atExitHooked = false;
    bool fromExitHandlers = false;
};

ExitState& State() {
    static ExitState* state = new ExitState;  // outlives static destruction, for the atexit hook
    return *state;
}

void RunAtExit() {
    State().fromExitHandlers = true;
    ExitRoutine::Run();
}

}  // namespace

void LogLifecycle(std::string_view step) {
    Record().emplace_back(step);
    LogEvent("lifecycle", step);
}

void LogEvent(std::string_view kind, std::string_view text) {
    const char* target = std::getenv("VELMO_STARTUP_LOG");
    if (!target || !*target) return;
    const std::string line = std::string(kind) + ": " + std::string(text) + "\n";
    if (std::string_view(target) == "-") {
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        return;
    }
    if (std::FILE* f = std::fopen(target, "a")) {
        std::fputs(line.c_str(), f);
        std::fclose(f);
    }
}

std::vector<std::string> LifecycleLog() { return Record(); }
void ClearLifecycleLog() { Record().clear(); }

void ExitRoutine::Register(std::function<void()> routine) {
    ExitState& s = State();
    s.routine = std::move(routine);
    s.registered = true;
    s.started = false;
    // A library or a signal path that calls exit() still gets the routine.
    if (!s.atExitHooked) {
        s.atExitHooked = std::atexit(&RunAtExit) == 0;
    }
}

bool ExitRoutine::IsRegistered() { return State().registered; }
bool ExitRoutine::HasRun() { return State().started; }
bool ExitRoutine::RunningFromExitHandlers() { return State().fromExitHandlers; }

void ExitRoutine::Run() {
    ExitState& s = State();
    if (!s.registered || s.started) return;
    s.started = true;  // before running: an end requested inside the routine must not re-enter it
    AbortTransfers();  // the program is ending: no transfer may hold it
    if (s.routine) s.routine();
}

void ExitRoutine::EndProgram(int exitCode) {
    LogLifecycle("end program " + std::to_string(exitCode));
    Run();
    std::fflush(nullptr);
    std::exit(exitCode);
}

}  // namespace velmo::app
