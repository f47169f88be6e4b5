// Which addresses the media backend may open, and how an http address is
// pointed at a VELMO_CONNECT_TO target. No Qt and no mpv here, so the rules
// can be checked on their own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// True for http, https, the rtmp family (rtmp, rtmps, rtmpt, rtmpe, rtmpte,
// rtmpts), rtsp and mms/mmsh/mmst addresses with a host. Everything else is
// refused: local files and bare paths, and mpv's and FFmpeg's internal
// protocols (av://, lavfi://, edl://, memory://, concat:, subfile,...), which
// a web page could otherwise use to read local files or run filter graphs.
bool MediaAddressAllowed(std::string_view address);

// True for an https address (any letter case).
bool MediaAddressIsHttps(std::string_view address);

// The protocols FFmpeg may use for the opens a stream makes by itself (HLS
// segments and keys, playlists, redirects): the network ones only.
extern const char kMediaProtocolWhitelist[];

struct MediaTarget {
    std::string url;         // the address to give the player
    std::string hostHeader;  // "Host: name[:port]" when the address was rewritten, else ""
};

// Applies the first matching CONNECT_TO entry ("HOST:PORT:TO-HOST:TO-PORT",
// an empty HOST or PORT matching any) to an http address: the address then
// names the target and the original host travels in the Host header. Other
// addresses, and http addresses no entry matches, come back unchanged.
MediaTarget RewriteForConnectTo(const std::string& address, const std::vector<std::string>& entries);

// The proxy the environment names for an http or https address, in the
// "http://..." form FFmpeg takes (a bare "host:port" gets the scheme), or
// nothing: another kind of address, no proxy for its host, or a proxy of a
// kind FFmpeg cannot speak (socks), with which the player goes direct.
std::optional<std::string> MediaProxy(std::string_view address);

}  // namespace velmo
