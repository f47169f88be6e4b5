// The rule workbench's "text" command (the text operations and codecs, one
// sub-command each) and the "decode" command (the list-address decoder).
#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliSupport.h"
#include "text/Codecs.h"
#include "text/ListAddress.h"
#include "text/TextOps.h"

namespace velmo::cli {
namespace {

constexpr const char* kTextUsage =
    "  text between [-i] [--start N] SOURCE LEFT RIGHT\n"
    "  text find [-i] [--start N] TEXT SUB\n"
    "  text rfind [-i] [--end N] TEXT SUB\n"
    "  text replace [--start N] [--count N] [--case-sensitive] TEXT SUB [REPLACEMENT]\n"
    "  text split [--max N] TEXT [DELIMITER]\n"
    "  text trim TEXT | text remove-spaces TEXT | text to-int TEXT\n"
    "  text percent-decode [--utf8] TEXT | text base64-decode TEXT\n"
    "  text hex-to-int TEXT | text crc32 TEXT";

constexpr const char* kDecodeUsage = "  decode VALUE";

// The sub-command options, taken out before the positionals so that an
// option given to a sub-command that has no use for it is a usage error.
struct TextOptions {
    // The booleans are flags; the optionals are numeric options whose absence lets each
    // sub-command choose its own default.
    bool ignoreCase = false;
    bool caseSensitive = false;
    bool utf8 = false;
    std::optional<int> start, end, count, max;
};

// Throws only when the option was given and the sub-command does not accept it; an absent option
// is always fine.
void Allow(bool given, const char* option, const std::string& sub, bool allowed) {
    if (given && !allowed) throw UsageError("option " + std::string(option) + " does not apply to '" + sub + "'");
}

void PrintNumber(long long v) { std::printf("%lld\n", v); }

// Prints decoded bytes: with --hex every byte; otherwise as text, which ends
// at the first zero byte (as the program's own ToText does), with a note when
// bytes were left out.
void PrintBytes(const Bytes& b, const CommonOptions& o) {
    // With --hex, PrintText shows every byte, zeros included, so no note is needed.
    if (o.hex) {
        PrintText(b.view(), o);
        return;
    }
    const Text t = ToText(b);
    PrintText(t.view(), o);
    // Example: 5 decoded bytes with a zero at index 2 print 2 bytes as text, and the note reports
    // 3 bytes left out.
    if (static_cast<size_t>(t.size()) < b.size())
        std::fprintf(stderr, "note: %zu bytes from the first zero byte on are not shown; use --hex\n",
                     b.size() - static_cast<size_t>(t.size()));
}

// One sub-command's arguments, read as texts as they are needed.
struct TextRun {
    // References into TextCommand's locals, valid only while one sub-command's run function
    // executes.
    const std::vector<std::string>& pos;
    const CommonOptions& o;
    const TextOptions& t;
    // Each argument is converted by ArgText (-e, --raw) only when the sub-command reads it.
    Text text(size_t i) const { return ArgText(pos[i], o); }
};

struct TextSubCommand {
    const char* name;
    // Bounds on positionals counted after the sub-command name has been removed.
    size_t minArgs, maxArgs;
    void (*run)(const TextRun& r);
};

// Defaults differ by operation: between starts at 0, find and replace at 1, rfind searches up to
// INT_MAX, and replace and split use kAll when no count or maximum is given.
const TextSubCommand kTextSubCommands[] = {
    {"between", 3, 3,
     [](const TextRun& r) {
         PrintText(TextBetween(r.text(0), r.text(1), r.text(2), r.t.start.value_or(0), r.t.ignoreCase).view(), r.o);
     }},
    {"find", 2, 2,
     [](const TextRun& r) { PrintNumber(FindText(r.text(0), r.text(1), r.t.start.value_or(1), r.t.ignoreCase)); }},
    {"rfind", 2, 2,
     [](const TextRun& r) {
         PrintNumber(FindTextReverse(r.text(0), r.text(1), r.t.end.value_or(INT_MAX), r.t.ignoreCase));
     }},
    {"replace", 2, 3,
     [](const TextRun& r) {
         // An omitted REPLACEMENT is passed as the empty text.
         const Text replacement = r.pos.size() > 2 ? r.text(2) : Text();
         PrintText(ReplaceText(r.text(0), r.text(1), replacement, r.t.start.value_or(1), r.t.count.value_or(kAll),
                               r.t.caseSensitive)
                       .view(),
                   r.o);
     }},
    {"split", 1, 2,
     [](const TextRun& r) {
         // split uses "," as its delimiter when DELIMITER is omitted.
         const Text delimiter = r.pos.size() > 1 ? r.text(1) : Text(",");
         PrintList(SplitText(r.text(0), delimiter, r.t.max.value_or(kAll)), r.o);
     }},
    {"trim", 1, 1, [](const TextRun& r) { PrintText(TrimText(r.text(0)).view(), r.o); }},
    {"remove-spaces", 1, 1, [](const TextRun& r) { PrintText(RemoveSpaces(r.text(0)).view(), r.o); }},
    {"to-int", 1, 1, [](const TextRun& r) { PrintNumber(ToInt(r.text(0))); }},
    {"percent-decode", 1, 1, [](const TextRun& r) { PrintText(PercentDecode(r.text(0), r.t.utf8).view(), r.o); }},
    {"base64-decode", 1, 1, [](const TextRun& r) { PrintBytes(Base64Decode(r.text(0)), r.o); }},
    {"hex-to-int", 1, 1, [](const TextRun& r) { PrintNumber(HexToInt(r.text(0))); }},
    {"crc32", 1, 1, [](const TextRun& r) { PrintNumber(TextCrc32(r.text(0))); }},
};

int TextCommand(Args& args) {
    const CommonOptions o = args.Common();
    TextOptions t;
    // Every option is taken out of args before Positionals, so none of them can be mistaken for a
    // text argument.
    t.ignoreCase = args.Flag("-i");
    t.caseSensitive = args.Flag("--case-sensitive");
    t.utf8 = args.Flag("--utf8");
    t.start = args.IntOption("--start");
    t.end = args.IntOption("--end");
    t.count = args.IntOption("--count");
    t.max = args.IntOption("--max");
    // Up to 4 covers the name plus between's three texts. The name is then erased so pos[0] is the
    // sub-command's first argument, matching TextRun's indexes.
    std::vector<std::string> pos = args.Positionals(1, 4);
    const std::string sub = pos[0];
    pos.erase(pos.begin());

    // The option checks run before the name is looked up. Example: "text trim -i x" fails with
    // "option -i does not apply to 'trim'".
    const bool search = sub == "between" || sub == "find" || sub == "rfind";
    Allow(t.ignoreCase, "-i", sub, search);
    Allow(t.start.has_value(), "--start", sub, sub == "between" || sub == "find" || sub == "replace");
    Allow(t.end.has_value(), "--end", sub, sub == "rfind");
    Allow(t.count.has_value(), "--count", sub, sub == "replace");
    Allow(t.caseSensitive, "--case-sensitive", sub, sub == "replace");
    Allow(t.max.has_value(), "--max", sub, sub == "split");
    Allow(t.utf8, "--utf8", sub, sub == "percent-decode");

    // A linear search by name; the arity check comes only after a match, so an unknown name is
    // reported as unknown.
    for (const TextSubCommand& c : kTextSubCommands) {
        if (sub != c.name) continue;
        if (pos.size() < c.minArgs) throw UsageError("'" + sub + "' needs more arguments");
        if (pos.size() > c.maxArgs) throw UsageError("too many arguments for '" + sub + "'");
        c.run(TextRun{pos, o, t});
        return 0;
    }
    throw UsageError("unknown sub-command '" + sub + "'");
}

int DecodeCommand(Args& args) {
    const CommonOptions o = args.Common();
    std::vector<std::string> pos = args.Positionals(1, 1);
    // Exactly one VALUE, converted like the other text arguments and printed through PrintText, so
    // --hex applies.
    PrintText(DecodeListAddress(ArgText(pos[0], o)).view(), o);
    return 0;
}

// Two registrations from one file, each with its own usage text for the usage-error message.
CommandRegistrar textReg("text", kTextUsage, &TextCommand);
CommandRegistrar decodeReg("decode", kDecodeUsage, &DecodeCommand);

}  // namespace
}  // namespace velmo::cli
