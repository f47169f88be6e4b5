// The rule workbench's "regex" command: runs a pattern the way the regex
// object does and prints every match with its groups as JSON.
#include <cstdio>
#include <string>

#include "cli/CliSupport.h"
#include "script/RegexObject.h"

namespace velmo::cli {
namespace {

constexpr const char* kRegexUsage =
    "  regex [--case-sensitive] [--no-multiline] [--no-global] [--quote-marker]\n"
    "        PATTERN SUBJECT | --file PATH PATTERN\n"
    "        prints {\"ok\":...,\"count\":N,\"matches\":[{\"text\",\"position\",\"groups\"}]};\n"
    "        an invalid pattern (or a run over the engine's limits) exits 1";

// Prints the result even when the pattern fails, with ok false and the counts the object then
// reports.
int RegexCommand(Args& args) {
    const CommonOptions o = args.Common();
    const bool caseSensitive = args.Flag("--case-sensitive");
    // Multiline and global matching are on unless turned off, and case matching is off unless
    // turned on.
    const bool multiline = !args.Flag("--no-multiline");
    const bool global = !args.Flag("--no-global");
    const bool quoteMarker = args.Flag("--quote-marker");
    const std::optional<std::string> file = args.Option("--file");
    // With --file, the single positional is the pattern and the subject is read from the file.
    // Otherwise there are two positionals: pattern, then subject.
    const auto pos = args.Positionals(file ? 1 : 2, file ? 1 : 2);
    const Text pattern = ArgText(pos[0], o);
    // A file's bytes are taken as they are. Only command-line text goes through the argument
    // rules.
    const Text subject = file ? Text(ReadFileBytes(*file)) : ArgText(pos[1], o);

    RegexObject re;
    const bool ok = re.RegexCreate(pattern, subject, caseSensitive, multiline, global, quoteMarker);
    std::string out = std::string("{\"ok\":") + (ok ? "true" : "false") +
                      ",\"count\":" + std::to_string(re.MatchCount()) + ",\"matches\":[";
    const int groups = re.SubMatchCount();
    // Matches are numbered from 1, and i is passed to the object unchanged.
    for (int i = 1; i <= re.MatchCount(); ++i) {
        int position = 0;
        const Text text = re.MatchText(i, &position);
        out += std::string(i > 1 ? "," : "") + "{\"text\":" + JsonValue(text.view(), o) +
               ",\"position\":" + std::to_string(position) + ",\"groups\":[";
        // Every match lists the same number of groups, the pattern's SubMatchCount.
        for (int g = 1; g <= groups; ++g)
            out += std::string(g > 1 ? "," : "") + JsonValue(re.SubMatchText(i, g).view(), o);
        out += "]}";
    }
    out += "]}\n";
    std::fputs(out.c_str(), stdout);
    // Exit status 1 whenever RegexCreate fails, even though the JSON has already been printed.
    return ok ? 0 : 1;
}

const CommandRegistrar reg("regex", kRegexUsage, &RegexCommand);

}  // namespace
}  // namespace velmo::cli
