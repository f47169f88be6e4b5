// Fetching a 1 MB and a 50 MB body over loopback through each page client,
// next to a bare libcurl request in the same run. Reports, per client, the
// peak bytes the benchmark thread held in C++ allocations during one fetch
// as a multiple of the body size (peak_x_body). The endless-body runs fetch
// a body that never ends and report the peak as a multiple of the page cap
// (peak_x_cap): a hostile page costs at most that much.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "net/Clients.h"
#include "platform/TransferLimits.h"
#include "platform/UrlCache.h"
#include "loopback/RawHttpServer.h"
#include "support/ScopedEnv.h"

namespace {

// Live and peak bytes allocated by this thread while counting is on.
thread_local bool t_counting = false;
thread_local long long t_live = 0;
thread_local long long t_peak = 0;

void* Allocate(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    if (t_counting) {
        t_live += static_cast<long long>(malloc_usable_size(p));
        if (t_live > t_peak) t_peak = t_live;
    }
    return p;
}

void Release(void* p) {
    if (!p) return;
    if (t_counting) t_live -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

struct Server {
    velmo::test::RawHttpServer server;
    velmo::test::ScopedEnv env;
    Server(std::shared_ptr<const std::string> small, std::shared_ptr<const std::string> large)
        : server(
              [small, large](const velmo::test::RecordedRequest& req) {
                  if (req.target == "/endless")
                      return velmo::test::Reply()
                          .Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")
                          .Repeat(std::string(64 << 10, 'e'), -1);
                  const auto& body = req.target == "/large" ? large : small;
                  velmo::test::Reply r;
                  r.Send("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                         std::to_string(body->size()) + "\r\n\r\n");
                  r.SendShared(body);
                  return r;
              }),
          env("VELMO_CONNECT_TO", server.ConnectToAll()) {}
};

Server& TheServer() {
    static Server s(std::make_shared<const std::string>(size_t{1} << 20, 'a'),
                    std::make_shared<const std::string>(size_t{50} << 20, 'b'));
    return s;
}

const char* PathFor(int64_t bytes) { return bytes > (1 << 20) ? "/large" : "/small"; }

size_t AppendBody(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

// The plain libcurl fetch the clients are measured against.
std::string BareCurl(const std::string& url) {
    std::string body;
    CURL* h = curl_easy_init();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(h);
    curl_easy_cleanup(h);
    return body;
}

// Fetches `path` once per iteration with the allocation count on and returns
// the largest peak; an iteration whose body is not `expected` bytes long
// fails the run with `mismatch`.
template <class Fetch>
long long PeakOfFetches(benchmark::State& state, Fetch fetch, const char* path, size_t expected,
                        const char* mismatch) {
    TheServer();
    long long peak = 0;
    for (auto _ : state) {
        t_live = 0;
        t_peak = 0;
        t_counting = true;
        size_t got = fetch(path);
        t_counting = false;
        peak = std::max(peak, t_peak);
        if (got != expected) state.SkipWithError(mismatch);
    }
    return peak;
}

template <class Fetch>
void Run(benchmark::State& state, Fetch fetch) {
    const int64_t bytes = state.range(0);
    const long long peak = PeakOfFetches(state, fetch, PathFor(bytes), static_cast<size_t>(bytes), "short body");
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["peak_x_body"] = static_cast<double>(peak) / static_cast<double>(bytes);
}

void BM_BareCurl(benchmark::State& state) {
    Run(state, [](const char* path) {
        return BareCurl("http://127.0.0.1:" + std::to_string(TheServer().server.Port()) + path).size();
    });
}

void BM_HttpSessionFetch(benchmark::State& state) {
    Run(state, [](const char* path) { return static_cast<size_t>(velmo::HttpSessionFetch(velmo::Text("http://media.test") + path).size()); });
}

void BM_HttpInetFetch(benchmark::State& state) {
    Run(state, [](const char* path) { return velmo::HttpInetFetch(velmo::Text("http://media.test") + path).size(); });
}

void BM_HttpObjectFetch(benchmark::State& state) {
    Run(state, [](const char* path) { return velmo::HttpObjectFetch(velmo::Text("http://media.test") + path).size(); });
}

template <class Fetch>
void RunEndless(benchmark::State& state, Fetch fetch) {
    const long long peak = PeakOfFetches(state, fetch, "/endless", 0, "an endless body came back");
    const double cap = static_cast<double>(velmo::limits::kPageBodyBytes);
    state.counters["peak_MiB"] = static_cast<double>(peak) / (1 << 20);
    state.counters["peak_x_cap"] = static_cast<double>(peak) / cap;
}

void BM_EndlessSessionFetch(benchmark::State& state) {
    RunEndless(state, [](const char* path) {
        return static_cast<size_t>(velmo::HttpSessionFetch(velmo::Text("http://media.test") + path).size());
    });
}
void BM_EndlessInetFetch(benchmark::State& state) {
    RunEndless(state, [](const char* path) { return velmo::HttpInetFetch(velmo::Text("http://media.test") + path).size(); });
}
void BM_EndlessObjectFetch(benchmark::State& state) {
    RunEndless(state, [](const char* path) { return velmo::HttpObjectFetch(velmo::Text("http://media.test") + path).size(); });
}
void BM_EndlessReadFile(benchmark::State& state) {
    RunEndless(state, [](const char* path) { return velmo::HttpReadFile(velmo::Text("http://media.test") + path).size(); });
}

}  // namespace

void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }

BENCHMARK(BM_BareCurl)->Arg(1 << 20)->Arg(50 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HttpSessionFetch)->Arg(1 << 20)->Arg(50 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HttpInetFetch)->Arg(1 << 20)->Arg(50 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HttpObjectFetch)->Arg(1 << 20)->Arg(50 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EndlessSessionFetch)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EndlessInetFetch)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EndlessObjectFetch)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EndlessReadFile)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
