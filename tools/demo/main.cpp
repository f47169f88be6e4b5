// velmo-demo-server: the sample sites of all twenty site rules on one
// loopback port. Point the program at it with
//   VELMO_CONNECT_TO=::127.0.0.1:PORT
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "DemoSites.h"
#include "sites/Sites.h"

namespace {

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

std::string Escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string portFile, media = velmo::demo::DefaultMediaFolder(),
                sites = velmo::demo::DefaultSitesFolder(), latest = "16", history = "15";
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                Usage(stderr);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--port") port = std::atoi(next().c_str());
        else if (a == "--port-file") portFile = next();
        else if (a == "--media") media = next();
        else if (a == "--sites") sites = next();
        else if (a == "--latest") latest = next();
        else if (a == "--history") history = next();
        else if (a == "--quiet") quiet = true;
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

    std::unique_ptr<velmo::demo::DemoServer> demo;
    std::vector<velmo::demo::Sample> samples;
    try {
        samples = velmo::demo::LoadSamples(sites);
        demo = std::make_unique<velmo::demo::DemoServer>(media, sites);
    } catch (const velmo::demo::SiteDataError& e) {
        std::fprintf(stderr, "velmo-demo-server: %s\n", e.what());
        return 1;
    }
    velmo::demo::DemoServer& server = *demo;
    server.Sites().SetVersions(latest, history);
    if (!server.Start(port)) {
        std::fprintf(stderr, "velmo-demo-server: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    if (!quiet) {
        std::printf("velmo-demo-server on 127.0.0.1:%d\n", server.Port());
        std::printf("export VELMO_CONNECT_TO=%s\n\nSample inputs (site: input):\n",
                    server.ConnectTo().c_str());
        for (const auto& s : samples)
            std::printf("  %2d  %s:  %s\n", s.site, velmo::sites::SiteAt(s.site).list.name.c_str(),
                        s.input.empty() ? "(empty)" : Escaped(s.input).c_str());
        std::fflush(stdout);
    }

    // Written last, so a script that waits for it finds the list printed.
    if (!portFile.empty()) {
        std::string tmp = portFile + ".tmp";
        std::ofstream(tmp) << server.Port() << "\n";
        std::rename(tmp.c_str(), portFile.c_str());
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!stopRequested) pause();
    server.Stop();
    return 0;
}
