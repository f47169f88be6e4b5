// The components adapter's ProgID table (creation, failing factories, the
// switch-off list and the XMLHTTP order start-up relies on) and the XMLHTTP
// objects made through it.
#include <cstdlib>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/AutomationRegistry.h"
#include "platform/Components.h"
#include "support/ScopedEnv.h"

namespace velmo {
namespace {

// Shared factory: the object it makes reports the ProgID it was asked for, so Create passes on the
// caller's spelling, not the registered one.
std::unique_ptr<AutomationObject> Make(const std::string& id) { return std::make_unique<AutomationObject>(id); }

// An entry registered under one spelling answers lookups in any ASCII case. A longer ProgID that
// only begins with a registered one finds nothing, and so does the empty string. Once Unregister
// returns true, the entry can no longer be created.
TEST(AutomationRegistry, CreatesByProgIdIgnoringAsciiCase) {
    AutomationRegistry r;
    r.Register("VBScript.RegExp", Make);
    auto a = r.Create("vbscript.regexp");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->ProgId(), "vbscript.regexp");
    EXPECT_TRUE(r.IsRegistered("VBSCRIPT.REGEXP"));
    EXPECT_FALSE(r.Create("VBScript.RegExp.2"));
    EXPECT_FALSE(r.Create(""));
    EXPECT_TRUE(r.Unregister("VBScript.RegExp"));
    EXPECT_FALSE(r.Create("VBScript.RegExp"));
}

// A factory that returns null, one that throws, and an empty AutomationFactory must each make
// Create return no object, with no exception reaching the caller.
TEST(AutomationRegistry, FailingOrThrowingFactoryGivesNoObject) {
    AutomationRegistry r;
    r.Register("A.Null", [](const std::string&) { return std::unique_ptr<AutomationObject>(); });
    r.Register("A.Throw", [](const std::string&) -> std::unique_ptr<AutomationObject> {
        throw std::runtime_error("class not registered");
    });
    r.Register("A.Empty", AutomationFactory());
    EXPECT_FALSE(r.Create("A.Null"));
    EXPECT_FALSE(r.Create("A.Throw"));
    EXPECT_FALSE(r.Create("A.Empty"));
}

// DisabledProgIds splits on commas, trims spaces and tabs from each item, drops empty items and
// keeps the order. For example, " MSXML2.XMLHTTP ,Microsoft.XMLHTTP,,\tX.Y\t" yields three names.
TEST(AutomationRegistry, DisabledListIsParsedLeniently) {
    struct Case {
        const char* env;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"", {}},
        {",, ,", {}},
        {"MSXML2.XMLHTTP", {"MSXML2.XMLHTTP"}},
        {" MSXML2.XMLHTTP ,Microsoft.XMLHTTP,,\tX.Y\t", {"MSXML2.XMLHTTP", "Microsoft.XMLHTTP", "X.Y"}},
    };
    for (const Case& c : cases) {
        // The variable changes on every iteration, so the expectations hold only if
        // DisabledProgIds reads the environment at each call.
        test::ScopedEnv off("VELMO_DISABLE_PROGIDS", c.env);
        EXPECT_EQ(DisabledProgIds(), c.expected) << "env: '" << c.env << "'";
    }
}

// A switched-off entry stays registered but is not available, so Create refuses it while the other
// entries still work.
TEST(AutomationRegistry, SwitchedOffEntriesAreNotCreated) {
    AutomationRegistry r;
    r.Register("A.One", Make);
    r.Register("A.Two", Make);
    // The variable is set after both Register calls, so the switch-off takes effect at lookup
    // time, not at registration.
    test::ScopedEnv off("VELMO_DISABLE_PROGIDS", "a.one");  // case does not matter here either
    EXPECT_TRUE(r.IsRegistered("A.One"));
    EXPECT_FALSE(r.IsAvailable("A.One"));
    EXPECT_FALSE(r.Create("A.One"));
    EXPECT_TRUE(r.Create("A.Two"));
}

// CreateFirst tries kXmlHttpProgIds in order: MSXML2.XMLHTTP, Microsoft.XMLHTTP,
// ServerXMLHTTP.6.0, ServerXMLHTTP.5.0. It stops at the first object made. Switched-off entries
// still count as attempts: with the first two and 5.0 off, it makes 6.0 after 3 attempts. With all
// four off it reports 4 attempts and no object.
TEST(AutomationRegistry, CreateFirstKeepsTheFirstThatWorksAndCountsAttempts) {
    AutomationRegistry r;
    RegisterXmlHttpObjects(r);
    struct Case {
        const char* disabled;
        const char* expected;  // null: none
        int attempts;
    };
    const Case cases[] = {
        {"", "MSXML2.XMLHTTP", 1},
        {"MSXML2.XMLHTTP", "Microsoft.XMLHTTP", 2},
        {"MSXML2.XMLHTTP,Microsoft.XMLHTTP,MSXML2.ServerXMLHTTP.5.0", "MSXML2.ServerXMLHTTP.6.0", 3},
        {"MSXML2.XMLHTTP,Microsoft.XMLHTTP,MSXML2.ServerXMLHTTP.6.0", "MSXML2.ServerXMLHTTP.5.0", 4},
        {"MSXML2.XMLHTTP,Microsoft.XMLHTTP,MSXML2.ServerXMLHTTP.6.0,MSXML2.ServerXMLHTTP.5.0", nullptr, 4},
    };
    for (const Case& c : cases) {
        test::ScopedEnv off("VELMO_DISABLE_PROGIDS", c.disabled);
        int attempts = 0;
        auto object = r.CreateFirst(kXmlHttpProgIds, &attempts);
        EXPECT_EQ(attempts, c.attempts) << c.disabled;
        if (!c.expected) {
            EXPECT_FALSE(object) << c.disabled;
            continue;
        }
        ASSERT_TRUE(object) << c.disabled;
        EXPECT_EQ(object->ProgId(), c.expected);
        // Each object from RegisterXmlHttpObjects is an XmlHttpObject, not just an
        // AutomationObject.
        EXPECT_NE(dynamic_cast<XmlHttpObject*>(object.get()), nullptr);
    }
}

// The global registry already holds all four XMLHTTP ProgIDs without any registration in this
// test. The program holder starts empty, returns the object given to SetProgramXmlHttp, and is
// empty again after ReleaseProgramXmlHttp.
TEST(AutomationRegistry, GlobalTableHoldsTheXmlHttpEntriesAndTheHolderReleases) {
    for (std::string_view id : kXmlHttpProgIds) EXPECT_TRUE(AutomationRegistry::Global().IsRegistered(id)) << id;
    EXPECT_EQ(ProgramXmlHttp(), nullptr);
    SetProgramXmlHttp(AutomationRegistry::Global().Create("Microsoft.XMLHTTP"));
    ASSERT_NE(ProgramXmlHttp(), nullptr);
    EXPECT_EQ(ProgramXmlHttp()->ProgId(), "Microsoft.XMLHTTP");
    ReleaseProgramXmlHttp();
    EXPECT_EQ(ProgramXmlHttp(), nullptr);
    // An object of another kind never shows up as the XMLHTTP object.
    SetProgramXmlHttp(Make("VBScript.RegExp"));
    EXPECT_EQ(ProgramXmlHttp(), nullptr);
    // Releasing again keeps whatever SetProgramXmlHttp received from reaching later tests.
    ReleaseProgramXmlHttp();
}

// The maker decides what the four XMLHTTP ProgIDs make; no other ProgID
// gives an XMLHTTP object, and a failing maker gives none.
TEST(Components, XmlHttpObjectsComeFromTheMakerUnderTheirProgIds) {
    // A distinct subclass lets the test tell the maker's objects apart from those of the default
    // registration.
    struct Capable : XmlHttpObject {
        using XmlHttpObject::XmlHttpObject;
    };
    // From here on, the maker decides what the XMLHTTP ProgIDs produce. The lookup ignores case
    // and keeps the caller's spelling.
    MakeXmlHttpObjectsWith([](const std::string& id) { return std::make_unique<Capable>(id); });
    auto made = CreateXmlHttpObject("microsoft.xmlhttp");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->ProgId(), "microsoft.xmlhttp");
    EXPECT_NE(dynamic_cast<Capable*>(made.get()), nullptr);
    EXPECT_FALSE(CreateXmlHttpObject("ScriptControl"));
    {
        // The switch-off list applies to these helpers too. With the first two ProgIDs off,
        // CreateFirstXmlHttpObject reaches the third, ServerXMLHTTP.6.0.
        test::ScopedEnv off("VELMO_DISABLE_PROGIDS", "MSXML2.XMLHTTP,Microsoft.XMLHTTP");
        EXPECT_FALSE(CreateXmlHttpObject("MSXML2.XMLHTTP"));
        auto first = CreateFirstXmlHttpObject();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->ProgId(), "MSXML2.ServerXMLHTTP.6.0");
    }
    // A throwing maker must give no object from either helper, with no exception escaping.
    MakeXmlHttpObjectsWith([](const std::string&) -> std::unique_ptr<XmlHttpObject> {
        throw std::runtime_error("class not registered");
    });
    EXPECT_FALSE(CreateXmlHttpObject("MSXML2.XMLHTTP"));
    EXPECT_FALSE(CreateFirstXmlHttpObject());
    // Registers the XMLHTTP entries in the global table once more, after the maker was replaced
    // twice, so the global table holds RegisterXmlHttpObjects' entries for the tests that follow.
    RegisterXmlHttpObjects(AutomationRegistry::Global());
}

}  // namespace
}  // namespace velmo
