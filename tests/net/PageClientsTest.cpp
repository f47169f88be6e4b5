// What the three page clients share, as one table of client x case:
// redirects followed or not, a method with its body, the port in Host, a
// proxy with and without credentials, and a certificate nobody vouches for.
// Each case says what every client returns and reports, and what went over
// the wire; where the clients differ, the case says so per client. Each
// client's own file keeps what only that client does.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "NetFixture.h"
#include "net/Clients.h"
#include "net/SessionMessages.h"

namespace velmo {
namespace {

using test::RecordedRequest;
using test::Respond;

// What one fetch returned, the same way for every client: the body and the
// status it reports (the session client's status text, the others' Status).
struct Outcome {
    std::string body;
    std::string status;
};

struct Client {
    const char* name;
    Outcome (*fetch)(const Text& url, RequestOptions& o);
};

const Client kClients[] = {
    {"session",
     [](const Text& url, RequestOptions& o) {
         o.StatusText = Text();
         Text page = HttpSessionFetch(url, o);
         return Outcome{page.str(), o.StatusText->str()};
     }},
    {"inet",
     [](const Text& url, RequestOptions& o) {
         o.Status = -1;
         Bytes body = HttpInetFetch(url, o);
         return Outcome{body.str(), std::to_string(*o.Status)};
     }},
    {"object",
     [](const Text& url, RequestOptions& o) {
         o.Status = -1;
         Bytes body = HttpObjectFetch(url, o);
         return Outcome{body.str(), std::to_string(*o.Status)};
     }},
};
constexpr size_t kClientCount = std::size(kClients);

// A value that may differ per client, in the order of kClients.
using PerClient = std::array<std::string, kClientCount>;
PerClient Same(const std::string& v) { return {v, v, v}; }

struct Case {
    const char* what;
    const char* url;
    void (*options)(RequestOptions& o, const std::string& proxy);  // null: none
    bool tls;
    std::string body;  // what every client returns
    PerClient status;
    // What the server saw: nothing at all when requestLine is empty.
    std::string requestLine;
    std::string sentBody;
    const char* header;  // one header line to check, with its value per client ("" absent)
    PerClient headerValue;
};

// One server for every case: it redirects /old to /new, and answers
// everything else (a proxy's absolute targets included) with "ok".
test::Handler Pages() {
    return [](const RecordedRequest& req) {
        if (req.target == "/old") return Respond(302, {"Location: /new"}, "old");
        if (req.target == "/new") return Respond(200, {}, "new");
        return Respond(200, {}, "ok");
    };
}

class PageClients : public test::NetTest {};

TEST_F(PageClients, SharedScenarios) {
    const std::string sessionSendFailed = SessionMessage(711).str();
    const Case cases[] = {
        {"redirect followed", "http://h/old", nullptr, false, "new", {"200 OK", "200", "200"},
         "GET /new HTTP/1.1", "", nullptr, {}},
        {"redirect not followed", "http://h/old", [](RequestOptions& o, const std::string&) { o.NoRedirect = true; },
         false, "old", {"302 Found", "302", "302"}, "GET /old HTTP/1.1", "", nullptr, {}},
        {"POST with a text body", "http://h/f",
         [](RequestOptions& o, const std::string&) {
             o.Method = HttpMethod::Post;
             o.PostText = Text("a=1&b=2");
         },
         false, "ok", {"200 OK", "200", "200"}, "POST /f HTTP/1.1", "a=1&b=2", nullptr, {}},
        {"port and query", "http://h:8080/x?y=1", nullptr, false, "ok", {"200 OK", "200", "200"},
         "GET /x?y=1 HTTP/1.1", "", "Host", Same("h:8080")},
        {"through a proxy", "http://origin.test/a",
         [](RequestOptions& o, const std::string& proxy) { o.Proxy = Text(proxy); },
         false, "ok", {"200 OK", "200", "200"}, "GET http://origin.test/a HTTP/1.1", "", "Proxy-Authorization",
         Same("")},
        // The inet client takes no proxy credentials.
        {"through a proxy with credentials", "http://origin.test/a",
         [](RequestOptions& o, const std::string& proxy) {
             o.Proxy = Text(proxy);
             o.ProxyUser = "pu";
             o.ProxyPassword = "pp";
         },
         false, "ok", {"200 OK", "200", "200"}, "GET http://origin.test/a HTTP/1.1", "", "Proxy-Authorization",
         {"Basic cHU6cHA=", "", "Basic cHU6cHA="}},
        {"self-signed certificate", "https://secure.test/", nullptr, true, "", {sessionSendFailed, "0", "0"}, "",
         "", nullptr, {}},
    };
    test::TlsFiles tls = test::TlsFiles::Make("secure.test");
    for (const Case& c : cases) {
        Serve(Pages(), c.tls ? &tls : nullptr);
        const std::string proxy = "127.0.0.1:" + std::to_string(server().Port());
        for (size_t i = 0; i < kClientCount; ++i) {
            SCOPED_TRACE(std::string(c.what) + " / " + kClients[i].name);
            const size_t before = server().RequestCount();
            RequestOptions o;
            if (c.options) c.options(o, proxy);
            Outcome out = kClients[i].fetch(c.url, o);
            EXPECT_EQ(out.body, c.body);
            EXPECT_EQ(out.status, c.status[i]);
            if (c.requestLine.empty()) {
                EXPECT_EQ(server().RequestCount(), before);
                continue;
            }
            ASSERT_GT(server().RequestCount(), before);
            RecordedRequest r = server().Requests().back();
            EXPECT_EQ(r.raw.substr(0, r.raw.find("\r\n")), c.requestLine);
            EXPECT_EQ(r.body, c.sentBody);
            if (c.header) {
                EXPECT_EQ(r.Header(c.header), c.headerValue[i]);
            }
        }
    }
}

}  // namespace
}  // namespace velmo
