// A script object over an embedded JavaScript engine (Duktape) with the
// script control's operations and properties (platform/ScriptControl.h).
// Every call that runs code is bounded: Timeout (10 s by default, never
// past 60 s) and a 64 MiB heap (script/ScriptLimits.h).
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
// engine that keeps it alive. Each object, copies included, holds the
// thread's component initialisation (platform/Components.h) while it lives.
//
// Errors: calls never raise. Each call clears or sets the thread's
// last-error state (ScriptLastErrorSet, ScriptLastErrorMessage) and a
// failing call yields the empty value: a script error, running past the
// deadline ("RangeError: execution timeout"), the memory cap, a language
// without an engine here (VBScript), or an engine that could not be created
// (the script engine switched off, see ComponentAvailable).
#pragma once

#include <memory>
#include <optional>

#include "base/Text.h"
#include "platform/Components.h"
#include "platform/ScriptControl.h"

namespace velmo {

class ScriptObject {
public:
    ScriptObject();  // a new engine, Language = "JScript"; copies share it

    bool ExecuteStatement(const Text& code);
    Text Eval(const Text& expression);
    void Reset();
    std::shared_ptr<void> ScriptHandle() const;
    // Calls the function with the leading run of given values (at most six).
    Text Run(const Text& name, std::optional<Text> a1 = std::nullopt,
             std::optional<Text> a2 = std::nullopt, std::optional<Text> a3 = std::nullopt,
             std::optional<Text> a4 = std::nullopt, std::optional<Text> a5 = std::nullopt,
             std::optional<Text> a6 = std::nullopt);
    // The control's properties, as ScriptControl takes them. A Timeout of
    // -1 (also when ms is omitted) means the ceiling.
    Text Language(int kind = kJScript);
    double Timeout(std::optional<int> ms = std::nullopt);
    double State(std::optional<int> value = std::nullopt);
    bool AllowUI(std::optional<bool> allow = std::nullopt);
    double SitehWnd(std::optional<int> handle = std::nullopt);
    void AddCode(const Text& code);

    struct Engine;

private:
    ComponentScope components_;  // released after the engine
    std::shared_ptr<Engine> engine_;
};

// The stored site script and the call the 清风dj网 rule makes with it.
const Text& JiamiScript();
Text RunJiami(const Text& a, const Text& b);

}  // namespace velmo
