// HttpSessionFetch over the loopback fixture: the exact request, the outputs,
// the failure codes, the charset stage, cookies, redirects and the pump.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <set>
#include <string>

#include "NetFixture.h"
#include "net/ClientSupport.h"
#include "net/Clients.h"
#include "net/SessionMessages.h"
#include "base/CodePage.h"
#include "platform/Components.h"
#include "base/Pump.h"
#include "support/ScopedEnv.h"

namespace velmo {
namespace {

using test::RecordedRequest;
using test::Reply;
using test::Respond;

// The default lines in the order they are appended after the caller's own lines, each ending in
// CRLF; the expected blocks below are built from this text.
constexpr const char* kDefaults =
    "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"
    "Accept: text/html, application/xhtml+xml, */*\r\n"
    "Accept-Encoding: gbk, GB2312\r\n"
    "Accept-Language: zh-cn\r\n"
    "Content-Type: application/x-www-form-urlencoded\r\n"
    "Cache-Control: no-cache\r\n";

class SessionFetch : public test::NetTest {};

// Caller lines go right after Host; then each default whose name the caller did not give follows,
// in kDefaults order. Here User-Agent is given, so the other five follow.
TEST_F(SessionFetch, SendsTheCallersLinesThenTheMissingDefaults) {
    ServeOk("page");
    RequestOptions o;
    o.Headers = "User-Agent: x";
    EXPECT_EQ(HttpSessionFetch("http://h/p", o).str(), "page");
    EXPECT_EQ(Only().raw, "GET /p HTTP/1.1\r\nHost: h\r\nUser-Agent: x\r\n"
                          "Accept: text/html, application/xhtml+xml, */*\r\n"
                          "Accept-Encoding: gbk, GB2312\r\nAccept-Language: zh-cn\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\nCache-Control: no-cache\r\n\r\n");
    // Headers is only read, never rewritten with the defaults that were added.
    EXPECT_EQ(o.Headers->str(), "User-Agent: x");  // the caller's Headers is not changed
}

// Rows pin these rules. Empty Headers and Cookies behave as absent. Cookies adds a Cookie line
// after the defaults. The name test ignores case and needs no space after the colon. It finds a
// name anywhere in the caller's text, so "X-Accept: 1" also drops the default Accept. A caller's
// cookie line suppresses the Cookies field. CR and LF in a cookie value each become a space, so
// "a=1\r\nX-Evil: 1" is sent as "a=1  X-Evil: 1".
TEST_F(SessionFetch, DefaultLineTests) {
    ServeOk("");
    struct Case {
        const char* what;
        std::optional<Text> headers;
        std::optional<Text> cookies;
        std::string block;  // the lines after Host
    };
    const std::string d = kDefaults;
    const Case cases[] = {
        {"nothing given", std::nullopt, std::nullopt, d},
        {"empty headers, empty cookies", Text(""), Text(""), d},
        {"cookies", std::nullopt, Text("a=1; b=2"), d + "Cookie: a=1; b=2\r\n"},
        {"exact content-type test", Text("content-type: a/b"), std::nullopt, "content-type: a/b\r\n" + d},
        {"agent without a space",
         Text("User-Agent:x"),
         std::nullopt,
         "User-Agent:x\r\n" + d},
        {"tests look anywhere",
         Text("X-Accept: 1\r\nAccept-Language: en"),
         std::nullopt,
         "X-Accept: 1\r\nAccept-Language: en\r\n"
         "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"
         "Accept-Encoding: gbk, GB2312\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "Cache-Control: no-cache\r\n"},
        {"caller's cookie line wins",
         Text("cookie: c=3"),
         Text("a=1"),
         "cookie: c=3\r\n" + d},
        {"a cookie value cannot start a line",
         std::nullopt,
         Text("a=1\r\nX-Evil: 1"),
         d + "Cookie: a=1  X-Evil: 1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RequestOptions o;
        o.Headers = c.headers;
        o.Cookies = c.cookies;
        // Counting first checks that exactly one request went out, so back() belongs to this row.
        size_t before = server().RequestCount();
        HttpSessionFetch("http://h/", o);
        ASSERT_EQ(server().RequestCount(), before + 1);
        EXPECT_EQ(server().Requests().back().raw, "GET / HTTP/1.1\r\nHost: h\r\n" + c.block + "\r\n");
    }
}

// Rows show the following. With no path the target is "/", and a query without a path is dropped.
// The fragment never goes out. Scheme and host ignore case, while the path keeps it. The unknown
// number 5 sends GET yet still sends the body. HEAD and PUT also carry theirs.
TEST_F(SessionFetch, VerbsBodiesAndRequestPaths) {
    ServeOk("ok");
    struct Case {
        const char* url;
        std::optional<int> method;
        std::optional<Text> post;
        const char* requestLine;
        const char* body;
    };
    const Case cases[] = {
        {"http://h", std::nullopt, std::nullopt, "GET / HTTP/1.1", ""},
        {"http://h?x=1", std::nullopt, std::nullopt, "GET / HTTP/1.1", ""},
        {"http://h/p?q=1#frag", 0, std::nullopt, "GET /p?q=1 HTTP/1.1", ""},
        {"HTTP://H:8080/A/b", 5, Text("x=1"), "GET /A/b HTTP/1.1", "x=1"},
        {"http://h/f", 2, Text("hd"), "HEAD /f HTTP/1.1", "hd"},
        {"http://h/f", 3, Text("put"), "PUT /f HTTP/1.1", "put"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        RequestOptions o;
        // Maps an optional number to an optional method; an absent number stays absent.
        o.Method = HttpMethodFromNumber(c.method);
        o.PostText = c.post;
        o.StatusText = Text();
        HttpSessionFetch(c.url, o);
        EXPECT_EQ(o.StatusText->str(), "200 OK");
        RecordedRequest r = server().Requests().back();
        EXPECT_EQ(r.raw.substr(0, r.raw.find("\r\n")), c.requestLine);
        EXPECT_EQ(r.body, c.body);
    }
    // The fourth row is the only one with a port, and Host keeps it beside the lower-cased host.
    EXPECT_EQ(server().Requests()[3].Header("Host"), "h:8080");
}

// The numbers callers give and the verb each client sends for them.
TEST(MethodNumbers, UnknownNumbersAreGetAndPutOnlyWhereKnown) {
    // Numbers outside 0 to 3 give GET. 3 is PUT only where PUT is known and GET elsewhere. An
    // absent number gives an absent method that still sends GET.
    struct Case {
        std::optional<int> number;
        const char* session;
        const char* others;
    };
    const Case cases[] = {
        {std::nullopt, "GET", "GET"}, {0, "GET", "GET"},        {1, "POST", "POST"},
        {2, "HEAD", "HEAD"},          {3, "PUT", "GET"},        {4, "GET", "GET"},
        {-1, "GET", "GET"},           {INT_MAX, "GET", "GET"},  {INT_MIN, "GET", "GET"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number ? std::to_string(*c.number) : "absent");
        std::optional<HttpMethod> m = HttpMethodFromNumber(c.number);
        EXPECT_EQ(m.has_value(), c.number.has_value());
        EXPECT_STREQ(VerbOf(MethodFor(m, KnownMethods::WithPut)), c.session);
        EXPECT_STREQ(VerbOf(MethodFor(m, KnownMethods::WithoutPut)), c.others);
    }
}

// Every stage the transport can fail at has its own code and message, and
// every code from 700 to 713 but 706 has its message.
TEST(SessionFailures, EveryStageHasItsCodeAndEveryCodeItsMessage) {
    // The eleven failing stages; each must map into 702..713, and insert() failing means two
    // stages share a code.
    const HttpFailure stages[] = {HttpFailure::Session,     HttpFailure::Connection, HttpFailure::Request,
                                  HttpFailure::Timeouts,    HttpFailure::Credentials, HttpFailure::Cookies,
                                  HttpFailure::Redirects,   HttpFailure::Headers,    HttpFailure::Send,
                                  HttpFailure::Receive,     HttpFailure::Body};
    std::set<int> codes;
    for (HttpFailure f : stages) {
        int code = SessionCode(f);
        SCOPED_TRACE(code);
        EXPECT_GE(code, 702);
        EXPECT_LE(code, 713);
        EXPECT_TRUE(codes.insert(code).second);
        EXPECT_EQ(SessionMessage(f), SessionMessage(code));
    }
    // Success has code 0 and an empty message, so a reset status field reads as empty.
    EXPECT_EQ(SessionCode(HttpFailure::None), 0);
    EXPECT_EQ(SessionMessage(HttpFailure::None).str(), "");
    // Runs one past each end of 700..713: outside that range, and at 706, the message is empty;
    // otherwise it begins with the code and a space and has text after it.
    for (int code = 699; code <= 714; ++code) {
        SCOPED_TRACE(code);
        Text m = SessionMessage(code);
        if (code < 700 || code == 706 || code > 713) {
            EXPECT_EQ(m.str(), "");
        } else {
            EXPECT_EQ(m.str().substr(0, 4), std::to_string(code) + " ");
            EXPECT_GT(m.size(), 5u);
        }
    }
    // The full text of 713 is pinned, converted to GBK as the messages are.
    EXPECT_EQ(SessionMessage(713), Gbk("713 读取数据失败!"));
}

// A 404 still fills every output. The page text stops at the zero byte, while BodyBytes keeps all
// 9 bytes. Set-Cookie names are reported in one spelling, while Location lines keep theirs, and
// the last Location wins. Merging puts response cookies first: a=1 replaces a=0, c=3 is new, and
// b=2 is kept. ResponseCookies drops attributes and spaces.
TEST_F(SessionFetch, WritesTheResponseOutputs) {
    Serve([](const RecordedRequest&) {
        return Reply().Send(test::MakeResponse(
            404, "Not Found",
            {"set-cookie: a=1; path=/", "Location: /first", "location: /second", "SET-COOKIE: c=3"},
            std::string("body\0tail", 9)));
    });
    RequestOptions o;
    o.Cookies = "a=0; b=2";
    o.ResponseCookies = Text();
    o.ResponseHeaders = Text();
    o.RedirectLocation = Text();
    o.StatusText = Text();
    o.BodyBytes = Bytes();
    Text page = HttpSessionFetch("http://h/", o);
    EXPECT_EQ(page.str(), "body");  // the text ends at the zero byte
    EXPECT_EQ(o.BodyBytes->str(), std::string("body\0tail", 9));
    EXPECT_EQ(o.StatusText->str(), "404 Not Found");
    EXPECT_EQ(o.ResponseHeaders->str(),
              "HTTP/1.1 404 Not Found\r\nSet-Cookie: a=1; path=/\r\nLocation: /first\r\nlocation: /second\r\n"
              "Set-Cookie: c=3\r\nContent-Length: 9\r\n\r\n");
    EXPECT_EQ(o.RedirectLocation->str(), "/second");
    EXPECT_EQ(o.Cookies->str(), "a=1; c=3; b=2");
    EXPECT_EQ(o.ResponseCookies->str(), "a=1;c=3");
}

// Outputs left absent are never created, even when the response has cookies and a Location to
// report.
TEST_F(SessionFetch, AbsentOutputsStayAbsent) {
    ServeOk("x", {"Set-Cookie: s=1", "Location: /y"});
    RequestOptions o;
    EXPECT_EQ(HttpSessionFetch("http://h/", o).str(), "x");
    EXPECT_FALSE(o.Cookies || o.ResponseCookies || o.ResponseHeaders || o.RedirectLocation || o.StatusText ||
                 o.BodyBytes);

    // Present but empty Cookies still merges; ResponseCookies keeps its spaces
    // only when Cookies is absent.
    Serve([](const RecordedRequest&) { return Respond(200, {"Set-Cookie: a=1", "Set-Cookie: b=2"}, ""); });
    // With Cookies absent, ResponseCookies is joined with "; "; with Cookies present, even empty,
    // it is joined with ";". Empty Cookies also receives the merged pair and sends no Cookie
    // header.
    RequestOptions absent, empty;
    absent.ResponseCookies = Text();
    empty.ResponseCookies = Text();
    empty.Cookies = Text();
    HttpSessionFetch("http://h/", absent);
    HttpSessionFetch("http://h/", empty);
    EXPECT_EQ(absent.ResponseCookies->str(), "a=1; b=2");
    EXPECT_EQ(empty.ResponseCookies->str(), "a=1;b=2");
    EXPECT_EQ(empty.Cookies->str(), "a=1; b=2");
    EXPECT_FALSE(server().Requests()[1].HasHeader("Cookie"));
}

// reply is the server's canned answer for the row, and code is the message number StatusText must
// end with.
struct FailureCase {
    const char* what;
    const char* url;
    Reply reply;
    int code;
};

// On every failure the page is empty, StatusText holds the code's message, other outputs keep what
// the caller put in, and ComponentScopeDepth returns to its starting value. Codes: 701 for an
// address the client will not take, 703 for an unusable host, and 712 for a closed or broken
// reply, a redirect loop or a redirect to another scheme.
TEST_F(SessionFetch, FailuresWriteTheirMessageAndNothingElse) {
    const FailureCase cases[] = {
        {"no scheme", "h/p", Respond(200, {}, "x"), 701},
        {"other scheme", "ftp://h/p", Respond(200, {}, "x"), 701},
        {"bad port", "http://h:99999/", Respond(200, {}, "x"), 701},
        {"unusable host", "http://h_h!/", Respond(200, {}, "x"), 703},
        {"closed at once", "http://h/", Reply().Close(), 712},
        {"no status line", "http://h/", Reply().Send("<html>hi</html>").Close(), 712},
        {"redirect loop", "http://h/loop", Respond(302, {"Location: /loop"}, ""), 712},
        {"redirect to file", "http://h/", Respond(302, {"Location: file:///etc/passwd"}, ""), 712},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The reply is captured by value, so the handler keeps its own copy after the loop
        // variable changes.
        Serve([reply = c.reply](const RecordedRequest&) { return reply; });
        RequestOptions o;
        o.StatusText = Text();
        o.ResponseHeaders = "untouched";
        o.Cookies = "k=1";
        o.BodyBytes = Bytes("untouched");
        int com = ComponentScopeDepth();
        EXPECT_EQ(HttpSessionFetch(c.url, o).str(), "");
        EXPECT_EQ(*o.StatusText, SessionMessage(c.code));
        EXPECT_EQ(o.ResponseHeaders->str(), "untouched");
        EXPECT_EQ(o.Cookies->str(), "k=1");
        EXPECT_EQ(o.BodyBytes->str(), "untouched");
        EXPECT_EQ(ComponentScopeDepth(), com);
    }
}

// Each failure here is caught before anything is sent: 702 for a socks proxy, 707 for a user name
// with a colon, 710 for a line that is not a header. Hence no request reaches the server.
TEST_F(SessionFetch, SetUpFailures) {
    ServeOk("x");
    struct Case {
        const char* what;
        RequestOptions o;
        int code;
    };
    RequestOptions proxy, user, line;
    proxy.Proxy = "socks5://p:1";
    user.ServerUser = "a:b";
    user.ServerPassword = "pw";
    line.Headers = "X-Ok: 1\r\nnot a header line";
    // Rows hold copies of the options, so StatusText is set on each copy and the named originals
    // stay unchanged.
    Case cases[] = {{"proxy", proxy, 702}, {"user", user, 707}, {"header line", line, 710}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.o.StatusText = Text();
        EXPECT_EQ(HttpSessionFetch("http://h/", c.o).str(), "");
        EXPECT_EQ(*c.o.StatusText, SessionMessage(c.code));
    }
    EXPECT_EQ(server().RequestCount(), 0u);
}

TEST_F(SessionFetch, SendAndReadFailures) {
    // Nothing listening: 711.
    ServeOk("x");
    int port = server().Port();
    // The port is read before the server goes away, so VELMO_CONNECT_TO can route h to a port
    // where nothing listens.
    server_.reset();
    {
        test::ScopedEnv to("VELMO_CONNECT_TO", "::127.0.0.1:" + std::to_string(port));
        RequestOptions o;
        o.StatusText = Text();
        EXPECT_EQ(HttpSessionFetch("http://h/", o).str(), "");
        EXPECT_EQ(*o.StatusText, SessionMessage(711));
    }
    // A body that breaks off: 713 stays, the partial page comes back.
    Serve([](const RecordedRequest&) {
        // Content-Length promises 100 bytes but 7 arrive before the close. Unlike the earlier
        // failures, 713 still fills the page, BodyBytes and Cookies with what arrived.
        return Reply().Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nSet-Cookie: a=1\r\n\r\npartial").Close();
    });
    RequestOptions o;
    o.StatusText = Text();
    o.Cookies = Text();
    o.BodyBytes = Bytes();
    EXPECT_EQ(HttpSessionFetch("http://h/", o).str(), "partial");
    EXPECT_EQ(*o.StatusText, SessionMessage(713));
    EXPECT_EQ(o.BodyBytes->str(), "partial");
    EXPECT_EQ(o.Cookies->str(), "a=1");
}

// The server sends the status line, then delays the rest. With TimeoutSeconds 1 the call must give
// up with 712 while the 3500 ms bound still holds, so it cannot have waited for the delayed part.
TEST_F(SessionFetch, TimeoutSecondsBoundsAStalledServer) {
    Serve([](const RecordedRequest&) {
        return Reply().Send("HTTP/1.1 200 OK\r\n").Send("Content-Length: 1\r\n\r\nx", 4000);
    });
    RequestOptions o;
    o.TimeoutSeconds = 1;
    o.StatusText = Text();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(HttpSessionFetch("http://h/", o).str(), "");
    EXPECT_EQ(*o.StatusText, SessionMessage(712));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3500));
}

// Only a charset declared in the first 1024 bytes counts; 1100 leading spaces push it past that. A
// utf-8 page, with or without a byte-order mark and with tag or name in any case, is converted to
// GBK and loses the mark. A gb2312, unknown or undeclared page is left as is, and BodyBytes always
// keeps the raw bytes.
TEST_F(SessionFetch, CharsetStage) {
    const std::string utf8Meta = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";
    const std::string gbkMeta = "<html><head><meta charset=\"gb2312\">";
    const std::string title = "标题";  // UTF-8 in this source
    const std::string titleGbk = Gbk(title).str();
    struct Case {
        const char* what;
        std::string page;
        std::string expect;
    };
    const Case cases[] = {
        {"utf-8 converted", utf8Meta + title, utf8Meta + titleGbk},
        {"utf-8 with a byte-order mark", "\xEF\xBB\xBF" + utf8Meta + title, utf8Meta + titleGbk},
        {"upper-case name", "<META CHARSET=UTF-8>" + title, "<META CHARSET=UTF-8>" + titleGbk},
        {"gb2312 unconverted", gbkMeta + titleGbk, gbkMeta + titleGbk},
        // "囧" exists in GBK only: a GB2312 label in any case reads as GBK.
        {"GB2312 label keeps GBK-only characters", "<meta charset=GB2312>" + Gbk("囧").str(),
         "<meta charset=GB2312>" + Gbk("囧").str()},
        {"unknown charset unconverted", "<meta charset=x-no-such-set>" + title, "<meta charset=x-no-such-set>" + title},
        {"declaration after 1024 bytes", std::string(1100, ' ') + utf8Meta + title,
         std::string(1100, ' ') + utf8Meta + title},
        {"no declaration", title, title},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServeOk(c.page);
        RequestOptions o;
        o.BodyBytes = Bytes();
        EXPECT_EQ(HttpSessionFetch("http://h/", o).str(), c.expect);
        EXPECT_EQ(o.BodyBytes->str(), c.page);
    }
}

// Within one call, the cookie set on the /login hop is sent on the /home hop, yet it is not merged
// into Cookies, since the final response sets none. The caller must copy it in for the next call.
// With Cookies absent, not even the redirect hop's cookie is sent.
TEST_F(SessionFetch, CookiesTravelOnlyThroughTheCallersField) {
    Serve([](const RecordedRequest& req) {
        if (req.target == "/login") return Respond(302, {"Set-Cookie: sid=7; path=/", "Location: /home"}, "");
        if (req.target == "/home") return Respond(200, {}, "home:" + req.Header("Cookie"));
        return Respond(200, {}, "echo:" + req.Header("Cookie"));
    });
    // Cookies present: the cookie set on the redirect hop goes with the next
    // hop, and the caller carries it into the next call.
    RequestOptions withCookies;
    withCookies.Cookies = Text();
    EXPECT_EQ(HttpSessionFetch("http://h/login", withCookies).str(), "home:sid=7");
    EXPECT_EQ(withCookies.Cookies->str(), "");  // only the final response's cookies are merged
    withCookies.Cookies = "sid=7";
    EXPECT_EQ(HttpSessionFetch("http://h/echo", withCookies).str(), "echo:sid=7");

    // Cookies absent: no cookies are kept at all.
    RequestOptions none;
    EXPECT_EQ(HttpSessionFetch("http://h/login", none).str(), "home:");
    EXPECT_EQ(HttpSessionFetch("http://h/echo", none).str(), "echo:");
}

// Redirects followed or not are in PageClientsTest.cpp; only this client
// reports where a redirect it did not follow points.
TEST_F(SessionFetch, ARedirectNotFollowedReportsItsLocation) {
    // With NoRedirect the 302's own body comes back, and RedirectLocation holds its Location.
    Serve([](const RecordedRequest& req) {
        if (req.target == "/old") return Respond(302, {"Location: /new"}, "moved");
        return Respond(200, {}, "new page");
    });
    RequestOptions stay;
    stay.RedirectLocation = Text();
    stay.NoRedirect = true;
    EXPECT_EQ(HttpSessionFetch("http://h/old", stay).str(), "moved");
    EXPECT_EQ(stay.RedirectLocation->str(), "/new");
}

// Server and proxy credentials each go out as Basic headers, and a proxied request carries the
// absolute address as its target.
TEST_F(SessionFetch, CredentialsAndProxy) {
    ServeOk("x");
    RequestOptions o;
    o.ServerUser = "u";
    o.ServerPassword = "p";
    o.ProxyUser = "pu";
    o.ProxyPassword = "pp";
    o.Proxy = Text("127.0.0.1:" + std::to_string(server().Port()));
    HttpSessionFetch("http://origin.test/a", o);
    RecordedRequest r = Only();
    EXPECT_EQ(r.target, "http://origin.test/a");  // "http=" proxy form for a plain address
    EXPECT_EQ(r.Header("Authorization"), "Basic dTpw");
    EXPECT_EQ(r.Header("Proxy-Authorization"), "Basic cHU6cHA=");

    // A user without a password sends no credentials.
    RequestOptions half;
    half.ServerUser = "u";
    // A fresh server, so Only() sees just the request from `half`.
    server_.reset();
    ServeOk("x");
    HttpSessionFetch("http://h/", half);
    EXPECT_FALSE(Only().HasHeader("Authorization"));
}

// The hook runs between stages of each call. On the first pump it starts a second fetch that must
// finish before the outer one resumes. Both calls get the same page: one status line, three header
// lines, the empty line, a charset match and the stage end make 7 pumps each.
TEST_F(SessionFetch, PumpsBetweenStagesAndSurvivesANestedCall) {
    ServeOk("<meta charset=utf-8>outer", {"X-A: 1", "X-B: 2"});
    int pumps = 0;
    Text nested;
    // Only the first pump fetches; later pumps, those inside the nested call included, just count,
    // so nesting stops at one level.
    PumpHook old = SetPumpHook([&] {
        if (++pumps == 1) nested = HttpSessionFetch("http://h/nested");  // a control event runs a fetch
    });
    RequestOptions o;
    o.StatusText = Text();
    Text page = HttpSessionFetch("http://h/outer", o);
    // The old hook is restored right after the call, before any expectation can fail.
    SetPumpHook(old);
    EXPECT_EQ(page.str(), "<meta charset=utf-8>outer");
    EXPECT_EQ(o.StatusText->str(), "200 OK");
    EXPECT_EQ(nested.str(), "<meta charset=utf-8>outer");
    // Per call: the status line, three header lines and the empty one, the
    // charset match and the end of the charset stage.
    EXPECT_EQ(pumps, 7 + 7);
    EXPECT_EQ(server().RequestCount(), 2u);
}

}  // namespace
}  // namespace velmo
