// ScriptObject: statements, expressions and calls with their results and
// failures, the control's properties, copies, and scripts that never end or
// take all memory.
#include <gtest/gtest.h>

#include "script/PrintText.h"

#include <cstdlib>
#include <thread>

#include "base/CodePage.h"
#include "platform/Components.h"
#include "script/ScriptLimits.h"
#include "script/ScriptObject.h"
#include "support/ScopedEnv.h"

namespace velmo {
namespace {

// ExecuteStatement and AddCode both add definitions to the same engine, so later Eval and Run
// calls can use n, add and twice; add("4", "2") giving "42" shows the two values are joined as
// text, not added as numbers.
TEST(ScriptObject, StatementsDefineWhatLaterCallsUse) {
    ScriptObject s;
    EXPECT_TRUE(s.ExecuteStatement("var n = 40; function add(a, b) { return a + b; }"));
    EXPECT_FALSE(ScriptLastErrorSet());
    EXPECT_EQ(s.Eval("n + 2"), Text("42"));
    EXPECT_EQ(s.Run("add", "4", "2"), Text("42"));  // values arrive as strings
    s.AddCode("function twice(x) { return x + x; }");
    EXPECT_FALSE(ScriptLastErrorSet());
    // The GBK bytes of one character go in and come back doubled, so text passes into the engine
    // and back out unchanged.
    EXPECT_EQ(s.Run("twice", Gbk("歌")), Gbk("歌歌"));
}

// Each case pins how a script value becomes Text: numbers in their shortest decimal form,
// undefined and null as empty text, arrays joined with commas, and objects through their own
// toString.
TEST(ScriptObject, ResultsBecomeTexts) {
    struct Case {
        const char* expression;
        Text expected;
    } cases[] = {
        {"1 + 2", "3"},
        {"0.5 * 3", "1.5"},
        {"'a' + 'b'", "ab"},
        {"true", "true"},
        {"undefined", ""},
        {"null", ""},
        {"[1, 2]", "1,2"},
        {"({ toString: function () { return 'obj'; } })", "obj"},
    };
    ScriptObject s;
    for (const auto& c : cases) {
        // One loop runs every case, so the trace labels a failure with the expression that caused
        // it.
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(s.Eval(c.expression), c.expected);
        // A good call must also leave no error behind, not just return the right text.
        EXPECT_FALSE(ScriptLastErrorSet());
    }
    // GBK in, GBK out; characters GBK lacks come back as '?'.
    EXPECT_EQ(s.Eval(Gbk("'中文' + '，' + 'ab'")), Gbk("中文，ab"));
    // The length is 2, not the 4 GBK bytes, so the engine works on decoded characters rather than
    // raw bytes.
    EXPECT_EQ(s.Eval(Gbk("'中文'.length")), Text("2"));
    // The surrogate pair is one character with no GBK form, and it becomes a single '?' rather
    // than two.
    EXPECT_EQ(s.Eval("'\\ud83d\\ude00x'"), Text("?x"));
    // A lone high surrogate is not valid text at all; it is still replaced with '?' and the call
    // does not fail.
    EXPECT_EQ(s.Eval("String.fromCharCode(0xd800) + 'y'"), Text("?y"));
}

// Every kind of failure yields an empty Text and sets the thread's last error with a non-empty
// message, from parsing through to a toString that throws while the result is being converted.
TEST(ScriptObject, FailuresYieldEmptyValuesAndSetTheLastError) {
    ScriptObject s;
    struct Case {
        const char* what;
        std::function<Text(ScriptObject&)> call;
    } cases[] = {
        {"syntax error", [](ScriptObject& o) { return Text(o.ExecuteStatement("var = ;") ? "ok" : ""); }},
        {"thrown error", [](ScriptObject& o) { return o.Eval("(function () { throw new Error('boom'); })()"); }},
        {"unknown name", [](ScriptObject& o) { return o.Eval("nosuchname + 1"); }},
        {"no such function", [](ScriptObject& o) { return o.Run("nosuchfunction", "x"); }},
        {"not a function", [](ScriptObject& o) { o.ExecuteStatement("var notfn = 3;"); return o.Run("notfn"); }},
        {"throwing toString", [](ScriptObject& o) { return o.Eval("({ toString: function () { throw 1; } })"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The syntax-error lambda turns false into empty text, so every case compares against the
        // same Text().
        EXPECT_EQ(c.call(s), Text());
        EXPECT_TRUE(ScriptLastErrorSet());
        EXPECT_FALSE(ScriptLastErrorMessage().empty());
        // The next good call clears the state.
        EXPECT_EQ(s.Eval("1"), Text("1"));
        EXPECT_FALSE(ScriptLastErrorSet());
    }
    s.Eval("(function () { throw new TypeError('bad value'); })()");
    // The message has the form "Name: message", built from the thrown error object.
    EXPECT_EQ(ScriptLastErrorMessage(), Text("TypeError: bad value"));
}

// The last error belongs to each thread: a failure on a second thread, with its own object, is
// seen there and nowhere else.
TEST(ScriptObject, LastErrorIsPerThread) {
    ScriptObject s;
    s.Eval("1");
    ASSERT_FALSE(ScriptLastErrorSet());
    bool otherSawError = false;
    std::thread([&] {
        ScriptObject t;
        t.Eval("throw 1");
        otherSawError = ScriptLastErrorSet();
    }).join();
    EXPECT_TRUE(otherSawError);
    EXPECT_FALSE(ScriptLastErrorSet());
}

// Run passes arguments only up to the first absent one, and empty strings still count as present;
// all six values get through when none is absent.
TEST(ScriptObject, RunPassesTheLeadingRunOfGivenValues) {
    ScriptObject s;
    ASSERT_TRUE(s.ExecuteStatement(
        "function count() { return arguments.length + ':' + Array.prototype.join.call(arguments, '|'); }"));
    EXPECT_EQ(s.Run("count"), Text("0:"));
    EXPECT_EQ(s.Run("count", "x"), Text("1:x"));
    // The nullopt in second place ends the list, so "z" is never passed and the count is 1.
    EXPECT_EQ(s.Run("count", "x", std::nullopt, "z"), Text("1:x"));
    EXPECT_EQ(s.Run("count", "", ""), Text("2:|"));
    EXPECT_EQ(s.Run("count", "1", "2", "3", "4", "5", "6"), Text("6:1|2|3|4|5|6"));
}

// Values given to Run reach the function as data, so quotes, backslashes, closing tags and control
// characters all come back byte for byte.
TEST(ScriptObject, RunValuesAreDataNeverCode) {
    ScriptObject s;
    ASSERT_TRUE(s.ExecuteStatement("var hit = 0; function echo(v) { return v; }"));
    const Text hostile[] = {
        "');hit=1;('",
        "\");hit=1;(\"",
        "\\');hit=1;//",
        "a\\b\\\\c\"d'e",
        "</script>\n\r\t",
        Gbk("中文\"引号\"'"),
    };
    for (const Text& v : hostile) {
        SCOPED_TRACE(v.str());
        EXPECT_EQ(s.Run("echo", v), v);
        EXPECT_FALSE(ScriptLastErrorSet());
    }
    // hit is still 0, so none of the hit=1 fragments inside the values ran.
    EXPECT_EQ(s.Eval("hit"), Text("0"));
    // Nor is the function name pasted into code.
    EXPECT_EQ(s.Run("echo(1);hit=1;echo", "x"), Text());
    EXPECT_EQ(s.Eval("hit"), Text("0"));
}

TEST(ScriptObject, LanguageProperty) {
    ScriptObject s;
    // Called with no argument, Language() writes the default language and returns it.
    EXPECT_EQ(s.Language(), Text("JScript"));
    ASSERT_TRUE(s.ExecuteStatement("var kept = 1;"));
    EXPECT_EQ(s.Language(7), Text("JScript"));  // other kinds write nothing
    // kept is still defined, so a kind that writes nothing also leaves the engine as it was.
    EXPECT_EQ(s.Eval("kept"), Text("1"));

    // VBScript is accepted as the language but code in it fails quietly.
    EXPECT_EQ(s.Language(1), Text("vbs"));
    EXPECT_FALSE(s.ExecuteStatement("Dim x"));
    EXPECT_EQ(s.Eval("1 + 1"), Text());
    EXPECT_TRUE(ScriptLastErrorSet());
    EXPECT_EQ(s.Run("anything", "x"), Text());
    // 5 is another kind that writes nothing, so the language stays "vbs".
    EXPECT_EQ(s.Language(5), Text("vbs"));

    // Language() switches back to JScript, with a fresh engine.
    EXPECT_EQ(s.Language(), Text("JScript"));
    EXPECT_EQ(s.Eval("1 + 1"), Text("2"));
    // kept is gone after switching back, so the definitions made earlier did not survive the new
    // engine.
    EXPECT_EQ(s.Eval("typeof kept"), Text("undefined"));
}

// Each property call writes its argument when one is given and returns the value then in force; a
// refused value (a negative Timeout, State 3) keeps the old value and sets the last error.
TEST(ScriptObject, ControlProperties) {
    ScriptObject s;
    EXPECT_EQ(s.Timeout(), -1);  // omitted writes -1
    EXPECT_EQ(s.Timeout(2500), 2500);
    EXPECT_EQ(s.Timeout(-7), 2500);  // refused, the old value stays
    EXPECT_TRUE(ScriptLastErrorSet());
    EXPECT_EQ(s.State(), 0);
    EXPECT_EQ(s.State(1), 1);
    // State takes 0 and 1 here; 3 is refused and the 1 written before stays.
    EXPECT_EQ(s.State(3), 1);
    EXPECT_TRUE(ScriptLastErrorSet());
    EXPECT_EQ(s.State(), 1);
    EXPECT_TRUE(s.AllowUI());
    EXPECT_FALSE(s.AllowUI(false));
    EXPECT_FALSE(s.AllowUI());
    EXPECT_EQ(s.SitehWnd(), 0);
    EXPECT_EQ(s.SitehWnd(4242), 4242);
    EXPECT_EQ(s.SitehWnd(), 4242);
    // The last error was set by the refused State(3); the good AllowUI and SitehWnd calls since
    // then cleared it.
    EXPECT_FALSE(ScriptLastErrorSet());
}

TEST(ScriptObject, ResetDiscardsTheScriptState) {
    ScriptObject s;
    ASSERT_TRUE(s.ExecuteStatement("function f() { return 'f'; }"));
    s.Timeout(1234);
    s.Reset();
    EXPECT_FALSE(ScriptLastErrorSet());
    // f is gone after Reset, so Run fails like any call to an unknown name.
    EXPECT_EQ(s.Run("f"), Text());
    EXPECT_TRUE(ScriptLastErrorSet());
    EXPECT_EQ(s.Eval("typeof f"), Text("undefined"));
    EXPECT_EQ(s.Timeout(1234), 1234);
}

// Copying or assigning a ScriptObject shares one engine: the copies have the same handle and see
// the same variables, while each object still counts once in ComponentScopeDepth.
TEST(ScriptObject, CopiesShareTheEngine) {
    const int before = ComponentScopeDepth();
    {
        ScriptObject a;
        EXPECT_EQ(ComponentScopeDepth(), before + 1);
        ScriptObject b(a);
        // The copy adds a level of its own, even though the engine is shared.
        EXPECT_EQ(ComponentScopeDepth(), before + 2);
        EXPECT_EQ(a.ScriptHandle(), b.ScriptHandle());
        ASSERT_TRUE(a.ExecuteStatement("var shared = 'yes';"));
        EXPECT_EQ(b.Eval("shared"), Text("yes"));
        b.Timeout(300);
        EXPECT_EQ(a.Timeout(300), 300);

        ScriptObject c;
        EXPECT_NE(c.ScriptHandle(), a.ScriptHandle());
        EXPECT_EQ(c.Eval("typeof shared"), Text("undefined"));
        // Assignment replaces c's own engine with a's, so c now sees shared.
        c = a;
        EXPECT_EQ(c.Eval("shared"), Text("yes"));
        std::shared_ptr<void> handle = a.ScriptHandle();
        a = ScriptObject();
        // Replacing a drops only a's reference; b still holds the same engine.
        EXPECT_EQ(b.ScriptHandle(), handle);  // the engine lives while referred to
    }
    // Once all the objects are gone the depth is back where it started, so every level opened by
    // construction, copy or assignment was closed again.
    EXPECT_EQ(ComponentScopeDepth(), before);
}

// Scripts that never finish end with an error under a short Timeout, and the
// engine stays usable.
TEST(ScriptObject, EndlessScriptsStopAtTheTimeout) {
    // The cases are a plain loop, loops whose catch swallows the stop, a finally that starts the
    // loop again through recursion, code started through eval, and built-ins whose time is spent
    // in native code.
    const char* endless[] = {
        "while (1) {}",
        "for (;;) { try { while (1) {} } catch (e) {} }",
        "function r() { try { for (;;) {} } finally { r(); } } r();",
        "for (;;) { try { eval('while (1) {}'); } catch (e) {} }",
        // Built-ins that run natively, without the interpreter's checks.
        "new Array(1e9).join('x')",
        "/(a+)+b/.test(new Array(40).join('a'))",
    };
    for (const char* code : endless) {
        SCOPED_TRACE(code);
        ScriptObject s;
        // 150 ms keeps each of the six cases short.
        s.Timeout(150);
        EXPECT_FALSE(s.ExecuteStatement(code));
        // The message must mention the timeout, so the script ended because it ran out of time and
        // not because of some other error.
        EXPECT_NE(ScriptLastErrorMessage().str().find("timeout"), std::string::npos)
            << ScriptLastErrorMessage().str();
        // A new evaluation works after the stop, so the engine can still be used.
        EXPECT_EQ(s.Eval("6 * 7"), Text("42"));
    }
}

TEST(ScriptObject, EngineSpecificGlobalsAreNotThere) {
    ScriptObject s;
    // Scripts do not see the engine's own global object.
    EXPECT_EQ(s.Eval("typeof Duktape"), Text("undefined"));
}

TEST(ScriptObject, RunOfAnEndlessFunctionStopsToo) {
    ScriptObject s;
    s.Timeout(150);
    ASSERT_TRUE(s.ExecuteStatement("function spin(x) { while (true) { x += 1; } }"));
    // Run is held to the same time limit as ExecuteStatement.
    EXPECT_EQ(s.Run("spin", "0"), Text());
    EXPECT_TRUE(ScriptLastErrorSet());
    EXPECT_EQ(s.Eval("'still' + ' here'"), Text("still here"));
}

TEST(ScriptObject, ThrownValueWhoseMessageNeverEnds) {
    ScriptObject s;
    s.Timeout(150);
    // Turning the thrown object into a message calls its toString, which loops forever; the time
    // limit also covers that step, so the call still ends and the engine stays usable.
    EXPECT_FALSE(s.ExecuteStatement("throw { toString: function () { while (1) {} } };"));
    EXPECT_TRUE(ScriptLastErrorSet());
    EXPECT_EQ(s.Eval("1"), Text("1"));
}

// Each script grows memory without limit (doubling a string, pushing 4 KiB blocks, adding keys, or
// asking for one 100 MiB string) and must end with an allocation error rather than a timeout.
TEST(ScriptObject, UnboundedAllocationEndsAtTheMemoryCap) {
    const char* hungry[] = {
        "(function () { var s = 'xy'; for (;;) s = s + s; })()",
        "(function () { var a = []; for (var i = 0;; i++) a.push('block' + i + 'x'.repeat(4096)); })()",
        "(function () { var o = {}; for (var i = 0;; i++) o['k' + i] = [i, i, i]; })()",
        "'x'.repeat(100 * 1024 * 1024)",
    };
    for (const char* code : hungry) {
        SCOPED_TRACE(code);
        ScriptObject s;
        // The longest limit there is: far beyond what reaching the cap takes,
        // even in a sanitizer build on a busy machine (37 s was seen there).
        s.Timeout(script_limits::kHardCeilingMs);
        EXPECT_FALSE(s.ExecuteStatement(code));
        // "alloc" in the message tells the memory cap apart from the time limit, which is set very
        // high here.
        EXPECT_NE(ScriptLastErrorMessage().str().find("alloc"), std::string::npos)
            << ScriptLastErrorMessage().str();
        // What the script held is garbage now; the engine goes on.
        EXPECT_EQ(s.Eval("'ok'.repeat(2)"), Text("okok"));
    }
}

// With the control turned off through the environment variable, construction sets the last error
// and the handle is null; every call then returns empty text, false or zero, and no level is left
// open.
TEST(ScriptObject, WithoutTheControlEveryCallFailsQuietly) {
    test::ScopedEnv env("VELMO_DISABLE_PROGIDS", "ScriptControl");
    const int before = ComponentScopeDepth();
    {
        ScriptObject s;
        EXPECT_TRUE(ScriptLastErrorSet());
        EXPECT_EQ(s.ScriptHandle(), nullptr);
        EXPECT_FALSE(s.ExecuteStatement("var a = 1;"));
        EXPECT_EQ(s.Eval("1"), Text());
        EXPECT_EQ(s.Run("f", "x"), Text());
        EXPECT_EQ(s.Language(), Text());
        // With no control, Timeout returns 0 rather than the value given.
        EXPECT_EQ(s.Timeout(100), 0);
        EXPECT_FALSE(s.AllowUI(true));
        EXPECT_TRUE(ScriptLastErrorSet());
        // RunJiami also returns empty text when no control can be made.
        EXPECT_EQ(RunJiami("UFhDQFJ1f3lpFx8HAwU=", "abc"), Text());
    }
    EXPECT_EQ(ComponentScopeDepth(), before);
    // The variable is unset before the last object is made, so that object finds the control again
    // and works.
    env.Unset("VELMO_DISABLE_PROGIDS");
    ScriptObject s;
    EXPECT_EQ(s.Eval("1"), Text("1"));
}

}  // namespace
}  // namespace velmo
