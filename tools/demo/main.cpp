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

void Usage() {
    std::fprintf(stderr,
                 "usage: velmo-demo-server [--port N] [--port-file FILE] [--media DIR] [--sites DIR]\n"
                 "                         [--latest N --history N] [--quiet]\n"
                 "Serves the demo sample sites on 127.0.0.1 (port 0 or none: a free port): the\n"
                 "sample folders of --sites and the media files of --media (by default the\n"
                 "installed ones, else this build's).\n");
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
                Usage();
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
        else {
            Usage();
            return a == "--help" || a == "-h" ? 0 : 2;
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
