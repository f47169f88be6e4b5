// The session client: stage by stage with a numbered message for the stage
// that fails, default request headers, cookie merge, and the page converted
// to GBK from the charset its meta tag names.
#include <string>

#include "net/ClientSupport.h"
#include "net/Clients.h"
#include "net/SessionMessages.h"
#include "net/UrlCookies.h"
#include "base/CodePage.h"
#include "platform/Components.h"
#include "platform/HttpTransport.h"
#include "base/Pump.h"
#include "script/RegexObject.h"
#include "text/TextOps.h"

namespace velmo {

namespace {

constexpr const char* kCharsetPattern = "<meta.+?charset=[^\\w]?([-\\w]+)";

// The default lines, each added when its test finds nothing in the block.
Text SessionHeaderBlock(const RequestOptions& o) {
    Text h;
    if (o.Headers && !o.Headers->empty()) h = *o.Headers + "\r\n";
    struct Default {
        const char* test;
        bool ignoreCase;
        const char* line;
    };
    static const Default defaults[] = {
        {"User-Agent: ", true, "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"},
        {"Accept: ", true, "Accept: text/html, application/xhtml+xml, */*\r\n"},
        {"Accept-Encoding: ", true, "Accept-Encoding: gbk, GB2312\r\n"},
        {"Accept-Language: ", true, "Accept-Language: zh-cn\r\n"},
        {"Content-Type:", false, "Content-Type: application/x-www-form-urlencoded\r\n"},
        {"Cache-Control: ", true, "Cache-Control: no-cache\r\n"},
    };
    for (const Default& d : defaults)
        if (FindText(h, d.test, 1, d.ignoreCase) == -1) h += d.line;
    Text cookies = o.Cookies.value_or(Text());
    if (FindText(h, "Cookie: ", 1, kIgnoreCase) == -1 && !cookies.empty())
        h += Text("Cookie: ") + OneLine(cookies) + "\r\n";
    return h;
}

// The status line's text after "HTTP/x.y ": from position 10 to its CR LF.
Text StatusTextOf(const Text& headers) {
    int eol = FindText(headers, "\r\n", 10);
    if (eol == -1) return Text();
    return TextMid(headers, 10, eol - 10);
}

// The page as GBK: converted when the first 1024 bytes declare another
// charset in a meta tag; unchanged when the charset is gbk, gb2312 or one
// iconv does not know.
Text ConvertPage(RegexObject& regex, std::string& body) {
    size_t zero = body.find('\0');
    std::string_view visible(body.data(), zero == std::string::npos ? body.size() : zero);
    Text head = Text(visible.substr(0, 1024));
    ComponentScope components;  // held once more while the charset is read and converted
    std::optional<Text> converted;
    if (regex.RegexCreate(kCharsetPattern, head) && regex.MatchCount() > 0) {
        Text charset = regex.SubMatchText(1, 1);
        if (!charset.empty() && !(charset == Text("gbk")) && !(charset == Text("gb2312"))) {
            std::string_view in = body;
            // A UTF-8 byte-order mark is not part of the text.
            if (ToLower(charset) == Text("utf-8") && in.substr(0, 3) == "\xEF\xBB\xBF") in.remove_prefix(3);
            if (auto out = ConvertCharset(in, charset.c_str(), "CP936")) converted = Text(std::move(*out));
        }
        ProcessPendingMessages();
    }
    ProcessPendingMessages();
    if (converted) return std::move(*converted);
    return Text(std::move(body));
}

// The request for the split address: the caller's method, proxy,
// credentials, time-out, cookies, redirect choice, headers and body.
HttpRequest SessionRequest(const CrackedUrl& url, const RequestOptions& o) {
    HttpRequest req = RequestFor(url);
    req.verb = VerbOf(MethodFor(o.Method, KnownMethods::WithPut));
    ApplyProxyOption(req, o.Proxy);
    long t = o.TimeoutSeconds.value_or(0) > 0 ? SecondsToMs(*o.TimeoutSeconds)
                                                : limits::kSessionStageTimeoutMs;
    req.timeouts = {t, t, t, t};
    Text serverUser = o.ServerUser.value_or(Text()), serverPassword = o.ServerPassword.value_or(Text());
    if (!serverUser.empty() && !serverPassword.empty()) {
        req.serverUser = serverUser.str();
        req.serverPassword = serverPassword.str();
    }
    Text proxyUser = o.ProxyUser.value_or(Text()), proxyPassword = o.ProxyPassword.value_or(Text());
    if (!proxyUser.empty() && !proxyPassword.empty()) {
        req.proxyUser = proxyUser.str();
        req.proxyPassword = proxyPassword.str();
    }
    // With Cookies absent the session keeps no cookies at all; with Cookies
    // present it keeps its own for the life of this call (across redirects).
    if (o.Cookies) req.cookies = std::make_shared<CookieStore>();
    req.followRedirects = !o.NoRedirect.value_or(false);
    req.headers = SessionHeaderBlock(o).str();
    req.strictHeaders = true;
    req.body = o.PostText.value_or(Text()).str();
    // The session lets the window process messages around its stages; its
    // transfer shows no progress window of its own.
    req.hosted = false;
    return req;
}

// The response's head into the caller's outputs: the status text (unless
// the body broke off: its message stays), headers, cookies merged and
// received, the redirect address, and the body's bytes.
void WriteResponse(const HttpResponse& resp, bool bodyBroken, RequestOptions& o) {
    Text headers(resp.headers);
    if (!bodyBroken) WriteOut(o.StatusText, StatusTextOf(headers));
    Text responseCookies = CollectSetCookies(headers);
    std::optional<Text> location;
    for (const Text& line : SplitText(headers, "\r\n")) {
        if (ToLower(TextLeft(line, 10)) == Text("location: ")) location = TextRight(line, TextLength(line) - 10);
        ProcessPendingMessages();
    }
    if (o.Cookies) MergeCookies(*o.Cookies, responseCookies);
    WriteOut(o.ResponseHeaders, std::move(headers));
    WriteOut(o.ResponseCookies, responseCookies);
    if (location) WriteOut(o.RedirectLocation, *location);
    if (o.BodyBytes) *o.BodyBytes = Bytes(resp.body);
}

}  // namespace

Text SessionMessage(int code) {
    for (const SessionFailure& row : kSessionFailures)
        if (row.code == code) return Gbk(row.message);
    return Text();
}

Text HttpSessionFetch(const Text& Url, RequestOptions& o) {
    RegexObject regex;  // for the charset stage; holds the thread's components for the whole call

    if (!HttpAvailable()) {
        WriteOut(o.StatusText, SessionMessage(kNoHttpCode));
        return Text();
    }
    auto failWith = [&o](int code) {
        WriteOut(o.StatusText, SessionMessage(code));
        ProcessPendingMessages();
        return Text();
    };

    std::optional<CrackedUrl> url = CrackUrl(Url, PathlessQuery::Dropped);
    if (!url) return failWith(kBadAddressCode);

    HttpResponse resp = HttpPerform(SessionRequest(*url, o));
    const bool bodyBroken = resp.failure == HttpFailure::Body;
    if (resp.failure != HttpFailure::None && !bodyBroken) return failWith(SessionCode(resp.failure));
    // A body that broke off keeps its 713 message: the status line would
    // otherwise report the failed read as a success.
    if (bodyBroken) WriteOut(o.StatusText, SessionMessage(HttpFailure::Body));
    WriteResponse(resp, bodyBroken, o);
    return ConvertPage(regex, resp.body);
}

}  // namespace velmo
