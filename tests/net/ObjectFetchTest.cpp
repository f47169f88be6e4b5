// HttpObjectFetch over the loopback fixture: the lines handed to the request
// object, time-outs, proxy and option writes, bodies, status and cookies.
#include <gtest/gtest.h>

#include "NetFixture.h"
#include "net/Clients.h"
#include "net/RequestObject.h"
#include "platform/Components.h"
#include "support/ScopedEnv.h"

namespace velmo {
namespace {

using test::RecordedRequest;
using test::Reply;
using test::Respond;

// This block follows the caller's lines. Unlike with the inet client, the agent line sits inside
// the block and is written back to Headers too.
constexpr const char* kDefaultBlock =
    "Accept: */*\r\nReferer: http://h/p\r\nAccept-Language: zh-cn\r\n"
    "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)\r\n"
    "Content-Type: application/x-www-form-urlencoded";

class ObjectFetch : public test::NetTest {};

TEST_F(ObjectFetch, HandsTheCompletedLinesOverInOrder) {
    ServeOk("body");
    RequestOptions o;
    o.Headers = Text();
    EXPECT_EQ(HttpObjectFetch("http://h/p", o).str(), "body");
    EXPECT_EQ(o.Headers->str(), kDefaultBlock);
    EXPECT_EQ(Only().raw, std::string("GET /p HTTP/1.1\r\nHost: h\r\n") + kDefaultBlock + "\r\n\r\n");
}

// Empty lines in Headers are dropped, and the Cookie line from Cookies goes first. A CRLF inside
// Cookies becomes two blanks, so it cannot start a header of its own.
TEST_F(ObjectFetch, CookieLineFirstEmptyLinesSkipped) {
    ServeOk("");
    struct Case {
        std::optional<Text> headers;
        std::optional<Text> cookies;
        std::string sent;  // the lines after Host
    };
    const std::string d = kDefaultBlock;
    const Case cases[] = {
        {Text("X-A: 1\r\n\r\nX-B: 2"), std::nullopt, "X-A: 1\r\nX-B: 2\r\n" + d + "\r\n"},
        {Text("X: 1"), Text("a=1"), "Cookie: a=1\r\nX: 1\r\n" + d + "\r\n"},
        // A caller's Cookie line is set after, and replaces, the one from Cookies.
        {Text("Cookie: c=3"), Text("a=1"), "Cookie: c=3\r\n" + d + "\r\n"},
        {std::nullopt, Text("a=1\r\nX-Evil: 1"), "Cookie: a=1  X-Evil: 1\r\n" + d + "\r\n"},
    };
    for (const Case& c : cases) {
        RequestOptions o;
        o.Headers = c.headers;
        o.Cookies = c.cookies;
        // Counting before and after each call shows that the call sends exactly one request.
        size_t before = server().RequestCount();
        HttpObjectFetch("http://h/p", o);
        ASSERT_EQ(server().RequestCount(), before + 1);
        EXPECT_EQ(server().Requests().back().raw, "GET /p HTTP/1.1\r\nHost: h\r\n" + c.sent + "\r\n");
    }
}

// A positive TimeoutSeconds sets all four timeouts to that many seconds. Absent, zero and other
// negative values set the 15-second default. Only -1 makes no call, leaving the object's receive
// timeout at 30000 ms.
TEST_F(ObjectFetch, TimeoutSecondsOnTheObject) {
    ServeOk("x");
    struct Case {
        std::optional<int> seconds;
        int calls;
        long ms;
    };
    const Case cases[] = {{std::nullopt, 1, 15000}, {0, 1, 15000}, {-5, 1, 15000}, {3, 1, 3000}, {-1, 0, 30000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds.value_or(999));
        RequestOptions o;
        o.TimeoutSeconds = c.seconds;
        o.RequestObject = CreateRequestObject();
        HttpObjectFetch("http://h/", o);
        EXPECT_EQ(o.RequestObject->SetTimeoutsCalls(), c.calls);
        EXPECT_EQ(o.RequestObject->Timeouts().receiveMs, c.ms);
        if (c.calls) {
            EXPECT_EQ(o.RequestObject->Timeouts().resolveMs, c.ms);
            EXPECT_EQ(o.RequestObject->Timeouts().connectMs, c.ms);
            EXPECT_EQ(o.RequestObject->Timeouts().sendMs, c.ms);
        }
    }
}

TEST_F(ObjectFetch, MethodsBodiesAndStatus) {
    Serve([](const RecordedRequest& req) { return Respond(req.target == "/missing" ? 404 : 200, {}, "r"); });
    struct Case {
        std::optional<int> method;
        std::optional<Text> post;
        std::optional<Bytes> postBytes;
        const char* verb;
        std::string body;
    };
    // Method 3 is sent as GET but still carries PostText. A non-empty PostBytes wins over
    // PostText. HEAD sends no body. Status reads 200 in every case.
    const Case cases[] = {
        {3, Text("t"), std::nullopt, "GET", "t"},
        {0, Text("text"), Bytes(std::string("\0b", 2)), "GET", std::string("\0b", 2)},
        {2, std::nullopt, std::nullopt, "HEAD", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb);
        RequestOptions o;
        o.Method = HttpMethodFromNumber(c.method);
        o.PostText = c.post;
        o.PostBytes = c.postBytes;
        o.Status = 0;
        HttpObjectFetch("http://h/f", o);
        EXPECT_EQ(server().Requests().back().method, c.verb);
        EXPECT_EQ(server().Requests().back().body, c.body);
        EXPECT_EQ(*o.Status, 200);
        if (c.postBytes) {
            EXPECT_EQ(*o.PostBytes, *c.postBytes);
        }
    }
    RequestOptions missing;
    missing.Status = 0;
    EXPECT_EQ(HttpObjectFetch("http://h/missing", missing).str(), "r");
    // A 404 still returns its body, so only Status shows the failure.
    EXPECT_EQ(*missing.Status, 404);
}

TEST_F(ObjectFetch, ProxyAndCredentialRules) {
    ServeOk("x");
    const std::string proxy = "127.0.0.1:" + std::to_string(server().Port());
    // A proxy with and without credentials is in PageClientsTest.cpp.
    // Flags 0 put the credentials on the server side.
    RequestOptions serverSide;
    serverSide.Proxy = Text(proxy);
    serverSide.ProxyUser = "pu";
    serverSide.ProxyPassword = "pp";
    // With flags 0, the credentials go to the server as Authorization, not as Proxy-Authorization.
    serverSide.CredentialFlags = 0;
    HttpObjectFetch("http://origin.test/a", serverSide);
    // The header carries the Basic form of ProxyUser and ProxyPassword.
    EXPECT_EQ(server().Requests().back().Header("Authorization"), "Basic cHU6cHA=");
    EXPECT_FALSE(server().Requests().back().HasHeader("Proxy-Authorization"));

    // A user without a proxy sets nothing: a direct request without credentials.
    RequestOptions noProxy;
    noProxy.ProxyUser = "pu";
    noProxy.ProxyPassword = "pp";
    HttpObjectFetch("http://origin.test/a", noProxy);
    EXPECT_EQ(server().Requests().back().target, "/a");
    EXPECT_FALSE(server().Requests().back().HasHeader("Proxy-Authorization"));
}

// NoRedirect clears the object's redirect option, and the TLS ignore-flags option is written with
// the value checked below. The server's certificate is still not accepted, so nothing reaches the
// server, the body is empty, and Status goes from -1 to 0.
TEST_F(ObjectFetch, OptionWritesWithTlsStillVerified) {
    test::TlsFiles tls = test::TlsFiles::Make("secure.test");
    Serve([](const RecordedRequest&) { return Respond(302, {"Location: /x"}, "secret"); }, &tls);
    RequestOptions o;
    o.NoRedirect = true;
    o.Status = -1;
    o.RequestObject = CreateRequestObject();
    EXPECT_TRUE(HttpObjectFetch("https://secure.test/", o).empty());
    EXPECT_EQ(o.RequestObject->Option(kOptionEnableRedirects), 0);
    EXPECT_EQ(o.RequestObject->Option(kOptionSslErrorIgnoreFlags), 0x3300);
    EXPECT_EQ(*o.Status, 0);
    EXPECT_EQ(server().RequestCount(), 0u);
}

// Response cookies are merged whether or not Cookies is given.
TEST_F(ObjectFetch, CookiesAlwaysMerged) {
    Serve([](const RecordedRequest& req) {
        if (req.target == "/set") return Respond(200, {"set-cookie: sid=x; path=/", "Set-Cookie: b=2"}, "");
        return Respond(200, {}, req.Header("Cookie"));
    });
    RequestOptions absent;
    absent.ResponseCookies = Text();
    absent.ResponseHeaders = Text();
    HttpObjectFetch("http://h/set", absent);
    // ResponseCookies joins the name=value pairs with ';' and no blank, whatever the spelling of
    // the header name.
    EXPECT_EQ(absent.ResponseCookies->str(), "sid=x;b=2");
    // Cookies stays absent when the caller did not give it.
    EXPECT_FALSE(absent.Cookies);
    // Without the status line, every spelling rewritten.
    EXPECT_EQ(absent.ResponseHeaders->str(), "Set-Cookie: sid=x; path=/\r\nSet-Cookie: b=2\r\nContent-Length: 0\r\n\r\n");

    RequestOptions present;
    present.Cookies = "sid=old; keep=1";
    HttpObjectFetch("http://h/set", present);
    // The new sid replaces the caller's one of the same name. The response cookies come first and
    // keep=1 follows, joined by "; ".
    EXPECT_EQ(present.Cookies->str(), "sid=x; b=2; keep=1");

    // A new object per call keeps no cookies; the caller's object does.
    EXPECT_EQ(HttpObjectFetch("http://h/echo").str(), "");
    RequestOptions reuse;
    reuse.RequestObject = CreateRequestObject();
    HttpObjectFetch("http://h/set", reuse);
    EXPECT_EQ(HttpObjectFetch("http://h/echo", reuse).str(), "sid=x; b=2");
}

// With that component disabled through VELMO_DISABLE_PROGIDS, no object is made. Nothing is sent,
// no output is written, and the component scope depth ends where it began.
TEST_F(ObjectFetch, NoObjectNoOutputs) {
    ServeOk("x");
    test::ScopedEnv off("VELMO_DISABLE_PROGIDS", "WinHttp.WinHttpRequest.5.1");
    RequestOptions o;
    o.Headers = "X: 1";
    o.Status = 7;
    int com = ComponentScopeDepth();
    EXPECT_TRUE(HttpObjectFetch("http://h/", o).empty());
    EXPECT_EQ(o.Headers->str(), "X: 1");
    EXPECT_EQ(*o.Status, 7);
    EXPECT_EQ(ComponentScopeDepth(), com);
    EXPECT_EQ(server().RequestCount(), 0u);
}

TEST_F(ObjectFetch, FailuresStillReadTheObject) {
    // The server answers with bytes that are no HTTP reply, so the request fails after it has gone
    // out.
    Serve([](const RecordedRequest&) { return Reply().Send("not http at all").Close(); });
    RequestOptions o;
    o.Status = 5;
    o.ResponseHeaders = "stale";
    o.Cookies = "a=1";
    EXPECT_TRUE(HttpObjectFetch("http://h/", o).empty());
    // Even after a failure the outputs are read back from the object: Status becomes 0 and
    // ResponseHeaders becomes empty, while Cookies stays as given.
    EXPECT_EQ(*o.Status, 0);
    EXPECT_EQ(o.ResponseHeaders->str(), "");
    EXPECT_EQ(o.Cookies->str(), "a=1");
    // An address the object cannot open sends nothing.
    EXPECT_TRUE(HttpObjectFetch("nonsense").empty());
    // The count is still one, because "nonsense" never produced a request.
    EXPECT_EQ(server().RequestCount(), 1u);
}

}  // namespace
}  // namespace velmo
