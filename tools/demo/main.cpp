// velmo-demo-server: the sample sites of all twenty site rules on one
// loopback port. Point the program at it with
//   VELMO_CONNECT_TO=::127.0.0.1:PORT
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "DemoSites.h"
#include "sites/Sites.h"

namespace {

// The handler only sets this flag, and main checks it after each wake from pause.
volatile std::sig_atomic_t stopRequested = 0;
void OnSignal(int) { stopRequested = 1; }

void Usage(FILE* to) {
    std::fprintf(to,
                 "usage: velmo-demo-server [--port N] [--port-file FILE] [--media DIR] [--sites DIR]\n"
                 "                         [--latest N --history N] [--quiet]\n"
                 "Serves the demo sample sites on 127.0.0.1 and prints the sample inputs; point a\n"
                 "program at it with VELMO_CONNECT_TO=::127.0.0.1:PORT. Runs until SIGINT or SIGTERM.\n"
                 "\n"
                 "options:\n"
                 "  --port N          listen on port N (0 or none: a free port)\n"
                 "  --port-file FILE  write the port to FILE once the server listens\n"
                 "  --media DIR       the demo media files (default: the installed ones, else\n"
                 "                    this build's)\n"
                 "  --sites DIR       the sample folders (default: the installed ones, else the\n"
                 "                    source tree's)\n"
                 "  --latest N        the latest version the update notice announces (default 16)\n"
                 "  --history N       the version it names as history (default 15); latest not\n"
                 "                    above history makes the program end at its update check\n"
                 "  --quiet           print nothing\n"
                 "  -h, --help        print this help and exit\n"
                 "  --version         print the program's version and exit\n");
}

// Shows CR and LF as \r and \n, so each sample input prints on one line of the list.
std::string Escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

// What the command line asks for.
struct Options {
    int port = 0;
    std::string portFile;
    // The defaults look for the installed share folders when Options is built, before the command
    // line can replace them.
    std::string media = velmo::demo::DefaultMediaFolder();
    std::string sites = velmo::demo::DefaultSitesFolder();
    // These are the versions the sample check also sets, so the notice served here is the one the
    // samples expect.
    std::string latest = "16", history = "15";
    bool quiet = false;
};

// Reads the command line into `o`; an exit status when the program ends
// here (help, version, a usage error).
std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        // next advances i past the value, so the loop resumes after it.
        auto next = [&] { return std::string(argv[++i]); };
        // A value option given as the last argument has no value, matches no branch and ends in
        // the usage error with status 2. A port that is no number reads as 0, which asks for a
        // free port.
        if (a == "--port" && hasValue) o.port = std::atoi(next().c_str());
        else if (a == "--port-file" && hasValue) o.portFile = next();
        else if (a == "--media" && hasValue) o.media = next();
        else if (a == "--sites" && hasValue) o.sites = next();
        else if (a == "--latest" && hasValue) o.latest = next();
        else if (a == "--history" && hasValue) o.history = next();
        else if (a == "--quiet") o.quiet = true;
        else if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("velmo-demo-server %s\n", VELMO_VERSION);
            return 0;
        } else {
            Usage(stderr);
            return 2;
        }
    }
    return std::nullopt;
}

void PrintSamples(const velmo::demo::DemoServer& server, const std::vector<velmo::demo::Sample>& samples) {
    std::printf("velmo-demo-server on 127.0.0.1:%d\n", server.Port());
    std::printf("export VELMO_CONNECT_TO=%s\n\nSample inputs (site: input):\n", server.ConnectTo().c_str());
    for (const auto& s : samples)
        std::printf("  %2d  %s:  %s\n", s.site, velmo::sites::SiteAt(s.site).list.name.c_str(),
                    s.input.empty() ? "(empty)" : Escaped(s.input).c_str());
    std::fflush(stdout);
}

// Written whole under a passing name first, so a script that waits for the
// file never reads half a number.
void WritePortFile(const std::string& path, int port) {
    // The temporary name sits beside the target file, so rename stays within one folder.
    const std::string tmp = path + ".tmp";
    std::ofstream(tmp) << port << "\n";
    std::rename(tmp.c_str(), path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // Help, version and usage errors return here, before any folder is read.
    if (std::optional<int> status = ParseOptions(argc, argv, o)) return *status;

    std::unique_ptr<velmo::demo::DemoServer> demo;
    std::vector<velmo::demo::Sample> samples;
    try {
        // Both the sample list and the server's folders are read here; a malformed sample folder
        // ends the program with status 1 and the message, before anything listens.
        samples = velmo::demo::LoadSamples(o.sites);
        demo = std::make_unique<velmo::demo::DemoServer>(o.media, o.sites);
    } catch (const velmo::demo::SiteDataError& e) {
        std::fprintf(stderr, "velmo-demo-server: %s\n", e.what());
        return 1;
    }
    velmo::demo::DemoServer& server = *demo;
    server.Sites().SetVersions(o.latest, o.history);
    // o.port is 0 unless --port was given, and 0 asks for a free port.
    if (!server.Start(o.port)) {
        std::fprintf(stderr, "velmo-demo-server: cannot listen on 127.0.0.1:%d\n", o.port);
        return 1;
    }
    // The port and connect string are taken from the server after Start, so a free port chosen by
    // the system is the one shown.
    if (!o.quiet) PrintSamples(server, samples);
    // Written last, so a script that waits for it finds the list printed.
    if (!o.portFile.empty()) WritePortFile(o.portFile, server.Port());
    // Handlers are installed only once serving has begun; pause returns whenever a handler has
    // run, and the loop goes back to waiting unless the flag is set.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!stopRequested) pause();
    // Reached only after SIGINT or SIGTERM, and the process then exits with 0.
    server.Stop();
    return 0;
}
