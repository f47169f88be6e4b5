// velmo-cli: the rule workbench and headless front of the program's core.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/Registry.h"
#include "sites/Sites.h"

namespace velmo::cli {

// A function-local static is constructed on first use, so the table exists whichever translation
// unit's static initializer reaches it first.
std::vector<Command>& Commands() {
    static std::vector<Command> table;
    return table;
}

namespace {

// The sections after the commands. Each section is a heading line ending in
// ':' and its entries indented by two spaces; the manual page and the shell
// completion read them from here.
constexpr const char* kCommonOptions =
    "common options:\n"
    "  -e          interpret \\r \\n \\t \\\\ \\xNN in text arguments\n"
    "  --raw       take arguments as bytes (default: UTF-8, converted to GBK)\n"
    "  --hex       print text results as lower-case hex of their exact bytes\n"
    "  --json      print lists as JSON arrays\n"
    "  -h, --help  print this help and exit\n"
    "  --version   print the program's version and exit\n";

constexpr const char* kEnvironment =
    "environment:\n"
    "  VELMO_CONNECT_TO    comma-separated HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT\n"
    "                      entries (libcurl's CONNECT_TO) that send requests for HOST:PORT\n"
    "                      elsewhere; an empty HOST or PORT matches any\n"
    "  VELMO_DOWNLOAD_DIR  where get and site 5 save files (else the XDG download\n"
    "                      folder, else home)\n"
    "  VELMO_NOTICE_URL    the update notice read before every parse (default: the\n"
    "                      maker's page); empty: no notice is read. A notice that cannot\n"
    "                      be read lets the parse go on and is not asked for again\n"
    "  http_proxy, https_proxy, all_proxy, no_proxy\n"
    "                      the proxy for every request that names none of its own\n"
    "                      (pages, get, the player), read as curl reads them\n";

constexpr const char* kExitStatus =
    "exit status:\n"
    "  0  the command completed\n"
    "  1  a failed result: a batch line, a script error, an invalid pattern\n"
    "  2  usage error\n"
    "  3  the parse ended the program (the update check closed)\n"
    "  4  get: no http address to save\n"
    "  5  get: the download failed\n"
    "  130, 143  get: ended by SIGINT or SIGTERM; the part is kept for --continue\n";

void PrintSites(FILE* to) {
    std::fprintf(to, "sites (--site N):\n");
    for (int i = 0; i < sites::kSiteCount; ++i) std::fprintf(to, "  %2d  %s\n", i, sites::SiteAt(i).list.name.c_str());
}

void PrintUsage(FILE* to) {
    // Sorts a copy, so help lists commands alphabetically while the registry keeps its
    // registration order.
    auto cmds = Commands();
    std::sort(cmds.begin(), cmds.end(),
              [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
    std::fprintf(to, "usage: velmo-cli COMMAND [OPTIONS] ARGS...\n\ncommands:\n");
    for (const Command& c : cmds) std::fprintf(to, "%s\n", c.usage);
    std::fprintf(to, "\n%s\n", kCommonOptions);
    PrintSites(to);
    // The sections print in this order: commands, common options, sites, environment, exit status.
    std::fprintf(to, "\n%s\n%s", kEnvironment, kExitStatus);
}

}  // namespace
}  // namespace velmo::cli

int main(int argc, char** argv) {
    using namespace velmo::cli;
    // --version is matched only as the first argument, ahead of the help check.
    if (argc >= 2 && !std::strcmp(argv[1], "--version")) {
        std::printf("velmo-cli %s\n", VELMO_VERSION);
        return 0;
    }
    // No arguments prints help to stderr and exits 2 as a usage error; an explicit help request
    // prints to stdout and exits 0.
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") ||
        !std::strcmp(argv[1], "help")) {
        PrintUsage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    for (const Command& c : Commands()) {
        if (std::strcmp(c.name, argv[1]) != 0) continue;
        // Arguments after the command name are handed to the command; argv[0] and argv[1] are
        // dropped.
        Args args(std::vector<std::string>(argv + 2, argv + argc));
        // The user's site files over the built-in ones; a bad one is named
        // here and its site keeps its built-in rule.
        for (const std::string& problem : velmo::sites::LoadOverrides())
            std::fprintf(stderr, "%s\n", problem.c_str());
        try {
            return c.fn(args);
        } catch (const UsageError& e) {
            std::fprintf(stderr, "velmo-cli %s: %s\nusage:\n%s\n", c.name, e.what(), c.usage);
            return 2;
        }
    }
    // An unknown command prints the full help to stderr and exits 2.
    std::fprintf(stderr, "velmo-cli: unknown command '%s'\n\n", argv[1]);
    PrintUsage(stderr);
    return 2;
}
