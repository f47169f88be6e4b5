// Reading the proxy variables.
#include "platform/ProxyEnvironment.h"

#include <cstdlib>
#include <initializer_list>

#include "base/Ascii.h"

namespace velmo {

namespace {

// The first of the variables that is set and not empty.
std::optional<std::string> FirstSet(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const char* v = std::getenv(name);
        // A variable set to an empty string counts as unset, so the search goes on to the next
        // name.
        if (v && *v) return std::string(v);
    }
    return std::nullopt;
}


// A host name without the brackets of an IPv6 address or a final dot.
std::string_view BareHost(std::string_view host) {
    // Brackets go only when both are there, so "[::1]" becomes "::1"; the final dot goes so
    // "example.com." matches an entry "example.com".
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (!host.empty() && host.back() == '.') host.remove_suffix(1);
    return host;
}

}  // namespace

bool NoProxyCovers(std::string_view list, std::string_view host) {
    host = BareHost(host);
    for (std::string_view entry : ListItems(list)) {
        if (entry == "*") return true;
        if (entry.front() == '.') entry.remove_prefix(1);
        entry = BareHost(entry);
        if (entry.empty()) continue;
        if (AsciiEqualNoCase(entry, host)) return true;
        // A suffix matches only after a dot: "a.example.com" is covered by "example.com", while
        // "badexample.com" is not, its byte before the suffix being "d".
        if (host.size() > entry.size() && host[host.size() - entry.size() - 1] == '.' &&
            AsciiEqualNoCase(host.substr(host.size() - entry.size()), entry))
            return true;
    }
    return false;
}

std::optional<std::string> EnvironmentProxy(bool https, std::string_view host) {
    std::optional<std::string> proxy =
        https ? FirstSet({"https_proxy", "HTTPS_PROXY"}) : FirstSet({"http_proxy"});
    if (!proxy) proxy = FirstSet({"all_proxy", "ALL_PROXY"});
    if (!proxy) return std::nullopt;
    // no_proxy is read only once a proxy was found; when both spellings are set, only the
    // lowercase one counts.
    if (std::optional<std::string> noProxy = FirstSet({"no_proxy", "NO_PROXY"}))
        if (NoProxyCovers(*noProxy, host)) return std::nullopt;
    return proxy;
}

}  // namespace velmo
