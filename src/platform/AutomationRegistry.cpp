// The ProgID table and its switch-off list.
#include "platform/AutomationRegistry.h"

#include <cstdlib>

#include "base/Ascii.h"

namespace velmo {

// Each call re-reads the variable, so every Create and IsAvailable sees its current value with no
// restart.
std::vector<std::string> DisabledProgIds() {
    std::vector<std::string> out;
    const char* env = std::getenv("VELMO_DISABLE_PROGIDS");
    if (!env) return out;
    for (std::string_view name : ListItems(env)) out.emplace_back(name);
    return out;
}

bool ProgIdSwitchedOff(std::string_view progId) {
    // Matching ignores ASCII case, so an entry of "msxml2.xmlhttp" switches off "MSXML2.XMLHTTP".
    for (const std::string& off : DisabledProgIds())
        if (AsciiEqualNoCase(off, progId)) return true;
    return false;
}

AutomationRegistry& AutomationRegistry::Global() {
    // The lambda runs once, on the first call to Global, so the four XMLHTTP entries are present
    // before any caller sees the table.
    static AutomationRegistry registry = [] {
        AutomationRegistry r;
        RegisterXmlHttpObjects(r);
        return r;
    }();
    return registry;
}

void AutomationRegistry::Register(std::string_view progId, AutomationFactory factory) {
    // Keys are folded to lower case, so registering "Microsoft.XMLHTTP" and then
    // "microsoft.xmlhttp" replaces the first factory instead of adding a second entry.
    entries_[AsciiLower(progId)] = std::move(factory);
}

bool AutomationRegistry::Unregister(std::string_view progId) {
    return entries_.erase(AsciiLower(progId)) > 0;
}

bool AutomationRegistry::IsRegistered(std::string_view progId) const {
    return entries_.count(AsciiLower(progId)) > 0;
}

bool AutomationRegistry::IsAvailable(std::string_view progId) const {
    return IsRegistered(progId) && !ProgIdSwitchedOff(progId);
}

std::unique_ptr<AutomationObject> AutomationRegistry::Create(std::string_view progId) const {
    auto it = entries_.find(AsciiLower(progId));
    // An entry may hold an empty function, which would throw if called, so it is treated like an
    // unknown ProgID.
    if (it == entries_.end() || !it->second || ProgIdSwitchedOff(progId)) return nullptr;
    try {
        // The factory gets the caller's spelling, not the folded key, so the object's ProgId keeps
        // the case it was asked for with.
        return it->second(std::string(progId));
    } catch (...) {
        return nullptr;
    }
}

std::unique_ptr<AutomationObject> AutomationRegistry::CreateFirst(
    std::span<const std::string_view> progIds, int* attempts) const {
    int tried = 0;
    std::unique_ptr<AutomationObject> object;
    for (std::string_view id : progIds) {
        // Every ProgID counts, even unknown or switched-off ones: with the first two switched off
        // and the third succeeding, attempts is 3.
        ++tried;
        object = Create(id);
        if (object) break;
    }
    if (attempts) *attempts = tried;
    return object;
}

void RegisterXmlHttpObjects(AutomationRegistry& registry) {
    for (std::string_view id : kXmlHttpProgIds) {
        registry.Register(id, [](const std::string& progId) -> std::unique_ptr<AutomationObject> {
            return std::make_unique<XmlHttpObject>(progId);
        });
    }
}

}  // namespace velmo
