// The program's replaceable components, asked for in the program's own
// terms: a scope that holds the thread's component initialisation, and
// whether the script engine, the pattern engine or the request object may
// be created. The callers construct their objects themselves; this header
// only says whether they may.
//
// Each component has a ProgID, its name in the component registration the
// program was written against, and VELMO_DISABLE_PROGIDS (comma-separated
// ProgIDs, any letter case, blanks around names ignored) switches
// components off by those names. A component that is switched off cannot be
// created, so a test or a user can try the program on a system that lacks
// it. The switch is read afresh at every question.
//
// Threading and re-entry: a ComponentScope belongs to the thread that made
// it; the count it keeps is per thread, so scopes on different threads do
// not meet. ComponentAvailable reads only the environment and may be called
// from any thread. Nothing here calls back into the program.
//
// Ownership and lifetime: a ComponentScope holds the thread's
// initialisation from construction to destruction; a copy holds it once
// more, so each object that keeps a scope as a member balances its own
// hold, copies included. Assigning one scope to another changes nothing:
// both already hold. Objects whose lifetime should hold the initialisation
// declare the scope before the members that use a component, so it is
// released last.
//
// Errors: nothing here fails or throws. A component that is switched off is
// reported as unavailable; what that means (an object that fails quietly, a
// client that returns nothing) is up to the caller.
#pragma once

namespace velmo {

class ComponentScope {
public:
    ComponentScope();
    ~ComponentScope();
    ComponentScope(const ComponentScope&);
    ComponentScope& operator=(const ComponentScope&) { return *this; }
};

// How many ComponentScopes the calling thread holds.
int ComponentScopeDepth();

enum class Component {
    ScriptEngine,   // the script control (ProgID "ScriptControl")
    PatternEngine,  // the regular-expression object ("VBScript.RegExp")
    RequestObject,  // the scriptable HTTP request object ("WinHttp.WinHttpRequest.5.1")
};

// Whether the component may be created: false when VELMO_DISABLE_PROGIDS
// names its ProgID.
bool ComponentAvailable(Component component);

}  // namespace velmo
