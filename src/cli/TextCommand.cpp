// The rule workbench's "text" command (the text operations and codecs, one
// sub-command each) and the "decode" command (the list-address decoder).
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
    bool ignoreCase = false;
    bool caseSensitive = false;
    bool utf8 = false;
    std::optional<int> start, end, count, max;
};

void Allow(bool given, const char* option, const std::string& sub, bool allowed) {
    if (given && !allowed) throw UsageError("option " + std::string(option) + " does not apply to '" + sub + "'");
}

void PrintNumber(long long v) { std::printf("%lld\n", v); }

// Prints decoded bytes: with --hex every byte; otherwise as text, which ends
// at the first zero byte (as the program's own ToText does), with a note when
// bytes were left out.
void PrintBytes(const Bytes& b, const CommonOptions& o) {
    if (o.hex) {
        PrintText(b.view(), o);
        return;
    }
    const Text t = ToText(b);
    PrintText(t.view(), o);
    if (static_cast<size_t>(t.size()) < b.size())
        std::fprintf(stderr, "note: %zu bytes from the first zero byte on are not shown; use --hex\n",
                     b.size() - static_cast<size_t>(t.size()));
}

int TextCommand(Args& args) {
    const CommonOptions o = args.Common();
    TextOptions t;
    t.ignoreCase = args.Flag("-i");
    t.caseSensitive = args.Flag("--case-sensitive");
    t.utf8 = args.Flag("--utf8");
    t.start = args.IntOption("--start");
    t.end = args.IntOption("--end");
    t.count = args.IntOption("--count");
    t.max = args.IntOption("--max");
    std::vector<std::string> pos = args.Positionals(1, 4);
    const std::string sub = pos[0];
    pos.erase(pos.begin());

    auto need = [&](size_t min, size_t max) {
        if (pos.size() < min) throw UsageError("'" + sub + "' needs more arguments");
        if (pos.size() > max) throw UsageError("too many arguments for '" + sub + "'");
    };
    auto text = [&](size_t i) { return ArgText(pos[i], o); };
    const bool search = sub == "between" || sub == "find" || sub == "rfind";
    Allow(t.ignoreCase, "-i", sub, search);
    Allow(t.start.has_value(), "--start", sub, sub == "between" || sub == "find" || sub == "replace");
    Allow(t.end.has_value(), "--end", sub, sub == "rfind");
    Allow(t.count.has_value(), "--count", sub, sub == "replace");
    Allow(t.caseSensitive, "--case-sensitive", sub, sub == "replace");
    Allow(t.max.has_value(), "--max", sub, sub == "split");
    Allow(t.utf8, "--utf8", sub, sub == "percent-decode");

    if (sub == "between") {
        need(3, 3);
        PrintText(TextBetween(text(0), text(1), text(2), t.start.value_or(0), t.ignoreCase).view(), o);
    } else if (sub == "find") {
        need(2, 2);
        PrintNumber(FindText(text(0), text(1), t.start.value_or(1), t.ignoreCase));
    } else if (sub == "rfind") {
        need(2, 2);
        PrintNumber(FindTextReverse(text(0), text(1), t.end.value_or(INT_MAX), t.ignoreCase));
    } else if (sub == "replace") {
        need(2, 3);
        const Text replacement = pos.size() > 2 ? text(2) : Text();
        PrintText(ReplaceText(text(0), text(1), replacement, t.start.value_or(1), t.count.value_or(kAll),
                              t.caseSensitive)
                      .view(),
                  o);
    } else if (sub == "split") {
        need(1, 2);
        const Text delimiter = pos.size() > 1 ? text(1) : Text(",");
        PrintList(SplitText(text(0), delimiter, t.max.value_or(kAll)), o);
    } else if (sub == "trim") {
        need(1, 1);
        PrintText(TrimText(text(0)).view(), o);
    } else if (sub == "remove-spaces") {
        need(1, 1);
        PrintText(RemoveSpaces(text(0)).view(), o);
    } else if (sub == "to-int") {
        need(1, 1);
        PrintNumber(ToInt(text(0)));
    } else if (sub == "percent-decode") {
        need(1, 1);
        PrintText(PercentDecode(text(0), t.utf8).view(), o);
    } else if (sub == "base64-decode") {
        need(1, 1);
        PrintBytes(Base64Decode(text(0)), o);
    } else if (sub == "hex-to-int") {
        need(1, 1);
        PrintNumber(HexToInt(text(0)));
    } else if (sub == "crc32") {
        need(1, 1);
        PrintNumber(TextCrc32(text(0)));
    } else {
        throw UsageError("unknown sub-command '" + sub + "'");
    }
    return 0;
}

int DecodeCommand(Args& args) {
    const CommonOptions o = args.Common();
    std::vector<std::string> pos = args.Positionals(1, 1);
    PrintText(DecodeListAddress(ArgText(pos[0], o)).view(), o);
    return 0;
}

CommandRegistrar textReg("text", kTextUsage, &TextCommand);
CommandRegistrar decodeReg("decode", kDecodeUsage, &DecodeCommand);

}  // namespace
}  // namespace velmo::cli
