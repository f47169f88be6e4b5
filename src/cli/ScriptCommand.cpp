// The rule workbench's "script" command: the stored site script's jiami, its
// encoder, and expressions or calls in a script engine of their own.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliSupport.h"
#include "base/CodePage.h"
#include "script/JiamiEncoder.h"
#include "script/ScriptObject.h"
#include "sites/Sites.h"
#include "text/TextOps.h"

namespace velmo::cli {
namespace {

constexpr const char* kScriptUsage =
    "  script jiami A B | script jiami --file PAGE\n"
    "        RunJiami(A, B); with --file the two arguments are taken from the page's\n"
    "        script call, between the markers of site 5's file (rule.script)\n"
    "  script encode PLAIN KEY     the A that makes jiami(A, KEY) give PLAIN\n"
    "  script eval [--timeout MS] [--file SCRIPT] EXPRESSION\n"
    "  script run [--timeout MS] [--file SCRIPT] NAME [VALUE...]   (at most six values)\n"
    "        SCRIPT is executed first; a script error exits 1 with the message on stderr";

// Prints the result, or the engine's error and exit status 1.
int Finish(const Text& result, const CommonOptions& o) {
    // The engine's error is checked before the result is used, so a failed call exits 1 with only
    // the message on stderr and nothing on stdout; the message is converted from GBK to UTF-8 and
    // passed through TerminalText before printing.
    if (ScriptLastErrorSet()) {
        std::fprintf(stderr, "script error: %s\n", TerminalText(Utf8FromGbk(ScriptLastErrorMessage().view())).c_str());
        return 1;
    }
    PrintText(result.view(), o);
    return 0;
}

// pos still holds the sub-command name at index 0, so a size of 1 means no further positionals and
// a size of 3 means A and B.
int Jiami(const std::vector<std::string>& pos, const std::optional<std::string>& page, const CommonOptions& o) {
    Text a, b;
    if (page) {
        if (pos.size() != 1) throw UsageError("script jiami --file PAGE takes no other arguments");
        // The call's markers and separator as site 5's file gives them.
        const RuleValues& site = sites::CodeValues(sites::kQingfengSite);
        const Markers& call = site.MarkersOf("script");
        // Only the text between the first left and right markers of the page is used; it is split
        // on the separator, and parts beyond the second are ignored.
        const Text args = TextBetween(Text(ReadFileBytes(*page)), call.left, call.right);
        const ValueList<Text> parts = SplitText(args, site.TextOf("script_separator"));
        // Fewer than two parts means the page has no call of the form LEFT A SEP B RIGHT; the
        // message spells that form out with the site's own markers.
        if (parts.size() < 2)
            throw UsageError("no " + call.left.str() + "A" + site.TextOf("script_separator").str() + "B" +
                             call.right.str() + " call in " + *page);
        a = parts[0];
        b = parts[1];
    } else {
        if (pos.size() != 3) throw UsageError("script jiami needs A and B");
        a = ArgText(pos[1], o);
        b = ArgText(pos[2], o);
    }
    return Finish(RunJiami(a, b), o);
}

// Options are read before the positionals so they are taken out of args first. Up to 8 positionals
// covers "run NAME" plus six values.
int ScriptCommand(Args& args) {
    const CommonOptions o = args.Common();
    const std::optional<std::string> file = args.Option("--file");
    const std::optional<int> timeout = args.IntOption("--timeout");
    const auto pos = args.Positionals(1, 8);
    const std::string& sub = pos[0];
    // --timeout is rejected for jiami and encode, since those never create a script engine.
    if (timeout && sub != "eval" && sub != "run")
        throw UsageError("--timeout does not apply to 'script " + sub + "'");
    if (sub == "jiami") return Jiami(pos, file, o);
    if (sub == "encode") {
        // encode has no --file form, so a --file given here is a usage error, like a wrong count.
        if (file || pos.size() != 3) throw UsageError("script encode needs PLAIN and KEY");
        PrintText(JiamiEncode(ArgText(pos[1], o), ArgText(pos[2], o)).view(), o);
        return 0;
    }
    if (sub == "eval" || sub == "run") {
        // eval takes exactly one expression; run takes NAME and any number of values, capped at
        // six by the positional limit above.
        if (pos.size() < 2 || (sub == "eval" && pos.size() > 2)) throw UsageError("wrong number of arguments");
        // Each eval or run gets a fresh engine, so nothing carries over from an earlier
        // invocation.
        ScriptObject engine;
        if (timeout) engine.Timeout(*timeout);
        // When the file's statements fail, Finish reports the engine's error from them and the
        // expression or call is never attempted.
        if (file && !engine.ExecuteStatement(Text(ReadFileBytes(*file)))) return Finish(Text(), o);
        if (sub == "eval") return Finish(engine.Eval(ArgText(pos[1], o)), o);
        // Values not given stay empty optionals. For example, "run f x y" fills v[0] and v[1] and
        // passes four absent values.
        std::optional<Text> v[6];
        for (size_t i = 2; i < pos.size(); ++i) v[i - 2] = ArgText(pos[i], o);
        return Finish(engine.Run(ArgText(pos[1], o), v[0], v[1], v[2], v[3], v[4], v[5]), o);
    }
    throw UsageError("unknown script command '" + sub + "'");
}

// Registered during static initialization, before main looks the command up.
const CommandRegistrar reg("script", kScriptUsage, &ScriptCommand);

}  // namespace
}  // namespace velmo::cli
