// The transport: what libcurl adds to the caller's request, the raw header
// block handed back, stage failures, time-outs, limits and cookie stores.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "NetFixture.h"
#include "platform/ConnectTo.h"
#include "platform/HttpTransport.h"
#include "platform/TransferHost.h"
#include "platform/TransferLimits.h"
#include "support/ScopedEnv.h"

namespace velmo {
namespace {

using test::NetTest;
using test::RecordedRequest;
using test::Reply;
using test::Respond;

HttpRequest Get(const std::string& host, const std::string& path) {
    HttpRequest r;
    r.host = host;
    r.path = path;
    r.timeouts = {2000, 2000, 2000, 2000};
    return r;
}

// ParseConnectTo trims blanks and the trailing newline from each comma-separated entry and drops
// the empty ones, so the three commas here leave two entries and an empty string yields none.
TEST(ConnectTo, EntriesAreSplitAtCommas) {
    auto e = ParseConnectTo(" a::127.0.0.1:1 ,, ::127.0.0.1:2,\n");
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0], "a::127.0.0.1:1");
    EXPECT_EQ(e[1], "::127.0.0.1:2");
    EXPECT_TRUE(ParseConnectTo("").empty());
}

class Transport : public NetTest {};

// The request line keeps the path exactly as given, with no folding of "/../" and no percent
// decoding. Host is the only line added before the caller's header block, and that block keeps its
// spelling and letter case.
TEST_F(Transport, SendsTheHeaderBlockVerbatimWithOnlyHostAdded) {
    ServeOk("hello");
    HttpRequest r = Get("www.example.test", "/a/../b?x=1&y=%41");
    r.headers = "X-One: 1\r\nx-two:2\r\nAccept-Language: zh-cn\r\n";
    HttpResponse resp = HttpPerform(r);
    ASSERT_EQ(resp.failure, HttpFailure::None) << resp.error;
    EXPECT_EQ(resp.body, "hello");
    EXPECT_EQ(Only().raw,
              "GET /a/../b?x=1&y=%41 HTTP/1.1\r\nHost: www.example.test\r\n"
              "X-One: 1\r\nx-two:2\r\nAccept-Language: zh-cn\r\n\r\n");
}

// Each case pins the exact bytes on the wire. A body brings a Content-Length line even on GET or
// HEAD, and an empty POST still sends Content-Length: 0. An empty HEAD sends no length at all, and
// HEAD replies come back with an empty body although the server always answers "ok".
TEST_F(Transport, VerbsAndBodies) {
    Serve([](const RecordedRequest&) { return Respond(200, {}, "ok"); });
    struct Case {
        const char* verb;
        const char* body;
        const char* expect;
    };
    const Case cases[] = {
        {"POST", "a=1&b=2", "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 7\r\n\r\na=1&b=2"},
        {"POST", "", "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n"},
        {"PUT", "x", "PUT / HTTP/1.1\r\nHost: h\r\nContent-Length: 1\r\n\r\nx"},
        {"GET", "q", "GET / HTTP/1.1\r\nHost: h\r\nContent-Length: 1\r\n\r\nq"},
        {"HEAD", "", "HEAD / HTTP/1.1\r\nHost: h\r\n\r\n"},
        {"HEAD", "zz", "HEAD / HTTP/1.1\r\nHost: h\r\nContent-Length: 2\r\n\r\nzz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.verb) + " " + c.body);
        HttpRequest r = Get("h", "/");
        r.verb = c.verb;
        r.body = c.body;
        // Comparing the count before and after shows that each call makes exactly one request,
        // which makes Requests().back() this case's request.
        size_t before = server().RequestCount();
        HttpResponse resp = HttpPerform(r);
        EXPECT_EQ(resp.failure, HttpFailure::None) << resp.error;
        ASSERT_EQ(server().RequestCount(), before + 1);
        EXPECT_EQ(server().Requests().back().raw, c.expect);
        EXPECT_EQ(resp.body, std::string(c.verb) == "HEAD" ? "" : "ok");
    }
}

// CR and LF inside the user agent each become a space, which gives "Agent/1.0  X-Evil: 1" on one
// line. A bare LF in the header block likewise joins X-Injected onto the X-Split line. A header
// with an empty value is sent as written. The Authorization line built from serverUser and
// serverPassword comes right after Host.
TEST_F(Transport, UserAgentCredentialsAndEmptyValues) {
    ServeOk("");
    HttpRequest r = Get("h", "/p");
    r.userAgent = "Agent/1.0\r\nX-Evil: 1";
    r.serverUser = "user";
    r.serverPassword = "pw";
    r.headers = "X-Empty:\r\nX-Split: a\nX-Injected: 1";
    ASSERT_EQ(HttpPerform(r).failure, HttpFailure::None);
    EXPECT_EQ(Only().raw,
              "GET /p HTTP/1.1\r\nHost: h\r\nAuthorization: Basic dXNlcjpwdw==\r\n"
              "User-Agent: Agent/1.0  X-Evil: 1\r\nX-Empty:\r\nX-Split: a X-Injected: 1\r\n\r\n");
}

// /start answers 302, and the redirect is followed to a reply written with bare LF line ends.
TEST_F(Transport, HandsBackTheFinalRawHeaderBlock) {
    Serve([](const RecordedRequest& req) {
        if (req.target == "/start") return Respond(302, {"Location: /end", "Set-Cookie: hop=1"}, "moved");
        // Bare LF line ends come back as CR LF.
        return Reply().Send("HTTP/1.1 200 OK\nX-A: 1\nContent-Length: 3\n\nend");
    });
    HttpResponse resp = HttpPerform(Get("h", "/start"));
    ASSERT_EQ(resp.failure, HttpFailure::None) << resp.error;
    EXPECT_EQ(resp.status, 200);
    // resp.headers holds only the final response's head, rewritten with CR LF line ends and the
    // closing blank line, and holds none of the redirect's lines, such as its Set-Cookie.
    EXPECT_EQ(resp.headers, "HTTP/1.1 200 OK\r\nX-A: 1\r\nContent-Length: 3\r\n\r\n");
    EXPECT_EQ(resp.body, "end");

    HttpRequest stay = Get("h", "/start");
    // With following turned off, the 302 itself is the result, and its status, body and Location
    // line are all handed back.
    stay.followRedirects = false;
    resp = HttpPerform(stay);
    EXPECT_EQ(resp.status, 302);
    EXPECT_EQ(resp.body, "moved");
    EXPECT_NE(resp.headers.find("Location: /end\r\n"), std::string::npos);
}

TEST_F(Transport, StageFailuresBeforeAnyRequest) {
    ServeOk("x");
    struct Case {
        const char* what;
        HttpRequest r;
        HttpFailure failure;
    };
    // Each request is broken at one stage: a proxy scheme, a host with a space, a port above
    // 65535, a verb with a space, a path without a leading slash, a user containing a colon, and a
    // header line without a colon. The colon check applies only when strictHeaders is set.
    HttpRequest badProxy = Get("h", "/"), badHost = Get("h /x", "/"), badPort = Get("h", "/"),
                badVerb = Get("h", "/"), badPath = Get("h", "x"), badUser = Get("h", "/"),
                badLine = Get("h", "/");
    badProxy.proxy = "socks5://p:1";
    badPort.port = 70000;
    badVerb.verb = "GET /evil";
    badUser.serverUser = "a:b";
    badLine.headers = "no colon";
    badLine.strictHeaders = true;
    const Case cases[] = {
        {"proxy", badProxy, HttpFailure::Session},         {"host", badHost, HttpFailure::Connection},
        {"port", badPort, HttpFailure::Connection},        {"verb", badVerb, HttpFailure::Request},
        {"path", badPath, HttpFailure::Request},           {"user", badUser, HttpFailure::Credentials},
        {"header line", badLine, HttpFailure::Headers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpResponse resp = HttpPerform(c.r);
        EXPECT_EQ(resp.failure, c.failure);
        EXPECT_TRUE(resp.headers.empty());
    }
    // No case reaches the server, which is why headers stay empty in every case and the request
    // count is still zero.
    EXPECT_EQ(server().RequestCount(), 0u);
}

// These failures come after the request is sent. A missing reply, a line that is not a status
// line, or a head that ends early is a Receive failure. A body shorter than its Content-Length (3
// of 10 bytes) is a Body failure that still hands back the status and the bytes that did arrive.
TEST_F(Transport, ReceiveFailures) {
    struct Case {
        const char* what;
        Reply reply;
        HttpFailure failure;
    };
    const Case cases[] = {
        {"closed without a reply", Reply().Close(), HttpFailure::Receive},
        {"no status line", Reply().Send("garbage\r\n\r\n").Close(), HttpFailure::Receive},
        {"head cut short", Reply().Send("HTTP/1.1 200 OK\r\nX-A: 1\r\n").Close(), HttpFailure::Receive},
        {"body cut short", Reply().Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc").Close(),
         HttpFailure::Body},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reply is captured by value, so the handler does not refer to the loop variable after
        // the case ends.
        Serve([reply = c.reply](const RecordedRequest&) { return reply; });
        HttpResponse resp = HttpPerform(Get("h", "/"));
        EXPECT_EQ(resp.failure, c.failure) << resp.error;
        if (c.failure == HttpFailure::Body) {
            EXPECT_EQ(resp.body, "abc");
            EXPECT_EQ(resp.status, 200);
        }
    }
}

TEST_F(Transport, ConnectionRefusedIsASendFailure) {
    ServeOk("x");
    int port = server().Port();
    // With the server gone its port is closed. VELMO_CONNECT_TO routes host h to that port, so the
    // refused connection shows up as a Send failure rather than a Connection failure.
    server_.reset();  // nothing listens there any more
    test::ScopedEnv to("VELMO_CONNECT_TO", "::127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(HttpPerform(Get("h", "/")).failure, HttpFailure::Send);
}

TEST_F(Transport, StalledTransfersEndAfterTheReceiveTimeout) {
    struct Case {
        const char* what;
        Reply reply;
        HttpFailure failure;
    };
    const Case cases[] = {
        {"nothing after the request", Reply().Send("", 5000), HttpFailure::Receive},
        {"head dripping", Reply().Send("HTTP/1.1 200 OK\r\n").Send("X: 1\r\n", 2500), HttpFailure::Receive},
        {"body dripping",
         Reply().Send("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\na").Send("b", 400).Send("c", 2500),
         HttpFailure::Body},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Serve([reply = c.reply](const RecordedRequest&) { return reply; });
        HttpRequest r = Get("h", "/");
        // With every limit at 1000, each stall is longer than that: 5000 before any byte, 2500
        // between head lines, and 2500 before the last body byte. The earlier 400 gap in the body
        // stays within the limit, which is why "ab" is kept.
        r.timeouts = {1000, 1000, 1000, 1000};
        auto start = std::chrono::steady_clock::now();
        HttpResponse resp = HttpPerform(r);
        EXPECT_EQ(resp.failure, c.failure) << resp.error;
        // Bounded: ended by the watchdog, not by the server giving up.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4500));
        if (c.failure == HttpFailure::Body) {
            EXPECT_EQ(resp.body, "ab");
        }
    }
}

// With pageBodyBytes at 100, a 101-byte body fails as Body and keeps nothing. This holds both when
// a Content-Length announces the size and when the /chunked reply sends none. Raising the cap by
// one byte to 101 lets the same body through, and the saved limits are put back at the end.
TEST_F(Transport, BodiesOverTheCapFailEmpty) {
    const TransferLimits old = CurrentTransferLimits();
    TransferLimits limits = old;
    limits.pageBodyBytes = 100;
    SetTransferLimits(limits);
    std::string big(101, 'x');
    Serve([big](const RecordedRequest& req) {
        if (req.target == "/chunked")
            return Reply().Send(test::MakeResponse(200, "OK", {"Connection: close"}, big, false)).Close();
        return Respond(200, {}, big);
    });
    for (const char* path : {"/length", "/chunked"}) {
        SCOPED_TRACE(path);
        HttpResponse resp = HttpPerform(Get("h", path));
        EXPECT_EQ(resp.failure, HttpFailure::Body);
        EXPECT_TRUE(resp.body.empty());
    }
    limits.pageBodyBytes = 100 + 1;
    SetTransferLimits(limits);
    EXPECT_EQ(HttpPerform(Get("h", "/length")).body, big);
    SetTransferLimits(old);
}

TEST_F(Transport, ABodySinkGetsTheFinalBodyPieceByPieceUnderTheCap) {
    uint64_t old = MaxBodyBytes();
    SetMaxBodyBytes(100);  // a sink sets its own limit
    // 300 << 10 is 307200 bytes, over three thousand times the 100-byte limit, yet the sink still
    // receives all of it.
    std::string big(300 << 10, 'x');
    // Filling with i % 251 gives a pattern whose period does not line up with power-of-two buffer
    // sizes, so a dropped, doubled or reordered piece would make got differ from big.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 251);
    Serve([big](const RecordedRequest& req) {
        if (req.target == "/hop") return Respond(302, {"Location: /file"}, "moved");
        return Respond(200, {"X-A: 1"}, big);
    });
    HttpRequest r = Get("h", "/hop");
    std::string got;
    int pieces = 0;
    std::vector<int> statuses;
    // Each call also receives the head of the response the piece belongs to. Here that is always
    // the final response, shown by the X-A line and the 200 status recorded on every call.
    r.bodySink = [&](const HttpResponse& head, std::string_view piece) {
        statuses.push_back(head.status);
        EXPECT_NE(head.headers.find("X-A: 1\r\n"), std::string::npos);
        got.append(piece);
        ++pieces;
        return true;
    };
    HttpResponse resp = HttpPerform(r);
    EXPECT_EQ(resp.failure, HttpFailure::None) << resp.error;
    EXPECT_TRUE(resp.body.empty());
    EXPECT_TRUE(got == big);
    EXPECT_GT(pieces, 1);
    EXPECT_EQ(statuses, std::vector<int>(static_cast<size_t>(pieces), 200));  // the redirect's body is not handed over

    // A sink that refuses stops the transfer: a Body failure.
    r.bodySink = [](const HttpResponse&, std::string_view) { return false; };
    resp = HttpPerform(r);
    EXPECT_EQ(resp.failure, HttpFailure::Body);
    // The head has been read before any piece is offered, so the 200 status is still reported
    // after the sink refuses.
    EXPECT_EQ(resp.status, 200);
    SetMaxBodyBytes(old);
}

// A host like the window's: the work on a thread of its own, the caller
// waiting, and the monitor watched meanwhile.
class WatchingHost {
public:
    // The host lambda counts runs and records the monitor's host. It starts the work on a new
    // thread while the optional watch callback reads the monitor on the calling thread, then joins
    // the worker and copies the final Received and Expected figures.
    explicit WatchingHost(std::function<void(TransferMonitor&)> watch = {}) : watch_(std::move(watch)) {
        SetTransferHost([this](TransferMonitor& monitor, const std::function<void()>& work) {
            ++runs;
            host = monitor.Host();
            std::thread worker(work);
            if (watch_) watch_(monitor);
            worker.join();
            received = monitor.Received();
            expected = monitor.Expected();
        });
    }
    // Clearing the host keeps later transfers from calling the lambda, which captured this, after
    // the object is gone.
    ~WatchingHost() { SetTransferHost({}); }

    int runs = 0;
    std::string host;
    uint64_t received = 0, expected = 0;

private:
    std::function<void(TransferMonitor&)> watch_;
};

// Expected is the Content-Length when one is sent and 0 for the /chunked reply that sends none,
// while Received counts every body byte either way. A request with hosted set to false bypasses
// the host, so runs stays at 2 after three transfers.
TEST_F(Transport, EachTransferButTheUnhostedRunsUnderTheTransferHost) {
    const std::string big(300 << 10, 'b');
    Serve([&big](const RecordedRequest& req) {
        if (req.target == "/chunked")
            return Reply().Send(test::MakeResponse(200, "OK", {"Connection: close"}, big, false)).Close();
        return Respond(200, {}, big);
    });
    WatchingHost watching;
    HttpResponse resp = HttpPerform(Get("files.example.com", "/length"));
    EXPECT_EQ(resp.failure, HttpFailure::None) << resp.error;
    EXPECT_TRUE(resp.body == big);
    EXPECT_EQ(watching.runs, 1);
    EXPECT_EQ(watching.host, "files.example.com");
    EXPECT_EQ(watching.received, big.size());
    EXPECT_EQ(watching.expected, big.size());
    // Without a length the figures say so.
    resp = HttpPerform(Get("h", "/chunked"));
    EXPECT_TRUE(resp.body == big);
    EXPECT_EQ(watching.received, big.size());
    EXPECT_EQ(watching.expected, 0u);
    // An unhosted transfer runs on the caller's thread alone.
    HttpRequest unhosted = Get("h", "/length");
    unhosted.hosted = false;
    EXPECT_TRUE(HttpPerform(unhosted).body == big);
    EXPECT_EQ(watching.runs, 2);
}

TEST_F(Transport, ACancelledTransferEndsWithinASecondAndOnlyIt) {
    // A head, one byte, then nothing: the 2 s receive limit would end it.
    Serve([](const RecordedRequest&) {
        return Reply().Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\na").Repeat("", -1, 1000);
    });
    auto cancelled = std::chrono::steady_clock::time_point();
    // The watcher polls every 5 until the first body byte is counted, notes the time, then cancels
    // through the monitor from outside the worker thread.
    WatchingHost watching([&](TransferMonitor& monitor) {
        while (monitor.Received() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cancelled = std::chrono::steady_clock::now();
        monitor.Cancel();
    });
    HttpRequest r = Get("h", "/");
    r.timeouts = {0, 0, 0, 0};
    HttpResponse resp = HttpPerform(r);
    const auto ended = std::chrono::steady_clock::now();
    // The cancelled transfer ends as a Body failure with the error "transfer cancelled" within
    // 1500 of the cancel. TransfersAborted stays false, so cancelling one monitor does not put all
    // transfers into the aborted state.
    EXPECT_EQ(resp.failure, HttpFailure::Body);
    EXPECT_EQ(resp.error, "transfer cancelled");
    EXPECT_LT(ended - cancelled, std::chrono::milliseconds(1500));
    EXPECT_FALSE(TransfersAborted());
}

TEST_F(Transport, RedirectsAreBoundedAndStayOnHttp) {
    Serve([](const RecordedRequest& req) {
        if (req.target == "/loop") return Respond(302, {"Location: /loop"}, "");
        if (req.target == "/file") return Respond(302, {"Location: file:///etc/passwd"}, "");
        if (req.target == "/down") return Respond(302, {"Location: http://h/plain"}, "");
        return Respond(200, {}, "plain");
    });
    // A redirect to itself is followed kMaxRedirects times, so the server sees kMaxRedirects + 1
    // requests before the call gives up with a Receive failure.
    HttpResponse loop = HttpPerform(Get("h", "/loop"));
    EXPECT_EQ(loop.failure, HttpFailure::Receive);
    EXPECT_EQ(server().RequestCount(), static_cast<size_t>(kMaxRedirects + 1));

    // A Location with the file: scheme is not followed: it fails the same way and leaves the body
    // empty.
    HttpResponse file = HttpPerform(Get("h", "/file"));
    EXPECT_EQ(file.failure, HttpFailure::Receive);
    EXPECT_TRUE(file.body.empty());

    // Plain http may lead to plain http (the step down from https is
    // refused in the hostile-server cases).
    EXPECT_EQ(HttpPerform(Get("h", "/down")).body, "plain");
}

// A Set-Cookie from /set lands in the shared store, where Dump lists the name and value separated
// by a tab. The store sends the cookie back as a Cookie header to /echo, which echoes it as the
// body. A fresh store, no store, or the cleared store sends nothing.
TEST_F(Transport, CookieStoresKeepAndSendCookies) {
    Serve([](const RecordedRequest& req) {
        if (req.target == "/set") return Respond(200, {"Set-Cookie: sid=42; Path=/"}, "");
        return Respond(200, {}, req.Header("Cookie"));
    });
    auto store = std::make_shared<CookieStore>();
    HttpRequest set = Get("h", "/set");
    set.cookies = store;
    HttpPerform(set);
    EXPECT_NE(store->Dump().find("sid\t42"), std::string::npos);

    HttpRequest echo = Get("h", "/echo");
    echo.cookies = store;
    EXPECT_EQ(HttpPerform(echo).body, "sid=42");
    // Another store, or none, sends nothing.
    echo.cookies = std::make_shared<CookieStore>();
    EXPECT_EQ(HttpPerform(echo).body, "");
    echo.cookies = nullptr;
    EXPECT_EQ(HttpPerform(echo).body, "");
    store->Clear();
    echo.cookies = store;
    EXPECT_EQ(HttpPerform(echo).body, "");
}

TEST_F(Transport, ProxyFormsAndProxyCredentials) {
    ServeOk("via proxy");
    // The proxy is the fixture itself.
    HttpRequest r = Get("origin.test", "/p");
    // The "http=" form routes plain http requests to the proxy, using the absolute address as the
    // request target and a Proxy-Authorization line built from proxyUser and proxyPassword.
    r.proxy = "http=127.0.0.1:" + std::to_string(server().Port());
    r.proxyUser = "pu";
    r.proxyPassword = "pp";
    ASSERT_EQ(HttpPerform(r).body, "via proxy");
    RecordedRequest seen = Only();
    EXPECT_EQ(seen.target, "http://origin.test/p");
    EXPECT_EQ(seen.Header("Proxy-Authorization"), "Basic cHU6cHA=");

    // The "http=" form leaves https alone: that request goes straight to the
    // (plain) fixture and fails its TLS handshake instead of using the proxy.
    r.https = true;
    // The first two limits are cut to 250 so the failed handshake ends quickly. The count stays at
    // 1 because no HTTP request ever gets through.
    r.timeouts = {250, 250, 1000, 1000};
    EXPECT_EQ(HttpPerform(r).failure, HttpFailure::Send);
    EXPECT_EQ(server().RequestCount(), 1u);
}

// The certificate is made on the spot for secure.test and is not accepted. The server sees a
// connection (Connections at least 1), but the call fails as Send before any HTTP request is read.
TEST_F(Transport, SelfSignedCertificateIsRefused) {
    test::TlsFiles tls = test::TlsFiles::Make("secure.test");
    Serve([](const RecordedRequest&) { return Respond(200, {}, "secret"); }, &tls);
    HttpRequest r = Get("secure.test", "/");
    r.https = true;
    HttpResponse resp = HttpPerform(r);
    EXPECT_EQ(resp.failure, HttpFailure::Send) << resp.error;
    EXPECT_TRUE(resp.body.empty());
    EXPECT_EQ(server().RequestCount(), 0u);
    EXPECT_GE(server().Connections(), 1);
}

}  // namespace
}  // namespace velmo
