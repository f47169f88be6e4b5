// The proxy the environment names for a request: http_proxy, https_proxy,
// all_proxy and no_proxy, read the way libcurl reads them. Every transfer
// that carries no proxy of its own asks here, the player included, so page
// and media take the same way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmo {

// The proxy for a request to `host` over http or https, exactly as the
// variable gives it ("host:port", "http://user:pass@host:port", ...), or
// nothing for a direct connection.
//   http:  http_proxy (lower case only: HTTP_PROXY can be set by a web
//          server's CGI environment), else all_proxy / ALL_PROXY;
//   https: https_proxy / HTTPS_PROXY, else all_proxy / ALL_PROXY;
// and none when no_proxy / NO_PROXY covers the host: "*", the host itself,
// or a domain it ends in ("example.com" and ".example.com" both cover
// "www.example.com"), compared without regard to case. An empty variable
// counts as unset.
std::optional<std::string> EnvironmentProxy(bool https, std::string_view host);

// Whether a no_proxy list covers the host (the rule above).
bool NoProxyCovers(std::string_view list, std::string_view host);

}  // namespace velmo
