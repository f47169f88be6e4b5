// Automation objects created by ProgID: a table from ProgID to a factory that
// may fail, standing in for the platform's object registration. The
// environment variable VELMO_DISABLE_PROGIDS (comma-separated ProgIDs) switches
// entries off, so start-up can be tried on a "system" that lacks them.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// Base of every object the registry hands out; it remembers the ProgID it
// was created under.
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

// The program-wide XMLHTTP request object. The player's fetches run their
// requests on it; start-up only needs it to exist.
class XmlHttpObject : public AutomationObject {
public:
    using AutomationObject::AutomationObject;
};

// Makes one object for the ProgID it is given; returns null when creation fails.
using AutomationFactory = std::function<std::unique_ptr<AutomationObject>(const std::string& progId)>;

// The ProgIDs start-up tries, in order, for the XMLHTTP object.
inline constexpr std::array<std::string_view, 4> kXmlHttpProgIds = {
    "MSXML2.XMLHTTP", "Microsoft.XMLHTTP", "MSXML2.ServerXMLHTTP.6.0", "MSXML2.ServerXMLHTTP.5.0"};

// The ProgIDs named in VELMO_DISABLE_PROGIDS (blanks around names ignored,
// empty names dropped), read afresh at each call.
std::vector<std::string> DisabledProgIds();
// Whether DisabledProgIds names the ProgID (in any letter case).
bool ProgIdSwitchedOff(std::string_view progId);

class AutomationRegistry {
public:
    // The process-wide table, holding the standard entries.
    static AutomationRegistry& Global();

    // Adds or replaces an entry. ProgIDs compare without regard to ASCII case,
    // as the platform's registration does.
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

// The holder of the program-wide XMLHTTP object: empty until start-up
// creates it, emptied by the exit routine.
XmlHttpObject* ProgramXmlHttp();
void SetProgramXmlHttp(std::unique_ptr<AutomationObject> object);  // null empties it
void ReleaseProgramXmlHttp();

}  // namespace velmo
