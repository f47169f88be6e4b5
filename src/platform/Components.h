// The program's replaceable components, asked for in the program's own
// terms: a scope that holds the thread's component initialisation; whether
// the script engine, the pattern engine or the request object may be
// created (the callers construct those objects themselves); and the
// program-wide XMLHTTP object, chosen at start-up from four ProgIDs.
//
// Each component has a name, its ProgID, and VELMO_DISABLE_PROGIDS
// (comma-separated ProgIDs, any letter case, blanks around names ignored)
// switches components off by those names. A component that is switched off
// cannot be created, so a test or a user can try the program on a system
// that lacks it. The switch is read afresh at every question. Only the
// XMLHTTP object is asked for by ProgID, because start-up's choice among
// the four is part of what the program does: it takes the first that can
// be made, ends when none can, and the ProgID the object was made under
// stays readable.
//
// Threading and re-entry: a ComponentScope belongs to the thread that made
// it; the count it keeps is per thread, so scopes on different threads do
// not meet. ComponentAvailable reads only the environment and may be called
// from any thread. The XMLHTTP maker and the holder are process-wide and
// not locked: set and use them on the thread that runs start-up. The maker
// runs on the creating thread; nothing else here calls back into the
// program.
//
// Ownership and lifetime: a ComponentScope holds the thread's
// initialisation from construction to destruction; a copy holds it once
// more, so each object that keeps a scope as a member balances its own
// hold, copies included. Assigning one scope to another changes nothing:
// both already hold. Objects whose lifetime should hold the initialisation
// declare the scope before the members that use a component, so it is
// released last. A created XMLHTTP object belongs to the caller;
// SetProgramXmlHttp hands it to the holder, which owns it until it is
// replaced or ReleaseProgramXmlHttp. The pointer ProgramXmlHttp returns is
// valid until then.
//
// Errors: nothing here throws. A component that is switched off is reported
// as unavailable; what that means (an object that fails quietly, a client
// that returns nothing) is up to the caller. Creating an XMLHTTP object
// gives null when the ProgID is not one of the four, is switched off, or
// the maker fails (returns null or throws).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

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

// An object made under a ProgID, which it remembers.
class AutomationObject {
public:
    explicit AutomationObject(std::string progId) : progId_(std::move(progId)) {}
    virtual ~AutomationObject() = default;
    AutomationObject(const AutomationObject&) = delete;
    AutomationObject& operator=(const AutomationObject&) = delete;

    const std::string& ProgId() const { return progId_; }

private:
    std::string progId_;
};

// The program-wide XMLHTTP object. The player's fetches run their requests
// on it (the player's maker makes objects that can); start-up only needs it
// to exist.
class XmlHttpObject : public AutomationObject {
public:
    using AutomationObject::AutomationObject;
};

// The ProgIDs start-up tries, in order, for the XMLHTTP object.
inline constexpr std::array<std::string_view, 4> kXmlHttpProgIds = {
    "MSXML2.XMLHTTP", "Microsoft.XMLHTTP", "MSXML2.ServerXMLHTTP.6.0", "MSXML2.ServerXMLHTTP.5.0"};

// Makes one XMLHTTP object under the ProgID it is given; null when it fails.
using XmlHttpMaker = std::function<std::unique_ptr<XmlHttpObject>(const std::string& progId)>;

// The maker of later XMLHTTP objects. Until one is set the objects made can
// send nothing.
void MakeXmlHttpObjectsWith(XmlHttpMaker make);

// A new XMLHTTP object under the ProgID (one of kXmlHttpProgIds, any letter
// case), or null.
std::unique_ptr<XmlHttpObject> CreateXmlHttpObject(std::string_view progId);
// The first of kXmlHttpProgIds, in order, that gives an object; null when
// none does.
std::unique_ptr<XmlHttpObject> CreateFirstXmlHttpObject();

// The holder of the program-wide XMLHTTP object: empty until start-up
// fills it, emptied by the exit routine. An object of another kind than
// XmlHttpObject is held but never handed out.
XmlHttpObject* ProgramXmlHttp();
void SetProgramXmlHttp(std::unique_ptr<AutomationObject> object);  // null empties it
void ReleaseProgramXmlHttp();

}  // namespace velmo
