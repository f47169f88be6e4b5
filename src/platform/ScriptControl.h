// The script control's object model, apart from the engine that runs the
// code: its properties (Language, Timeout, State, AllowUI, SitehWnd) with
// the values each accepts, and the thread's last-error state that every
// call on the control sets or clears. The script layer derives its engine
// from ScriptControl and supplies the one thing a property change can ask
// of it, a fresh start.
//
// Threading and re-entry: a control belongs to the thread that made it.
// The last-error state is per thread. Language calls Restart on the calling
// thread before it returns; no other property call leaves this class.
//
// Ownership and lifetime: the properties live in the control, so they last
// as long as the engine that derives from it; objects that share an engine
// share its properties. Restart keeps the properties.
//
// Errors: no call raises. A property call records its outcome in the
// thread's last-error state: cleared when the value was taken, set (with
// the message) when it was refused, and the value in force is returned
// either way.
#pragma once

#include <optional>
#include <string>

#include "base/Text.h"

namespace velmo {

// The languages Language(int) takes.
enum ScriptLanguage { kJScript = 0, kVBScript = 1 };
// The values State takes and reports.
enum ScriptState { kScriptInitialized = 0, kScriptConnected = 1 };

class ScriptControl {
public:
    explicit ScriptControl(int defaultTimeoutMs) : timeoutMs_(defaultTimeoutMs) {}
    virtual ~ScriptControl() = default;
    ScriptControl(const ScriptControl&) = delete;
    ScriptControl& operator=(const ScriptControl&) = delete;

    // Switches to the language (a ScriptLanguage; another number keeps the
    // current one), restarting the engine when it changes, and names the
    // language in force: "JScript" or "vbs".
    Text Language(int kind);
    // Sets the time limit of later calls in milliseconds (-1 when ms is not
    // given; below -1 is refused) and returns the limit in force.
    double Timeout(std::optional<int> ms);
    // Sets the state (a ScriptState; other values are refused) when given;
    // the state in force.
    double State(std::optional<int> value);
    bool AllowUI(std::optional<bool> allow);
    double SitehWnd(std::optional<int> handle);

    const std::string& LanguageName() const { return language_; }
    int TimeoutMs() const { return timeoutMs_; }

protected:
    // Starts the engine afresh: nothing defined before survives.
    virtual void Restart() = 0;

private:
    std::string language_ = "JScript";
    int timeoutMs_;
    int state_ = kScriptInitialized;
    bool allowUI_ = true;
    int sitehWnd_ = 0;
};

// The thread's last-error state, set by every call on a script control or
// the object over it.
bool ScriptLastErrorSet();
Text ScriptLastErrorMessage();
void SetScriptError(const Text& message);
void ClearScriptError();

}  // namespace velmo
