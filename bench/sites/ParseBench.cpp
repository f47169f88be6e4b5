// What one parse of each site costs against the in-process demo server, and
// what the same HTTP round trips cost on their own with bare libcurl (same
// addresses, same header lines, a fresh handle each as the clients use).
// The difference is the program's own work: the gate, the clients' rules,
// charset conversion, the extraction, the script and regex engines.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DemoSites.h"
#include "base/CodePage.h"
#include "platform/Controls.h"
#include "platform/MemoryForm.h"
#include "sites/ParseCommand.h"

namespace {

using velmo::demo::DemoServer;
using velmo::demo::RawRequest;

DemoServer& Server() {
    static DemoServer* server = [] {
        auto* s = new DemoServer(VELMO_DEMO_MEDIA_DIR);
        if (!s->Start()) std::abort();
        setenv("VELMO_CONNECT_TO", s->ConnectTo().c_str(), 1);
        static char dir[] = "/tmp/velmo-bench-XXXXXX";
        setenv("VELMO_DOWNLOAD_DIR", mkdtemp(dir), 1);
        return s;
    }();
    return *server;
}

void ParseOnce(int site) {
    const auto& sample = velmo::demo::Samples()[static_cast<size_t>(site)];
    velmo::MemoryForm form;
    velmo::RecordingDesktop desktop;
    form.SetText(velmo::controls::StreamPrefix5, velmo::StreamServerPrefix());
    form.SetText(velmo::controls::StreamPrefix6, velmo::StreamServerPrefix());
    form.SetText(velmo::controls::Address, velmo::Gbk(sample.input));
    form.SetComboIndex(site);
    velmo::ParseCommand(form, desktop, velmo::ParseHooks{});
    benchmark::DoNotOptimize(form.GetText(velmo::controls::Result));
}

// The requests one parse of the site sends.
std::vector<RawRequest> RecordedRequests(int site) {
    Server().Http().ClearRequests();
    ParseOnce(site);
    return Server().Http().Requests();
}

size_t Collect(char* p, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(p, size * n);
    return size * n;
}

void BareRoundTrip(const RawRequest& r, const std::string& connectTo) {
    CURL* h = curl_easy_init();
    std::string url = "http://" + r.Header("Host") + r.target, body;
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : r.headers)
        if (name != "Host") headers = curl_slist_append(headers, (name + ": " + value).c_str());
    curl_slist* to = curl_slist_append(nullptr, connectTo.c_str());
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_CONNECT_TO, to);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(h);
    curl_easy_cleanup(h);
    curl_slist_free_all(headers);
    curl_slist_free_all(to);
    benchmark::DoNotOptimize(body);
}

void BM_Parse(benchmark::State& state) {
    Server();
    const int site = static_cast<int>(state.range(0));
    for (auto _ : state) ParseOnce(site);
    state.SetLabel(velmo::demo::Samples()[static_cast<size_t>(site)].input);
}

void BM_BareRoundTrips(benchmark::State& state) {
    Server();
    const int site = static_cast<int>(state.range(0));
    const std::vector<RawRequest> requests = RecordedRequests(site);
    const std::string connectTo = Server().ConnectTo();
    for (auto _ : state)
        for (const RawRequest& r : requests) BareRoundTrip(r, connectTo);
    state.counters["requests"] = static_cast<double>(requests.size());
}

BENCHMARK(BM_Parse)->DenseRange(0, 19)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRoundTrips)->DenseRange(0, 19)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
