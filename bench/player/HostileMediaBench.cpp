// What lying media servers cost the headless backend, next to a normal
// play: the resident memory the process reaches while a load runs for two
// seconds (or until it failed), and the time Shutdown then takes, whatever
// the load was doing. Each case runs once; the reported time is Shutdown's.
// Run one case per process for clean memory figures:
//   player_hostile_bench --benchmark_filter=Hls
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/HttpTransport.h"
#include "platform/media/MediaBackend.h"
#include "loopback/RawHttpServer.h"
#include "support/ScopedEnv.h"

namespace velmo {
namespace {

using test::RawHttpServer;
using test::RecordedRequest;
using test::Reply;

// Reads the second field of /proc/self/statm (resident pages) and scales it by the page size, so
// 25600 pages of 4096 bytes give 100 MiB; the figure is for the whole process, servers and their
// documents included, and is 0 if the file cannot be read.
double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// An unopenable path leaves the stream without a file, so the iterators meet at once and the
// result is an empty string, not an error.
std::shared_ptr<const std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::make_shared<const std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Variants v0.m3u8 to v99999.m3u8 with bandwidths 1 to 100000; the plain server answers none of
// them except with 404.
std::shared_ptr<const std::string> HugeMaster() {
    std::string out = "#EXTM3U\n";
    for (int i = 0; i < 100000; ++i)
        out += "#EXT-X-STREAM-INF:BANDWIDTH=" + std::to_string(i + 1) + "\nv" + std::to_string(i) + ".m3u8\n";
    return std::make_shared<const std::string>(std::move(out));
}

// One million relative entries, /e0.mp3 to /e999999.mp3, about 12.9 MB in all; none is served.
std::shared_ptr<const std::string> HugeList() {
    std::string out = "#EXTM3U\n";
    for (int i = 0; i < 1000000; ++i) out += "/e" + std::to_string(i) + ".mp3\n";
    return std::make_shared<const std::string>(std::move(out));
}

// Every hostile document and the demo clip on one plain server; the https
// server serves the clip and redirects "/to/ADDRESS" to ADDRESS.
class Servers {
public:
    // Members are built in declaration order, so tls_ exists before secure_ takes its address and
    // plain_ has a port before env_ reads ConnectToAll.
    Servers()
        : clip_(ReadFile(VELMO_DEMO_MEDIA_DIR "/sample.mp4")),
          master_(HugeMaster()),
          list_(HugeList()),
          tls_(test::TlsFiles::Make("localhost")),
          plain_([this](const RecordedRequest& r) { return Plain(r); }),
          secure_([this](const RecordedRequest& r) { return Secure(r); }, &tls_),
          env_("VELMO_CONNECT_TO", plain_.ConnectToAll()) {
        // The transport gets the test certificate file here; the destructor sets it back to empty.
        SetCertificateAuthorities(tls_.certFile);
    }
    ~Servers() { SetCertificateAuthorities(""); }

    // The media.example name reaches plain_ only through the VELMO_CONNECT_TO mapping that env_
    // holds.
    std::string Plain(const std::string& path) const { return "http://media.example" + path; }
    std::string Secure(const std::string& path) const {
        return "https://localhost:" + std::to_string(secure_.Port()) + path;
    }
    std::string PlainClipByAddress() const { return "http://127.0.0.1:" + std::to_string(plain_.Port()) + "/clip.mp4"; }

private:
    // Each hostile document points back at itself or at an endless or withheld reply; any other
    // path, including the entries the huge lists name, gets 404.
    Reply Plain(const RecordedRequest& r) {
        const std::string hls = "Content-Type: application/vnd.apple.mpegurl";
        if (r.path == "/clip.mp4") return test::ServeBytes(r, clip_, "video/mp4");
        if (r.path == "/self.m3u8") return test::Respond(200, {hls}, "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nself.m3u8\n");
        if (r.path == "/self.m3u") return test::Respond(200, {}, "#EXTM3U\nhttp://media.example/self.m3u\n");
        if (r.path == "/loop.m3u8")
            return test::Respond(200, {hls}, "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nloop.m3u8\n");
        if (r.path == "/huge.m3u8") return test::ServeBytes(r, master_, "application/vnd.apple.mpegurl");
        if (r.path == "/huge.m3u") return test::ServeBytes(r, list_, "audio/x-mpegurl");
        if (r.path == "/held") return Reply().Send("", 60000);
        // Claims 100000000 bytes, then sends only single zero bytes through Repeat.
        if (r.path == "/drip.mp4")
            return Reply()
                .Send("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: 100000000\r\n\r\n")
                .Repeat(std::string(1, '\0'), -1, 100);
        return test::Respond(404, {}, "");
    }
    Reply Secure(const RecordedRequest& r) {
        if (r.path == "/clip.mp4") return test::ServeBytes(r, clip_, "video/mp4");
        // rfind at position 0 tests for the "/to/" prefix; substr(4) drops it, so the rest of the
        // target becomes the Location.
        if (r.target.rfind("/to/", 0) == 0) return test::Respond(302, {"Location: " + r.target.substr(4)}, "");
        return test::Respond(404, {}, "");
    }

    std::shared_ptr<const std::string> clip_, master_, list_;
    test::TlsFiles tls_;
    RawHttpServer plain_, secure_;
    test::ScopedEnv env_;
};

// Built on the first call, which is inside the first case that runs, after main has made
// QCoreApplication; destroyed after main returns.
Servers& TheServers() {
    static Servers servers;
    return servers;
}

// Loads the address, turns the event loop for up to two seconds (less once
// the load failed) while sampling memory, then times Shutdown.
void LoadThenShutDown(benchmark::State& state, const std::string& address) {
    for (auto _ : state) {
        const double before = ResidentMiB();
        double peak = before;
        // The backend is made afresh for the run; only Shutdown is timed, not its destruction at
        // the end of the iteration.
        MediaBackend backend;
        backend.Load(address);
        QElapsedTimer running;
        running.start();
        // Each pass handles events for at most 20 ms, sleeps 10 ms, then samples memory; a load
        // that reports Failed ends the wait before 2000 ms.
        while (running.elapsed() < 2000 && backend.Phase() != MediaPhase::Failed) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
            peak = std::max(peak, ResidentMiB());
        }
        const bool failed = backend.Phase() == MediaPhase::Failed;
        const auto start = std::chrono::steady_clock::now();
        backend.Shutdown();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // With UseManualTime this makes Shutdown's duration the case's reported time.
        state.SetIterationTime(took.count());
        state.counters["rss_before_MiB"] = before;
        state.counters["rss_peak_MiB"] = peak;
        state.counters["failed"] = failed ? 1 : 0;
        // Below 2000 means the load failed early; failed says the same.
        state.counters["ran_ms"] = static_cast<double>(running.elapsed());
    }
}

// The address expression sits inside the generated function body, so it is evaluated when the case
// runs, not at registration.
#define HOSTILE_CASE(name, address)                                                             \
    void name(benchmark::State& state) { LoadThenShutDown(state, address); }                    \
    BENCHMARK(name)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond)

HOSTILE_CASE(BM_Normal_PlayingMp4, TheServers().Plain("/clip.mp4"));
HOSTILE_CASE(BM_Https_RedirectedToHttp, TheServers().Secure("/to/" + TheServers().PlainClipByAddress()));
HOSTILE_CASE(BM_Hls_MasterListingItself, TheServers().Plain("/self.m3u8"));
HOSTILE_CASE(BM_Hls_SegmentsAreThePlaylist, TheServers().Plain("/loop.m3u8"));
HOSTILE_CASE(BM_Hls_MasterOf100000Variants, TheServers().Plain("/huge.m3u8"));
HOSTILE_CASE(BM_M3u_ListingItself, TheServers().Plain("/self.m3u"));
HOSTILE_CASE(BM_M3u_Of1000000Entries, TheServers().Plain("/huge.m3u"));
HOSTILE_CASE(BM_Stalled_ReplyHeld, TheServers().Plain("/held"));
HOSTILE_CASE(BM_Stalled_BodyDripping, TheServers().Plain("/drip.mp4"));

}  // namespace
}  // namespace velmo

// The event loop that LoadThenShutDown turns needs this application object; no window system is
// asked for.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
