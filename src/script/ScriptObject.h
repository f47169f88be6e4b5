// A script object over an embedded JavaScript engine (Duktape), with the
// operations of the script control it stands in for. Every call that runs
// code is bounded: Timeout (10 s by default, never past 60 s) and a 64 MiB
// heap (script/ScriptLimits.h).
//
// Running code, three ways, all in the engine's one global scope, so what
// one defines the next sees:
//   - ExecuteStatement runs statements and says whether they ran without
//     error; their value is dropped.
//   - AddCode runs a block of code (function definitions, as a page's script
//     is added before its functions are called) and returns nothing: check
//     ScriptLastErrorSet to learn whether it failed.
//   - Eval evaluates one expression and returns its value as text.
// Run then calls a global function by name with text arguments.
//
// Threading and re-entry: an object and its copies belong to the thread
// that made them; the engine is not safe to share between threads. A call
// runs to its end (or its deadline) without processing window messages, so
// nothing re-enters the engine while code runs; scripts get no callbacks
// into the program.
//
// Ownership and lifetime: copies share one engine, which lives as long as
// its last copy. Reset and a change of Language start a fresh engine for all
// copies: every definition is gone. ScriptHandle hands out a share of the
// engine that keeps it alive.
//
// Errors: calls never raise. Each call clears or sets the thread's
// last-error state (ScriptLastErrorSet, ScriptLastErrorMessage) and a
// failing call yields the empty value: a script error, running past the
// deadline ("RangeError: execution timeout"), the memory cap, or a language
// without an engine here (VBScript).
#pragma once

#include <memory>
#include <optional>

#include "base/Text.h"

namespace velmo {

// The languages Language(int) takes.
enum ScriptLanguage { kJScript = 0, kVBScript = 1 };
// The values State takes and reports.
enum ScriptState { kScriptInitialized = 0, kScriptConnected = 1 };

class ScriptObject {
public:
    ScriptObject();   // CoInitialize, create the engine, Language = "JScript"
    ~ScriptObject();  // release the engine, CoUninitialize
    ScriptObject(const ScriptObject& other);  // shares the engine
    ScriptObject& operator=(const ScriptObject& other);

    bool ExecuteStatement(const Text& code);
    Text Eval(const Text& expression);
    void Reset();
    std::shared_ptr<void> ScriptHandle() const;
    // Calls the function with the leading run of given values (at most six).
    Text Run(const Text& name, std::optional<Text> a1 = std::nullopt,
             std::optional<Text> a2 = std::nullopt, std::optional<Text> a3 = std::nullopt,
             std::optional<Text> a4 = std::nullopt, std::optional<Text> a5 = std::nullopt,
             std::optional<Text> a6 = std::nullopt);
    // Switches to the language (a ScriptLanguage; another number keeps the
    // current one) and names the language in force: "JScript" or "vbs".
    Text Language(int kind = kJScript);
    // Sets the time limit of later calls in milliseconds (-1: the ceiling)
    // when given; the limit in force.
    double Timeout(std::optional<int> ms = std::nullopt);
    // Sets the state (a ScriptState) when given; the state in force.
    double State(std::optional<int> value = std::nullopt);
    bool AllowUI(std::optional<bool> allow = std::nullopt);
    double SitehWnd(std::optional<int> handle = std::nullopt);
    void AddCode(const Text& code);

    struct Engine;

private:
    std::shared_ptr<Engine> engine_;
};

// The thread's last-error state (set by every call on a script object).
bool ScriptLastErrorSet();
Text ScriptLastErrorMessage();

// The stored site script and the call the 清风dj网 rule makes with it.
const Text& JiamiScript();
Text RunJiami(const Text& a, const Text& b);

}  // namespace velmo
