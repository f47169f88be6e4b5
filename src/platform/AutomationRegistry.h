// The adapter's own table from ProgID to a factory that may fail, behind
// platform/Components.h: only the adapter and its test include this header;
// the rest of the program asks Components.h. ProgIDs compare without regard
// to ASCII case; VELMO_DISABLE_PROGIDS switches entries off.
//
// Threading and re-entry: the table is not locked; it is filled and read on
// the thread that runs start-up. A factory runs on the creating thread and
// may not call back into the table.
//
// Ownership and lifetime: the table owns its factories; Create hands the new
// object to the caller. The process-wide table lives until the process ends.
//
// Errors: creation never throws. An unknown or switched-off ProgID, an empty
// factory, a factory that returns null or one that throws all give null.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Components.h"

namespace velmo {

// Makes one object for the ProgID it is given; returns null when creation fails.
using AutomationFactory = std::function<std::unique_ptr<AutomationObject>(const std::string& progId)>;

// The ProgIDs named in VELMO_DISABLE_PROGIDS (blanks around names ignored,
// empty names dropped), read afresh at each call.
std::vector<std::string> DisabledProgIds();
// Whether DisabledProgIds names the ProgID (in any letter case).
bool ProgIdSwitchedOff(std::string_view progId);

class AutomationRegistry {
public:
    // The process-wide table; it starts with the four XMLHTTP entries.
    static AutomationRegistry& Global();

    // Adds or replaces an entry; the ProgID's letter case does not matter.
    void Register(std::string_view progId, AutomationFactory factory);
    bool Unregister(std::string_view progId);
    bool IsRegistered(std::string_view progId) const;
    // Registered and not switched off.
    bool IsAvailable(std::string_view progId) const;

    // A new object, or null when the ProgID is unknown, switched off, or its
    // factory fails (a throwing factory counts as failing).
    std::unique_ptr<AutomationObject> Create(std::string_view progId) const;

    // Tries the ProgIDs in order and returns the first object created;
    // `attempts` (when given) receives how many creations were tried.
    std::unique_ptr<AutomationObject> CreateFirst(std::span<const std::string_view> progIds,
                                                  int* attempts = nullptr) const;

private:
    std::map<std::string, AutomationFactory> entries_;  // key: ProgID folded to lower case
};

// Registers the four XMLHTTP ProgIDs with a factory making XmlHttpObject.
void RegisterXmlHttpObjects(AutomationRegistry& registry);

}  // namespace velmo
