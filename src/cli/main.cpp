// velmo-cli: the rule workbench and headless front of the program's core.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/Registry.h"

namespace velmo::cli {

std::vector<Command>& Commands() {
    static std::vector<Command> table;
    return table;
}

namespace {

void PrintUsage(FILE* to) {
    auto cmds = Commands();
    std::sort(cmds.begin(), cmds.end(),
              [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
    std::fprintf(to, "usage: velmo-cli COMMAND [OPTIONS] ARGS...\n\ncommands:\n");
    for (const Command& c : cmds) std::fprintf(to, "%s\n", c.usage);
    std::fprintf(to,
                 "\ncommon options:\n"
                 "  -e      interpret \\r \\n \\t \\\\ \\xNN in text arguments\n"
                 "  --raw   take arguments as bytes (default: UTF-8, converted to GBK)\n"
                 "  --hex   print text results as lower-case hex of their exact bytes\n"
                 "  --json  print lists as JSON arrays\n");
}

}  // namespace
}  // namespace velmo::cli

int main(int argc, char** argv) {
    using namespace velmo::cli;
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") ||
        !std::strcmp(argv[1], "help")) {
        PrintUsage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    for (const Command& c : Commands()) {
        if (std::strcmp(c.name, argv[1]) != 0) continue;
        Args args(std::vector<std::string>(argv + 2, argv + argc));
        try {
            return c.fn(args);
        } catch (const UsageError& e) {
            std::fprintf(stderr, "velmo-cli %s: %s\nusage:\n%s\n", c.name, e.what(), c.usage);
            return 2;
        }
    }
    std::fprintf(stderr, "velmo-cli: unknown command '%s'\n\n", argv[1]);
    PrintUsage(stderr);
    return 2;
}
