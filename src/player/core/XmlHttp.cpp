// The XMLHTTP request methods over HttpPerform, and FetchText.
#include "player/core/XmlHttp.h"

#include <algorithm>
#include <cctype>

#include "net/ClientSupport.h"
#include "net/Clients.h"
#include "text/TextOps.h"

namespace velmo::player {

namespace {

// The header lines the object sends on every request, as a browser's
// request component does. No Accept-Encoding: bodies are handed on as read.
constexpr const char* kDefaultHeaders = "Accept: */*\r\nAccept-Language: zh-cn\r\n";
// Sent as the User-Agent of every request opened on the object.
constexpr const char* kAgent = "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1)";

// "get" becomes "GET", while a verb outside the six, such as "Purge", keeps its own spelling.
std::string VerbOf(const Text& method) {
    std::string upper = ToUpper(method).str();
    for (const char* standard : {"DELETE", "GET", "HEAD", "OPTIONS", "POST", "PUT"})
        if (upper == standard) return upper;
    return method.str();
}

// A verb must be a non-empty run of HTTP token characters; a space or other separator makes open
// fail.
bool IsToken(const std::string& verb) {
    if (verb.empty()) return false;
    return std::all_of(verb.begin(), verb.end(),
                       [](unsigned char c) { return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos; });
}

}  // namespace

void XmlHttpRequest::open(const Text& method, const Text& url, bool async, std::optional<Text> user,
                          std::optional<Text> password) {
    (void)async;  // every request of the program is synchronous
    // State is cleared first, so a failed open leaves nothing for send to use and any earlier
    // answer is gone.
    opened_ = false;
    headers_.clear();
    body_ = Bytes();
    status_ = 0;
    std::optional<CrackedUrl> cracked = CrackUrl(url, PathlessQuery::Kept);
    const std::string verb = VerbOf(method);
    if (!cracked || !IsToken(verb)) return;
    // The request component's own limits are the default ones: a minute to
    // connect, half a minute of silence while sending or receiving.
    request_ = RequestFor(*cracked);
    request_.verb = verb;
    request_.userAgent = kAgent;
    request_.maxBodyBytes = kXmlHttpMaxBodyBytes;
    request_.cookies = ProcessCookieStore();
    // Credentials are set only when both are given.
    if (user && password) {
        request_.serverUser = user->str();
        request_.serverPassword = password->str();
    }
    opened_ = true;
}

void XmlHttpRequest::setRequestHeader(const Text& name, const Text& value) {
    // Headers before a successful open are dropped; a repeated name replaces the earlier value in
    // its place rather than adding a line.
    if (!opened_ || !IsHeaderName(name)) return;
    const Text v = OneLine(value);
    for (auto& h : headers_)
        if (SameHeaderName(h.first, name)) {
            h.second = v;
            return;
        }
    headers_.emplace_back(name, v);
}

void XmlHttpRequest::send(std::optional<Text> body) {
    body_ = Bytes();
    status_ = 0;
    if (!opened_) return;
    // Works on a copy, so request_ stays as open left it and a second send repeats the same
    // request.
    HttpRequest r = request_;
    r.headers = kDefaultHeaders;
    // The defaults come first, then the caller's headers in the order their names were first set.
    for (const auto& [name, value] : headers_) r.headers += name.str() + ": " + value.str() + "\r\n";
    if (body) r.body = body->str();
    HttpResponse resp = HttpPerform(r);
    // A transport failure leaves status 0 and an empty body; any status that did arrive is kept
    // along with its body.
    if (resp.failure != HttpFailure::None) return;
    status_ = resp.status;
    body_ = Bytes(std::move(resp.body));
}

void MakeXmlHttpRequests() {
    MakeXmlHttpObjectsWith([](const std::string& progId) { return std::make_unique<XmlHttpRequest>(progId); });
}

// Null when ProgramXmlHttp gives nothing or an object of another kind.
XmlHttpRequest* ProgramXmlHttpRequest() { return dynamic_cast<XmlHttpRequest*>(ProgramXmlHttp()); }

Text FetchText(const Text& url, const Text& method, const Text& body, const Text& user, const Text& password) {
    XmlHttpRequest* xhr = ProgramXmlHttpRequest();
    // Without the object a non-empty method turns the body into a query: url "u" with body "a=1"
    // reads "u?a=1".
    if (!xhr) return ToText(HttpReadFile(method.empty() ? url : url + "?" + body));
    const Text verb = method.empty() ? Text("GET") : method;
    // The verb goes in lower case; open upper-cases the standard ones again.
    if (TextLength(user) >= 2 && TextLength(password) >= 2) xhr->open(ToLower(verb), url, false, user, password);
    else xhr->open(ToLower(verb), url, false);
    // Bodies of fewer than 2 characters are not sent at all.
    if (TextLength(body) < 2) {
        xhr->send();
    } else {
        xhr->setRequestHeader("Content-Type", "application/x-www-form-urlencoded");
        xhr->send(body);
    }
    return ToText(xhr->responseBody());
}

}  // namespace velmo::player
