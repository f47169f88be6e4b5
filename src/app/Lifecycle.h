// The program's lifecycle record and its exit routine. Every start-up and
// exit step writes one line to the record, so the order can be checked; the
// environment variable VELMO_STARTUP_LOG copies the lines to a file ("-":
// standard error) as "lifecycle: <step>".
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::app {

void LogLifecycle(std::string_view step);
// Writes "<kind>: <text>" to the VELMO_STARTUP_LOG target only, outside the
// lifecycle record: what the window showed the user (each message box as
// "message: CAPTION TEXT"), for a test that drives the real window.
void LogEvent(std::string_view kind, std::string_view text);
std::vector<std::string> LifecycleLog();
void ClearLifecycleLog();

// The exit routine: registered once at start-up, run at most once, whatever
// ends the program (the window closed, an explicit end from a command at any
// nesting depth, or a call to exit()).
class ExitRoutine {
public:
    static void Register(std::function<void()> routine);
    static bool IsRegistered();
    static bool HasRun();
    // True while the routine runs from the process's exit handlers (someone
    // called exit()): the toolkit's own globals may be gone by then.
    static bool RunningFromExitHandlers();
    // Runs the routine unless it has run (or is running) already.
    static void Run();
    // Runs the routine, then ends the process with the code at once: the
    // caller never continues, however deep in nested event loops it is.
    [[noreturn]] static void EndProgram(int exitCode);
};

}  // namespace velmo::app
