// The WinINet-style client: the agent from the caller's headers, default
// lines completed in the caller's own Headers, the body built from PostText
// for POST and HEAD, a 5000-byte response-header buffer, and every response
// kept in the URL cache.
#include "net/ClientSupport.h"
#include "net/Clients.h"
#include "net/UrlCookies.h"
#include "platform/HttpTransport.h"
#include "platform/UrlCache.h"
#include "text/TextOps.h"

namespace velmo {

namespace {

constexpr const char* kInetAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
constexpr int kHeaderBuffer = 5000;

Text InetAgent(const Text& headers) {
    if (FindText(headers, "User-Agent:", 1, kIgnoreCase) == -1) return kInetAgent;
    Text agent = TrimText(TextBetween(headers, "User-Agent:", "\r\n"));
    if (agent.empty()) agent = HeaderValue(headers);
    return agent;
}

// Appends the default lines whose exact test finds nothing.
void CompleteInetHeaders(Text& h, const Text& Url, const Text& cookies) {
    if (h.empty()) h = "Accept: */*";
    else if (FindText(h, "Accept:") == -1) h += "\r\nAccept: */*";
    if (FindText(h, "Referer:") == -1) h += Text("\r\nReferer: ") + OneLine(Url);
    if (FindText(h, "Accept-Language:") == -1) h += "\r\nAccept-Language: zh-cn";
    if (FindText(h, "Content-Type:") == -1) h += "\r\nContent-Type: application/x-www-form-urlencoded";
    if (!cookies.empty()) h += Text("\r\nCookie: ") + OneLine(cookies);
}

// The response into the caller's outputs: the header buffer, the cookies
// merged and received, the status. A body that broke off, stalled or
// outgrew the page cap is no page: the caller gets nothing rather than a
// part that looks whole; a whole one is kept in the URL cache.
Bytes TakeResponse(HttpResponse resp, const Text& Url, RequestOptions& o) {
    Bytes body;
    if (resp.failure == HttpFailure::None) body = Bytes(std::move(resp.body));
    Text responseHeaders;
    if (resp.headers.empty() || resp.headers.size() >= static_cast<size_t>(kHeaderBuffer))
        responseHeaders = BlankText(kHeaderBuffer);
    else
        responseHeaders = Text(resp.headers);
    Text responseCookies = CollectSetCookies(responseHeaders);
    if (o.Cookies) MergeCookies(*o.Cookies, responseCookies);
    WriteOut(o.ResponseHeaders, responseHeaders);
    WriteOut(o.ResponseCookies, responseCookies);
    WriteOut(o.Status, resp.failure == HttpFailure::None ? resp.status : 0);
    if (resp.failure == HttpFailure::None) UrlCacheStore(Url, body.view());
    return body;
}

}  // namespace

Bytes HttpInetFetch(const Text& Url, RequestOptions& o) {
    const HttpMethod method = MethodFor(o.Method, KnownMethods::WithoutPut);
    const bool https = ToLower(TextLeft(Url, 5)) == Text("https");
    Text headers = o.Headers.value_or(Text());

    HttpRequest req;
    req.https = https;
    req.host = SplitUrl(Url).str();
    int port = UrlPort(Url);
    req.port = port == 0 ? (https ? 443 : 80) : port;  // 0 asks for the service's default
    req.path = UrlPath(Url).str();
    req.verb = VerbOf(method);
    req.userAgent = InetAgent(headers).str();
    ApplyProxyOption(req, o.Proxy);
    // Session, connection and request must open before anything is written.
    if (!HttpAvailable() || HttpCheck(req) != HttpFailure::None) return Bytes();

    req.timeouts = kDefaultTimeouts;
    // Cookies present: they are the request's only cookies, the process-wide
    // store stays out; absent: the process-wide store applies.
    if (!o.Cookies) req.cookies = ProcessCookieStore();
    // The transport never follows a redirect from https down to plain http.
    req.followRedirects = !o.NoRedirect.value_or(false);

    CompleteInetHeaders(headers, Url, o.Cookies.value_or(Text()));
    WriteOut(o.Headers, headers);
    req.headers = headers.str();

    if (method == HttpMethod::Post || method == HttpMethod::Head) {
        Bytes post = o.PostBytes.value_or(Bytes());
        if (post.empty()) {
            post = Bytes(o.PostText.value_or(Text()).str());
            WriteOut(o.PostBytes, post);
        }
        req.body = post.str();
    }

    return TakeResponse(HttpPerform(req), Url, o);
}

}  // namespace velmo
