// Shared helpers of the page clients.
#include "net/ClientSupport.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "base/Ascii.h"

namespace velmo {

std::optional<CrackedUrl> CrackUrl(const Text& url, PathlessQuery pathlessQuery) {
    std::string_view u = url.view();
    size_t sep = u.find("://");
    if (sep == std::string_view::npos) return std::nullopt;
    const std::string scheme = AsciiLower(u.substr(0, sep));
    CrackedUrl out;
    if (scheme == "https") out.https = true;
    else if (scheme != "http") return std::nullopt;
    std::string_view rest = u.substr(sep + 3);
    // The authority ends at the first '/', '?' or '#'; without any of them, the whole rest is the
    // authority and the tail is empty.
    size_t authEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authEnd);
    std::string_view tail = authEnd == std::string_view::npos ? std::string_view() : rest.substr(authEnd);
    // The last '@' is used, so a password that itself contains '@' is still dropped in full.
    size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority.remove_prefix(at + 1);  // user:password@
    std::string_view host = authority, port;
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        // The brackets of an IPv6 literal stay part of the host; anything after ']' must be
        // ":PORT".
        host = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
        }
    } else if (size_t colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty()) return std::nullopt;
    out.host = AsciiLower(host);
    // An empty port, as in "host:", falls back to the scheme's default of 443 or 80.
    if (port.empty()) {
        out.port = out.https ? 443 : 80;
    } else {
        // At most five digits are accepted, so stoi cannot overflow; "99999" passes this test and
        // is then rejected by the range check below.
        if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
            return std::nullopt;
        out.port = std::stoi(std::string(port));
        if (out.port < 1 || out.port > 65535) return std::nullopt;
    }
    // A tail that is empty or begins with '?' or '#' means the address has no path.
    if (tail.empty() || tail.front() != '/') {
        out.path = "/";
        if (pathlessQuery == PathlessQuery::Kept) out.path += tail;
    } else {
        out.path = std::string(tail);
    }
    return out;
}

HttpRequest RequestFor(const CrackedUrl& url) {
    HttpRequest req;
    req.https = url.https;
    req.host = url.host;
    req.port = url.port;
    req.path = url.path;
    // Only scheme, host, port, path and time-outs are set here; method, headers and proxy keep
    // HttpRequest's initial values.
    req.timeouts = kDefaultTimeouts;
    return req;
}

HttpMethod MethodFor(const std::optional<HttpMethod>& method, KnownMethods known) {
    HttpMethod m = method.value_or(HttpMethod::Get);
    // Only PUT is downgraded; a client without PUT sends GET for it, and every other method passes
    // through.
    if (m == HttpMethod::Put && known == KnownMethods::WithoutPut) return HttpMethod::Get;
    return m;
}

const char* VerbOf(HttpMethod method) {
    switch (method) {
        case HttpMethod::Post: return "POST";
        case HttpMethod::Head: return "HEAD";
        case HttpMethod::Put: return "PUT";
        case HttpMethod::Get: break;
    }
    // GET is also the answer for any value outside the four named cases.
    return "GET";
}

Text OneLine(const Text& value) {
    std::string s = value.str();
    // Each CR and each LF becomes one space, so the length is kept: "a\r\nb" becomes "a  b".
    std::replace_if(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return Text(std::move(s));
}

void ApplyProxyOption(HttpRequest& req, const std::optional<Text>& proxy) {
    // Example: a proxy "p:8080" on an http request becomes "http=p:8080". A given but empty proxy
    // sets no proxy, yet still turns the environment's proxy off.
    if (proxy && !proxy->empty()) req.proxy = req.https ? proxy->str() : "http=" + proxy->str();
    req.environmentProxy = !proxy;
}

long SecondsToMs(long long seconds) {
    if (seconds <= 0) return 0;
    // INT_MAX / 1000 is 2147483, so 2147484 seconds or more clamps to INT_MAX milliseconds; zero
    // or negative seconds give 0.
    if (seconds > INT_MAX / 1000) return INT_MAX;
    return static_cast<long>(seconds * 1000);
}

bool SameHeaderName(const Text& a, const Text& b) { return AsciiEqualNoCase(a.view(), b.view()); }

bool IsHeaderName(const Text& name) {
    if (name.empty()) return false;
    // Control bytes, space, DEL, any non-ASCII byte and ':' each disqualify the name, as does the
    // empty name checked above.
    for (unsigned char c : name.str())
        if (c <= 0x20 || c >= 0x7F || c == ':') return false;
    return true;
}

}  // namespace velmo
