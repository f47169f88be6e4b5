// The thread's component count and the components' ProgIDs.
#include "platform/Components.h"

#include <string_view>

#include "platform/Automation.h"

namespace velmo {

namespace {

thread_local int scopes = 0;

std::string_view ProgIdOf(Component component) {
    switch (component) {
    case Component::ScriptEngine: return "ScriptControl";
    case Component::PatternEngine: return "VBScript.RegExp";
    case Component::RequestObject: return "WinHttp.WinHttpRequest.5.1";
    }
    return {};
}

}  // namespace

ComponentScope::ComponentScope() { ++scopes; }
ComponentScope::ComponentScope(const ComponentScope&) { ++scopes; }
ComponentScope::~ComponentScope() { --scopes; }

int ComponentScopeDepth() { return scopes; }

bool ComponentAvailable(Component component) { return !ProgIdSwitchedOff(ProgIdOf(component)); }

}  // namespace velmo
