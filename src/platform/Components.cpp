// The thread's component count, the components' ProgIDs, and the XMLHTTP
// object made through the adapter's ProgID table.
#include "platform/Components.h"

#include "platform/AutomationRegistry.h"

namespace velmo {

namespace {

// Live ComponentScopes on this thread; scopes on other threads never change it.
thread_local int scopes = 0;

std::string_view ProgIdOf(Component component) {
    switch (component) {
    case Component::ScriptEngine: return "ScriptControl";
    case Component::PatternEngine: return "VBScript.RegExp";
    case Component::RequestObject: return "WinHttp.WinHttpRequest.5.1";
    }
    return {};
}

std::unique_ptr<XmlHttpObject> AsXmlHttp(std::unique_ptr<AutomationObject> made) {
    auto* object = dynamic_cast<XmlHttpObject*>(made.get());
    // The cast must succeed before release, so ownership moves only once; otherwise `made`
    // destroys the object and null is returned.
    if (!object) return nullptr;
    made.release();
    return std::unique_ptr<XmlHttpObject>(object);
}

std::unique_ptr<AutomationObject>& XmlHttpHolder() {
    // Holds any AutomationObject; ProgramXmlHttp checks the kind on each read.
    static std::unique_ptr<AutomationObject> holder;
    return holder;
}

}  // namespace

ComponentScope::ComponentScope() { ++scopes; }
// A copy is one more hold and each destructor removes one, so the count equals the live scopes.
ComponentScope::ComponentScope(const ComponentScope&) { ++scopes; }
ComponentScope::~ComponentScope() { --scopes; }

int ComponentScopeDepth() { return scopes; }

bool ComponentAvailable(Component component) { return !ProgIdSwitchedOff(ProgIdOf(component)); }

void MakeXmlHttpObjectsWith(XmlHttpMaker make) {
    // The maker is copied into the factory; an empty maker gives null, which Create reports as
    // failure.
    AutomationFactory factory = [make](const std::string& progId) -> std::unique_ptr<AutomationObject> {
        return make ? make(progId) : nullptr;
    };
    // One shared factory replaces the entries for all four ProgIDs in the global table.
    for (std::string_view id : kXmlHttpProgIds) AutomationRegistry::Global().Register(id, factory);
}

std::unique_ptr<XmlHttpObject> CreateXmlHttpObject(std::string_view progId) {
    return AsXmlHttp(AutomationRegistry::Global().Create(progId));
}

std::unique_ptr<XmlHttpObject> CreateFirstXmlHttpObject() {
    return AsXmlHttp(AutomationRegistry::Global().CreateFirst(kXmlHttpProgIds));
}

// Null when the holder is empty or holds another kind of object.
XmlHttpObject* ProgramXmlHttp() { return dynamic_cast<XmlHttpObject*>(XmlHttpHolder().get()); }

void SetProgramXmlHttp(std::unique_ptr<AutomationObject> object) { XmlHttpHolder() = std::move(object); }

void ReleaseProgramXmlHttp() { XmlHttpHolder().reset(); }

}  // namespace velmo
