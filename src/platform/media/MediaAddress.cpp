// The backend's address allow-list and the VELMO_CONNECT_TO rewriting.
#include "platform/media/MediaAddress.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/ProxyEnvironment.h"
#include "base/Ascii.h"

namespace velmo {

const char kMediaProtocolWhitelist[] =
    "http,https,tls,tcp,udp,crypto,httpproxy,rtmp,rtmps,rtmpt,rtmpe,rtmpte,rtmpts,rtsp,rtp,srtp,"
    "mmsh,mmst";

namespace {

// Splits "HOST:PORT:TO-HOST:TO-PORT" at the colons outside brackets.
std::vector<std::string> SplitEntry(std::string_view entry) {
    std::vector<std::string> parts(1);
    int depth = 0;
    for (char c : entry) {
        if (c == '[') ++depth;
        if (c == ']' && depth > 0) --depth;
        if (c == ':' && depth == 0) {
            parts.emplace_back();
            continue;
        }
        parts.back() += c;
    }
    return parts;
}

struct Authority {
    std::string host;  // as written, brackets kept for IPv6
    std::string port;  // digits, "" when the scheme's default applies
};

// Reads "host[:port]" (user information refused) from the authority.
bool ParseAuthority(std::string_view a, Authority& out) {
    if (a.empty() || a.find('@') != std::string_view::npos) return false;
    size_t colon = std::string_view::npos;
    if (a.front() == '[') {
        size_t close = a.find(']');
        if (close == std::string_view::npos) return false;
        out.host = std::string(a.substr(0, close + 1));
        if (close + 1 < a.size()) {
            if (a[close + 1] != ':') return false;
            colon = close + 1;
        }
    } else {
        colon = a.find(':');
        out.host = std::string(a.substr(0, colon));
    }
    if (colon != std::string_view::npos) {
        out.port = std::string(a.substr(colon + 1));
        if (out.port.empty() ||
            !std::all_of(out.port.begin(), out.port.end(), [](unsigned char c) { return std::isdigit(c); }))
            return false;
    }
    return !out.host.empty();
}

std::string_view Scheme(std::string_view address, size_t& rest) {
    size_t sep = address.find("://");
    if (sep == std::string_view::npos || sep == 0) return {};
    for (size_t i = 0; i < sep; ++i)
        if (!std::isalpha(static_cast<unsigned char>(address[i]))) return {};
    rest = sep + 3;
    return address.substr(0, sep);
}

}  // namespace

bool MediaAddressAllowed(std::string_view address) {
    // A control character or space could end the address early somewhere
    // down the line; real media addresses escape them.
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7f) return false;
    size_t rest = 0;
    const std::string_view scheme = Scheme(address, rest);
    static const std::array<const char*, 12> allowed = {"http",   "https", "rtmp", "rtmps", "rtmpt", "rtmpe",
                                                        "rtmpte", "rtmpts", "rtsp", "mms",   "mmsh",  "mmst"};
    if (std::find_if(allowed.begin(), allowed.end(), [&](const char* s) { return AsciiEqualNoCase(scheme, s); }) == allowed.end())
        return false;
    std::string_view after = address.substr(rest);
    std::string_view authority = after.substr(0, after.find_first_of("/?#"));
    Authority a;
    return ParseAuthority(authority, a);
}

bool MediaAddressIsHttps(std::string_view address) {
    size_t rest = 0;
    return AsciiEqualNoCase(Scheme(address, rest), "https");
}

MediaTarget RewriteForConnectTo(const std::string& address, const std::vector<std::string>& entries) {
    MediaTarget target{address, ""};
    size_t rest = 0;
    if (!AsciiEqualNoCase(Scheme(address, rest), "http")) return target;
    std::string_view after = std::string_view(address).substr(rest);
    size_t end = after.find_first_of("/?#");
    std::string_view authority = after.substr(0, end);
    std::string_view tail = end == std::string_view::npos ? std::string_view() : after.substr(end);
    Authority a;
    if (!ParseAuthority(authority, a)) return target;
    const std::string port = a.port.empty() ? "80" : a.port;
    for (const std::string& entry : entries) {
        std::vector<std::string> p = SplitEntry(entry);
        if (p.size() != 4) continue;
        if (!p[0].empty() && !AsciiEqualNoCase(p[0], a.host)) continue;
        if (!p[1].empty() && p[1] != port) continue;
        const std::string toHost = p[2].empty() ? a.host : p[2];
        const std::string toPort = p[3].empty() ? port : p[3];
        std::string path(tail);
        if (path.empty() || path.front() != '/') path.insert(0, "/");
        target.url = "http://" + toHost + ":" + toPort + path;
        target.hostHeader = "Host: " + a.host + (a.port.empty() || a.port == "80" ? "" : ":" + a.port);
        return target;
    }
    return target;
}

std::optional<std::string> MediaProxy(std::string_view address) {
    size_t rest = 0;
    const std::string_view scheme = Scheme(address, rest);
    const bool https = AsciiEqualNoCase(scheme, "https");
    if (!https && !AsciiEqualNoCase(scheme, "http")) return std::nullopt;
    std::string_view after = address.substr(rest);
    Authority a;
    if (!ParseAuthority(after.substr(0, after.find_first_of("/?#")), a)) return std::nullopt;
    std::optional<std::string> proxy = EnvironmentProxy(https, a.host);
    if (!proxy) return std::nullopt;
    if (proxy->find("://") == std::string::npos) return "http://" + *proxy;
    if (!AsciiStartsWithNoCase(*proxy, "http://")) return std::nullopt;
    return proxy;
}

}  // namespace velmo
