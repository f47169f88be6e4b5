// velmo-cli as its users run it, measured from outside: the wall time of a
// child process and its peak resident memory (wait4's ru_maxrss).
//   BM_Get/N: "velmo-cli get" of an N MiB media file (parse included: the
//             update notice and one page, then the file) into a folder.
//   BM_Curl/N: the curl command line saving the same file, for the ratio.
//   BM_FetchBodyOut/N: "velmo-cli fetch --client object --body-out" of N MiB.
// Counters: peak_rss_mib (of the child) and, for fetch, peak_over_body_mib.
// bench/run-cli-bench.sh runs them and prints the get/curl time ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "sites/Hosts.h"
#include "support/SiteHosts.h"
#include "loopback/RawHttpServer.h"

namespace {

namespace h = velmo::hosts;
using velmo::test::RecordedRequest;
using velmo::test::Reply;

std::shared_ptr<const std::string> Body(int64_t mib) {
    static std::map<int64_t, std::shared_ptr<const std::string>> bodies;
    auto& b = bodies[mib];
    if (!b) {
        auto s = std::make_shared<std::string>(static_cast<size_t>(mib) << 20, '\0');
        for (size_t i = 0; i < s->size(); ++i) (*s)[i] = static_cast<char>(i * 131 % 251 + 1);  // no zero: fetch prints it all
        b = s;
    }
    return b;
}

// The update notice, a 要听舞曲网 page whose media is /m/N.mp3, and the media.
velmo::test::RawHttpServer& Server() {
    static velmo::test::RawHttpServer server([](const RecordedRequest& req) {
        const std::string host = req.Header("Host");
        if (host == h::UpdateBlog)
            return velmo::test::Respond(200, {"Content-Type: text/html; charset=gbk"},
                                        velmo::Gbk("<div>最新版本：16</div><div>历史版本：15</div>").str());
        if (host == h::YaotingSite) {
            std::string n = req.target.substr(req.target.rfind('/') + 1);
            n = n.substr(0, n.find('.'));
            return velmo::test::Respond(200, {"Content-Type: text/html; charset=gbk"},
                                        "<title>bench</title><script>var danceFilePath = \"m/" + n +
                                            ".mp3\";</script>");
        }
        std::string n = req.target.substr(req.target.rfind('/') + 1);
        auto body = Body(std::atoll(n.c_str()));
        Reply r;
        r.Send("HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: " + std::to_string(body->size()) +
               "\r\n\r\n");
        r.SendShared(body);
        return r;
    });
    return server;
}

struct ChildRun {
    int status = -1;
    long maxRssKib = 0;
};

// A forked child starts with the benchmark's own pages (the media bodies
// the server holds), and wait4 would count them in its peak. So a small
// measuring process in between, this program run again with
// "--measure-child", starts the command from its own small image and
// reports the command's exit status and peak on fd 3.
constexpr const char* kMeasureFlag = "--measure-child";

int MeasureChildMain(char** argv) {
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        close(3);
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    dprintf(3, "%d %ld\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1, ru.ru_maxrss);
    return 0;
}

ChildRun RunChild(const std::vector<std::string>& args, const std::string& connectTo) {
    setenv("VELMO_CONNECT_TO", connectTo.c_str(), 1);
    int p[2];
    if (pipe(p) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(p[1], 3);
        std::vector<char*> argv{const_cast<char*>("cli_bench"), const_cast<char*>(kMeasureFlag)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    close(p[1]);
    char buf[64] = {0};
    ssize_t n = read(p[0], buf, sizeof buf - 1);
    close(p[0]);
    waitpid(pid, nullptr, 0);
    ChildRun run;
    if (n > 0) std::sscanf(buf, "%d %ld", &run.status, &run.maxRssKib);
    return run;
}

std::string Folder() {
    static std::string dir = [] {
        char tmpl[] = "/tmp/velmo-cli-bench-XXXXXX";
        return std::string(mkdtemp(tmpl));
    }();
    return dir;
}

template <class Args>
void Measure(benchmark::State& state, Args args) {
    const int64_t mib = state.range(0);
    Body(mib);
    const std::string connectTo = "::127.0.0.1:" + std::to_string(Server().Port());
    long peak = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(Folder());
        std::filesystem::create_directory(Folder());
        ChildRun run = RunChild(args(mib), connectTo);
        if (run.status != 0) state.SkipWithError("the child failed");
        peak = std::max(peak, run.maxRssKib);
    }
    state.SetBytesProcessed(state.iterations() * (mib << 20));
    state.counters["peak_rss_mib"] = static_cast<double>(peak) / 1024.0;
    state.counters["body_mib"] = static_cast<double>(mib);
}

void BM_Get(benchmark::State& state) {
    Measure(state, [](int64_t mib) {
        return std::vector<std::string>{VELMO_CLI, "get", "--site", "3", "-o", Folder(),
                                        std::string("http://") + h::YaotingSite + "/play/" + std::to_string(mib) +
                                            ".html"};
    });
}

void BM_Curl(benchmark::State& state) {
    Measure(state, [](int64_t mib) {
        return std::vector<std::string>{"curl", "-s", "-f", "--connect-to",
                                        "::127.0.0.1:" + std::to_string(Server().Port()), "-o",
                                        Folder() + "/curl.mp3",
                                        std::string("http://") + h::YaotingMedia + "/m/" + std::to_string(mib) +
                                            ".mp3"};
    });
}

void BM_FetchBodyOut(benchmark::State& state) {
    Measure(state, [](int64_t mib) {
        return std::vector<std::string>{VELMO_CLI, "fetch", "--client", "object", "--body-out",
                                        Folder() + "/body.bin",
                                        std::string("http://") + h::YaotingMedia + "/m/" + std::to_string(mib) +
                                            ".mp3"};
    });
}

}  // namespace

BENCHMARK(BM_Get)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Curl)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_FetchBodyOut)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == kMeasureFlag) return MeasureChildMain(argv + 2);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
