// HttpInetFetch over the loopback fixture: the completed header block, the
// body rules, the 5000-byte header buffer, cookie flags and the URL cache.
#include <gtest/gtest.h>

#include "NetFixture.h"
#include "net/Clients.h"
#include "platform/UrlCache.h"

namespace velmo {
namespace {

using test::RecordedRequest;
using test::Reply;
using test::Respond;

// This default agent line goes out right after Host. It is not part of the completed block that is
// written back to the caller.
constexpr const char* kAgentLine = "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)\r\n";

class InetFetch : public test::NetTest {};

// With Headers present, the client writes the completed block back into it. The block holds the
// caller's lines, then Accept, Referer (the request address), Accept-Language and Content-Type,
// then a Cookie line built from Cookies.
TEST_F(InetFetch, CompletesTheCallersHeadersAndSendsThem) {
    ServeOk("body");
    RequestOptions o;
    o.Headers = Text();
    o.Cookies = "a=1";
    EXPECT_EQ(HttpInetFetch("http://h/p", o).str(), "body");
    const std::string block =
        "Accept: */*\r\nReferer: http://h/p\r\nAccept-Language: zh-cn\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nCookie: a=1";
    EXPECT_EQ(o.Headers->str(), block);
    // On the wire come the request line, Host, the agent line, then the written-back block
    // exactly, closed by the blank line.
    EXPECT_EQ(Only().raw, std::string("GET /p HTTP/1.1\r\nHost: h\r\n") + kAgentLine + block + "\r\n\r\n");
}

TEST_F(InetFetch, HeaderCompletionCases) {
    ServeOk("");
    struct Case {
        const char* headers;
        const char* after;
    };
    const Case cases[] = {
        {"accept: x",
         "accept: x\r\nAccept: */*\r\nReferer: http://h/\r\nAccept-Language: zh-cn\r\n"
         "Content-Type: application/x-www-form-urlencoded"},
        {"User-Agent: Foo\r\nX: 1\r\nReferer: r\r\nAccept: a\r\nAccept-Language: en\r\nContent-Type: c",
         "User-Agent: Foo\r\nX: 1\r\nReferer: r\r\nAccept: a\r\nAccept-Language: en\r\nContent-Type: c"},
        {"X: 1\r\n",
         "X: 1\r\n\r\nAccept: */*\r\nReferer: http://h/\r\nAccept-Language: zh-cn\r\n"
         "Content-Type: application/x-www-form-urlencoded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headers);
        RequestOptions o;
        o.Headers = c.headers;
        HttpInetFetch("http://h/", o);
        EXPECT_EQ(o.Headers->str(), c.after);
    }
    // Requests are recorded in call order, so reqs[0] belongs to case one and reqs[1] to case two.
    auto reqs = server().Requests();
    // The caller's agent line travels instead of the default one.
    EXPECT_EQ(reqs[0].Header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
    EXPECT_EQ(reqs[1].Header("User-Agent"), "Foo");
    // The caller's agent replaces the default one; the default is not sent as well.
    EXPECT_EQ(reqs[1].raw.find("Mozilla"), std::string::npos);
}

TEST_F(InetFetch, MethodsAndBodies) {
    ServeOk("ok");
    struct Case {
        std::optional<int> method;
        std::optional<Text> post;
        std::optional<Bytes> postBytes;
        const char* verb;
        std::string body;
        std::string postBytesAfter;
    };
    // Methods 7 and 3 are sent as GET with no body, 1 gives POST and 2 gives HEAD. A non-empty
    // PostBytes is sent instead of PostText, and after a body is sent PostBytes holds what went
    // out. With method 0, nothing is sent and the caller's PostBytes "y" is left in place.
    const Case cases[] = {
        {7, Text("ignored"), Bytes(), "GET", "", ""},
        {3, Text("no put here"), Bytes(), "GET", "", ""},
        {1, Text("a=1&b=2"), Bytes(), "POST", "a=1&b=2", "a=1&b=2"},
        {2, Text("hd"), Bytes(), "HEAD", "hd", "hd"},
        {1, Text("text"), Bytes(std::string("b\0n", 3)), "POST", std::string("b\0n", 3), std::string("b\0n", 3)},
        {0, Text("x"), Bytes("y"), "GET", "", "y"},
    };
    for (const Case& c : cases) {
        // c.verb + c.body builds a std::string, which gives each case its own trace.
        SCOPED_TRACE(c.verb + c.body);
        RequestOptions o;
        o.Method = HttpMethodFromNumber(c.method);
        o.PostText = c.post;
        o.PostBytes = c.postBytes;
        Bytes body = HttpInetFetch("http://h/f", o);
        RecordedRequest r = server().Requests().back();
        EXPECT_EQ(r.method, c.verb);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(o.PostBytes->str(), c.postBytesAfter);
        // A HEAD reply carries no body, so the client returns empty bytes even though the handler
        // gave "ok".
        EXPECT_EQ(body.str(), std::string(c.verb) == "HEAD" ? "" : "ok");
    }
}

// Response headers are read through a 5000-byte buffer. A short block comes back whole, with the
// status line and the final blank line. A block too long for the buffer leaves 5000 blanks, and no
// cookies are taken from it.
TEST_F(InetFetch, ResponseHeadersThroughA5000ByteBuffer) {
    std::string longValue(5000, 'v');
    Serve([longValue](const RecordedRequest& req) {
        if (req.target == "/long") return Respond(200, {"Set-Cookie: n=1", "X-Long: " + longValue}, "long");
        // The upper-case SET-COOKIE is still recognised, and only the name=value before ';' goes
        // to ResponseCookies.
        return Respond(200, {"SET-COOKIE: s=1; path=/"}, "short");
    });
    RequestOptions shortOne;
    shortOne.ResponseHeaders = Text();
    shortOne.ResponseCookies = Text();
    EXPECT_EQ(HttpInetFetch("http://h/short", shortOne).str(), "short");
    EXPECT_EQ(shortOne.ResponseHeaders->str(),
              "HTTP/1.1 200 OK\r\nSet-Cookie: s=1; path=/\r\nContent-Length: 5\r\n\r\n");
    EXPECT_EQ(shortOne.ResponseCookies->str(), "s=1");

    RequestOptions longOne;
    longOne.ResponseHeaders = Text();
    longOne.ResponseCookies = Text();
    longOne.Cookies = "old=1";
    EXPECT_EQ(HttpInetFetch("http://h/long", longOne).str(), "long");
    EXPECT_EQ(longOne.ResponseHeaders->str(), std::string(5000, ' '));
    EXPECT_EQ(longOne.ResponseCookies->str(), "");
    // Cookies keeps the caller's value when no cookie could be read.
    EXPECT_EQ(longOne.Cookies->str(), "old=1");
}

TEST_F(InetFetch, FailuresGiveEmptyBytes) {
    Serve([](const RecordedRequest&) { return Reply().Close(); });
    RequestOptions none;
    none.ResponseHeaders = Text();
    none.ResponseCookies = "stale";
    EXPECT_TRUE(HttpInetFetch("http://h/", none).empty());
    // Even when no reply arrives, ResponseHeaders becomes the 5000 blanks and the stale
    // ResponseCookies is cleared.
    EXPECT_EQ(none.ResponseHeaders->str(), std::string(5000, ' '));
    EXPECT_EQ(none.ResponseCookies->str(), "");

    // An address that cannot be opened writes nothing, not even Headers.
    RequestOptions bad;
    bad.Headers = "X: 1";
    bad.Method = HttpMethod::Post;
    bad.PostText = "p";
    bad.PostBytes = Bytes();
    // The blank in the host makes the address unusable, so nothing is sent and no output is
    // touched, PostBytes included.
    EXPECT_TRUE(HttpInetFetch("http://bad host/", bad).empty());
    EXPECT_EQ(bad.Headers->str(), "X: 1");
    EXPECT_TRUE(bad.PostBytes->empty());

    // A body cut short is no page: nothing comes back (the hostile-server
    // cases cover the other broken bodies).
    Serve([](const RecordedRequest&) {
        return Reply().Send("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nhalf").Close();
    });
    EXPECT_EQ(HttpInetFetch("http://h/").str(), "");
}

TEST_F(InetFetch, CookiesFlagAndProcessStore) {
    Serve([](const RecordedRequest& req) {
        if (req.target == "/set") return Respond(200, {"Set-Cookie: inet=5; path=/"}, "");
        return Respond(200, {}, req.Header("Cookie"));
    });
    // Cookies absent: the process-wide store keeps and sends them.
    HttpInetFetch("http://inet-store.test/set");
    // With Cookies absent, the cookie that /set gave is kept for the process and sent on the next
    // request to the same host.
    EXPECT_EQ(HttpInetFetch("http://inet-store.test/echo").str(), "inet=5");
    // Cookies present: the store is off; only the caller's cookies go.
    RequestOptions o;
    o.Cookies = "mine=1";
    // With Cookies given, the stored inet=5 is not sent.
    EXPECT_EQ(HttpInetFetch("http://inet-store.test/echo", o).str(), "mine=1");
    RequestOptions set;
    set.Cookies = "mine=1";
    HttpInetFetch("http://inet-store.test/set", set);
    // The cookie from the response is merged ahead of the caller's.
    EXPECT_EQ(set.Cookies->str(), "inet=5; mine=1");
}

TEST_F(InetFetch, ResponsesAreKeptInTheUrlCache) {
    ServeOk("cached body");
    const Text url = "http://cache.test/media/clip.flv?k=1";
    HttpInetFetch(url);
    UrlCacheFind find;
    UrlCacheEntry e;
    bool found = false;
    // The loop walks the cache entries until one's source address matches exactly, query string
    // included.
    for (bool more = find.First(e); more; more = find.Next(e))
        if (e.SourceUrl == url) {
            found = true;
            break;
        }
    ASSERT_TRUE(found);
    // Size counts the body bytes: "cached body" is 11.
    EXPECT_EQ(e.Size, 11u);
    EXPECT_EQ(test::ReadWholeFile(e.LocalFile), "cached body");
}

}  // namespace
}  // namespace velmo
