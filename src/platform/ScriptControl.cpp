// The script control's properties and the thread's last-error state.
#include "platform/ScriptControl.h"

namespace velmo {

namespace {

struct LastError {
    bool set = false;
    Text message;
};
thread_local LastError lastError;

}  // namespace

void SetScriptError(const Text& message) {
    lastError.set = true;
    lastError.message = message;
}

void ClearScriptError() {
    lastError.set = false;
    lastError.message = Text();
}

bool ScriptLastErrorSet() { return lastError.set; }
Text ScriptLastErrorMessage() { return lastError.message; }

Text ScriptControl::Language(int kind) {
    const char* wanted = kind == kJScript ? "JScript" : kind == kVBScript ? "vbs" : nullptr;
    if (wanted && language_ != wanted) {
        language_ = wanted;
        Restart();
    }
    ClearScriptError();
    return Text(language_);
}

double ScriptControl::Timeout(std::optional<int> ms) {
    const int value = ms.value_or(-1);
    if (value < -1) {
        SetScriptError("invalid Timeout value");
        return timeoutMs_;
    }
    timeoutMs_ = value;
    ClearScriptError();
    return timeoutMs_;
}

double ScriptControl::State(std::optional<int> value) {
    if (value && *value != kScriptInitialized && *value != kScriptConnected) {
        SetScriptError("invalid State value");
        return state_;
    }
    if (value) state_ = *value;
    ClearScriptError();
    return state_;
}

bool ScriptControl::AllowUI(std::optional<bool> allow) {
    if (allow) allowUI_ = *allow;
    ClearScriptError();
    return allowUI_;
}

double ScriptControl::SitehWnd(std::optional<int> handle) {
    if (handle) sitehWnd_ = *handle;
    ClearScriptError();
    return sitehWnd_;
}

}  // namespace velmo
