// A script object over an embedded JavaScript engine (Duktape), with the
// operations of the script control it stands in for. Calls never raise: a
// failing call sets the thread's last-error state and yields the empty value.
#pragma once

#include <memory>
#include <optional>

#include "base/Text.h"

namespace velmo {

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
    Text Language(int kind = 0);
    double Timeout(std::optional<int> ms = std::nullopt);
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
