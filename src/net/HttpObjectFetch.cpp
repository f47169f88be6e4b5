// The request-object client: time-outs, proxy and options set on the
// object, default lines completed in the caller's Headers and handed over
// one by one after the cookie line, and the cookie merge on every call.
#include "net/ClientSupport.h"
#include "net/Clients.h"
#include "net/RequestObject.h"
#include "net/UrlCookies.h"
#include "platform/Components.h"
#include "text/TextOps.h"

namespace velmo {

namespace {

constexpr const char* kObjectAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
constexpr long kDefaultTimeoutMs = 15000;
constexpr long kIgnoreCertificateErrors = 0x3300;

// Each default line is appended only when its test finds nothing; an empty block starts with the
// Accept line, so it never begins with CR LF.
void CompleteObjectHeaders(Text& h, const Text& Url) {
    if (h.empty()) h = "Accept: */*";
    else if (FindText(h, "Accept:") == -1) h += "\r\nAccept: */*";
    if (FindText(h, "Referer:") == -1) h += Text("\r\nReferer: ") + OneLine(Url);
    if (FindText(h, "Accept-Language:") == -1) h += "\r\nAccept-Language: zh-cn";
    if (FindText(h, "User-Agent:") == -1) h += Text("\r\nUser-Agent: ") + kObjectAgent;
    if (FindText(h, "Content-Type:") == -1) h += "\r\nContent-Type: application/x-www-form-urlencoded";
}

// A block without CR LF is a single header; otherwise each CR LF line goes over on its own, and
// empty lines (such as after a trailing CR LF) are skipped.
void HandOverHeaders(RequestObject& object, const Text& h) {
    if (FindText(h, "\r\n") == -1) {
        object.SetRequestHeader(HeaderName(h), HeaderValue(h));
        return;
    }
    for (const Text& line : SplitText(h, "\r\n"))
        if (!line.empty()) object.SetRequestHeader(HeaderName(line), HeaderValue(line));
}

}  // namespace

Bytes HttpObjectFetch(const Text& Url, RequestOptions& o) {
    ComponentScope components;
    const Text verb = VerbOf(MethodFor(o.Method, KnownMethods::WithoutPut));
    std::shared_ptr<RequestObject> object = o.RequestObject ? o.RequestObject : CreateRequestObject();
    if (!object) return Bytes();
    // Decides below whether the body is read with ResponseBody (the caller's object) or
    // TakeResponseBody (one created here).
    const bool callersObject = object == o.RequestObject;

    // -1 leaves the object's own time-outs alone; 0, absent or any other value below 1 sets all
    // four to 15000 ms; 3 sets all four to SecondsToMs(3).
    int seconds = o.TimeoutSeconds.value_or(0);
    if (seconds != -1) {
        long t = seconds >= 1 ? SecondsToMs(seconds) : kDefaultTimeoutMs;
        object->SetTimeouts(t, t, t, t);
    }
    Text proxy = o.Proxy.value_or(Text());
    // A Proxy given empty asks for a direct connection; absent, the
    // environment's proxy applies.
    if (o.Proxy && proxy.empty()) object->SetProxy(kProxySettingDirect, Text());
    // Proxy credentials are set only with a non-empty proxy and user; CredentialFlags falls back
    // to 1.
    if (!proxy.empty()) {
        object->SetProxy(kProxySettingProxy, proxy);
        Text user = o.ProxyUser.value_or(Text());
        if (!user.empty())
            object->SetProxyCredentials(user, o.ProxyPassword.value_or(Text()), o.CredentialFlags.value_or(1));
    }
    object->Open(verb, Url);  // synchronous: Send returns with the response
    if (o.NoRedirect.value_or(false)) object->SetOption(kOptionEnableRedirects, 0);
    object->SetOption(kOptionSslErrorIgnoreFlags, kIgnoreCertificateErrors);

    Text headers = o.Headers.value_or(Text());
    CompleteObjectHeaders(headers, Url);
    WriteOut(o.Headers, headers);
    Text cookies = o.Cookies.value_or(Text());
    // The cookie line is handed over before any of the caller's lines.
    if (!cookies.empty()) object->SetRequestHeader("Cookie", cookies);
    HandOverHeaders(*object, headers);

    // Non-empty PostBytes take precedence; otherwise PostText is sent, as empty text when it is
    // absent.
    const Bytes postBytes = o.PostBytes.value_or(Bytes());
    if (!postBytes.empty()) object->Send(postBytes);
    else object->Send(o.PostText.value_or(Text()));

    Bytes body = callersObject ? object->ResponseBody() : object->TakeResponseBody();
    Text responseHeaders = object->GetallResponseHeaders();
    Text responseCookies = CollectSetCookies(responseHeaders);
    WriteOut(o.ResponseHeaders, responseHeaders);
    WriteOut(o.Status, object->Status());
    // The local copy gains the received cookies and is written back, so Cookies ends up holding
    // what was sent merged with what came back.
    MergeCookies(cookies, responseCookies);
    WriteOut(o.Cookies, cookies);
    WriteOut(o.ResponseCookies, responseCookies);
    return body;
}

}  // namespace velmo
