// Proxies from the environment: which variable applies to which request, the
// no_proxy list, and every client and the media download sending through the
// proxy the environment names, while a proxy of the request's own wins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "NetFixture.h"
#include "net/Clients.h"
#include "net/MediaDownload.h"
#include "platform/HttpTransport.h"
#include "platform/ProxyEnvironment.h"
#include "support/ScopedEnv.h"

namespace velmo {
namespace {

using test::RawHttpServer;
using test::RecordedRequest;
using test::Respond;
using test::ScopedEnv;

// The eight names each ProxyVariables clears before setting its own, in both letter cases plus the
// no_proxy pair, so a proxy variable already in the test runner's environment cannot change what a
// case sees.
constexpr const char* kProxyVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                           "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

// Sets the given proxy variables and clears the others for one test.
class ProxyVariables {
public:
    // Unsetting all listed names must come before the sets: in the other order, a name given in
    // `set` that is also in kProxyVariables would be cleared again. A name given twice ends with
    // its last value.
    explicit ProxyVariables(std::vector<std::pair<const char*, std::string>> set) {
        for (const char* name : kProxyVariables) env_.Unset(name);
        for (auto& [name, value] : set) env_.Set(name, value);
    }

private:
    ScopedEnv env_;
};

TEST(ProxyEnvironment, NoProxyCoversTheHostAndItsSubdomains) {
    struct Case {
        const char* list;
        const char* host;
        bool covers;
    } cases[] = {
        {"*", "anything.test", true},
        {"example.com", "example.com", true},
        {"example.com", "www.example.com", true},
        {".example.com", "www.example.com", true},
        {"EXAMPLE.com", "Www.Example.COM", true},
        {"localhost, example.com ,", "example.com", true},
        {"example.com", "notexample.com", false},
        {"example.com", "example.com.evil.test", false},
        {"www.example.com", "example.com", false},
        {"", "example.com", false},
        {"::1,127.0.0.1", "127.0.0.1", true},
        {"::1", "[::1]", true},
    };
    // List and host go into the failure message, so a failing row can be told apart from the
    // others.
    for (const Case& c : cases) EXPECT_EQ(NoProxyCovers(c.list, c.host), c.covers) << c.list << " / " << c.host;
}

TEST(ProxyEnvironment, EachSchemeReadsItsVariablesThenAllProxy) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::string>> vars;
        bool https;
        std::optional<std::string> proxy;
    };
    const Case cases[] = {
        {"nothing set", {}, false, std::nullopt},
        {"http_proxy for http", {{"http_proxy", "p:1"}}, false, "p:1"},
        {"http_proxy not for https", {{"http_proxy", "p:1"}}, true, std::nullopt},
        {"upper-case HTTP_PROXY ignored", {{"HTTP_PROXY", "p:1"}}, false, std::nullopt},
        {"https_proxy for https", {{"https_proxy", "s:2"}, {"http_proxy", "p:1"}}, true, "s:2"},
        {"HTTPS_PROXY for https", {{"HTTPS_PROXY", "s:2"}}, true, "s:2"},
        {"all_proxy as the fallback", {{"all_proxy", "a:3"}}, true, "a:3"},
        {"ALL_PROXY as the fallback", {{"ALL_PROXY", "a:3"}}, false, "a:3"},
        {"the scheme's own first", {{"all_proxy", "a:3"}, {"http_proxy", "p:1"}}, false, "p:1"},
        {"empty counts as unset", {{"http_proxy", ""}, {"all_proxy", "a:3"}}, false, "a:3"},
        {"no_proxy covers the host", {{"http_proxy", "p:1"}, {"no_proxy", "site.test"}}, false, std::nullopt},
        {"NO_PROXY covers the host", {{"http_proxy", "p:1"}, {"NO_PROXY", "*"}}, false, std::nullopt},
        {"no_proxy for another host", {{"http_proxy", "p:1"}, {"no_proxy", "other.test"}}, false, "p:1"},
    };
    for (const Case& c : cases) {
        // Built inside the loop, so every case starts from all eight names cleared and none of the
        // previous case's values remain.
        ProxyVariables vars(c.vars);
        EXPECT_EQ(EnvironmentProxy(c.https, "www.site.test"), c.proxy) << c.name;
    }
}

// A recording proxy and a direct server that every host is sent to: a
// request shows by where it arrived which way it took.
class ThroughProxy : public ::testing::Test {
protected:
    // Both servers answer every request alike except for the body, so the body alone shows the
    // route. connectTo_ is built from direct_.ConnectToAll(), and since members initialise in
    // declaration order, direct_ already exists at that point.
    ThroughProxy()
        : proxy_([](const RecordedRequest&) { return Respond(200, {"Content-Type: video/mp4"}, "via proxy"); }),
          direct_([](const RecordedRequest&) { return Respond(200, {"Content-Type: video/mp4"}, "direct"); }),
          connectTo_("VELMO_CONNECT_TO", direct_.ConnectToAll()) {}

    std::string ProxyAddress() { return "127.0.0.1:" + std::to_string(proxy_.Port()); }

    RawHttpServer proxy_, direct_;
    ScopedEnv connectTo_;
};

// One way to fetch an address, named for failure messages; fetch returns the body, or for the
// download a "failed: " text that makes the comparison fail readably.
struct ClientCase {
    const char* name;
    // Fetches the address; the body it got back.
    std::function<std::string(const Text& url)> fetch;
};

// Makes the media download look like the other clients: download into a fresh temporary folder,
// read the saved file back as the body, then delete the folder on both the success and the failure
// path.
std::string DownloadBody(const Text& url) {
    // A folder of its own: the cases run in parallel processes.
    std::string folder = (std::filesystem::temp_directory_path() / "velmo-proxy-download-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX inside the buffer in place, which is why folder.data()
    // is passed; on null no folder exists, and the returned text fails the caller's expectation.
    if (!mkdtemp(folder.data())) return "failed: no folder";
    MediaDownloadRequest req;
    req.address = url;
    req.folder = folder;
    MediaDownloadResult r = DownloadMedia(req);
    std::string body = r.ok ? test::ReadWholeFile(r.path) : "failed: " + r.error;
    std::filesystem::remove_all(folder);
    return body;
}

// Five fetchers, each given the same address by the tests below; the first four are called with no
// options, so only the environment can send them to a proxy.
const ClientCase kClients[] = {
    {"session", [](const Text& u) { return HttpSessionFetch(u).str(); }},
    {"inet", [](const Text& u) { return HttpInetFetch(u).str(); }},
    {"object", [](const Text& u) { return HttpObjectFetch(u).str(); }},
    {"read file", [](const Text& u) { return HttpReadFile(u).str(); }},
    {"media download", DownloadBody},
};

// http_proxy carries a scheme here. Each of the five fetchers must reach proxy_ exactly once with
// the absolute address as target, and direct_ must see nothing.
TEST_F(ThroughProxy, EveryClientTakesTheEnvironmentsProxy) {
    ProxyVariables vars({{"http_proxy", "http://" + ProxyAddress()}});
    for (const ClientCase& c : kClients) {
        // Cleared per client so the size check below counts only this client's request.
        proxy_.ClearRequests();
        EXPECT_EQ(c.fetch("http://www.site.test/clip.mp4"), "via proxy") << c.name;
        auto seen = proxy_.Requests();
        ASSERT_EQ(seen.size(), 1u) << c.name;
        // Proxy form: the whole address in the request line.
        EXPECT_EQ(seen[0].target, "http://www.site.test/clip.mp4") << c.name;
    }
    EXPECT_EQ(direct_.RequestCount(), 0u);
}

// Three environments that must all go direct: nothing set; http_proxy with a no_proxy entry
// covering the parent domain; and only https_proxy, which does not apply to an http address.
TEST_F(ThroughProxy, NoProxyAndUnsetVariablesGoDirect) {
    for (auto vars : {std::vector<std::pair<const char*, std::string>>{},
                      {{"http_proxy", ProxyAddress()}, {"no_proxy", "site.test"}},
                      {{"https_proxy", ProxyAddress()}}}) {
        ProxyVariables set(vars);
        for (const ClientCase& c : kClients) EXPECT_EQ(c.fetch("http://www.site.test/clip.mp4"), "direct") << c.name;
    }
    EXPECT_EQ(proxy_.RequestCount(), 0u);
}

// Uses the transport directly. An https request through https_proxy must first send CONNECT to the
// proxy for host and port 443, even though only the host was set, and nothing may reach direct_.
TEST_F(ThroughProxy, HttpsGoesThroughATunnel) {
    ProxyVariables vars({{"https_proxy", ProxyAddress()}});
    HttpRequest r;
    r.https = true;
    r.host = "www.site.test";
    r.timeouts = {2000, 2000, 2000, 2000};
    HttpResponse resp = HttpPerform(r);
    EXPECT_NE(resp.failure, HttpFailure::None);  // the recording proxy opens no tunnel
    auto seen = proxy_.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "CONNECT");
    EXPECT_EQ(seen[0].target, "www.site.test:443");
    EXPECT_EQ(direct_.RequestCount(), 0u);
}

// The environment names proxy_, yet each client must obey the request's own Proxy: a proxy address
// routes to `own`, and an empty Text asks for a direct connection. proxy_ stays untouched
// throughout.
TEST_F(ThroughProxy, ARequestsOwnProxySettingWins) {
    RawHttpServer own([](const RecordedRequest&) { return Respond(200, {}, "own proxy"); });
    ProxyVariables vars({{"http_proxy", ProxyAddress()}});
    using Fetch = std::function<Bytes(const Text&, RequestOptions&)>;
    // The session client returns Text, so it is wrapped into Bytes to share one signature with the
    // other two.
    const std::pair<const char*, Fetch> clients[] = {
        {"session", [](const Text& u, RequestOptions& o) { return Bytes(HttpSessionFetch(u, o).str()); }},
        {"inet", [](const Text& u, RequestOptions& o) { return HttpInetFetch(u, o); }},
        {"object", [](const Text& u, RequestOptions& o) { return HttpObjectFetch(u, o); }},
    };
    for (const auto& [name, fetch] : clients) {
        RequestOptions given;
        given.Proxy = Text("127.0.0.1:" + std::to_string(own.Port()));
        EXPECT_EQ(fetch("http://www.site.test/page", given).str(), "own proxy") << name;
        // Given empty, it asks for a direct connection.
        RequestOptions direct;
        direct.Proxy = Text();
        EXPECT_EQ(fetch("http://www.site.test/clip.mp4", direct).str(), "direct") << name;
    }
    EXPECT_EQ(proxy_.RequestCount(), 0u);
}

}  // namespace
}  // namespace velmo
