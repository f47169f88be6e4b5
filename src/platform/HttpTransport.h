// The program's one HTTP transport, over libcurl. Every page client and the
// player send their requests through it: one easy handle per request, the
// verb, path and header block sent as given, the raw header block and body
// of the final response handed back, and cookie stores that are libcurl
// share handles.
//
// What goes over the wire besides the caller's header block: the request
// line, Host (unless the block has one), Content-Length when a body is sent,
// User-Agent only when `userAgent` is set, Authorization / Proxy-Authorization
// when credentials are given, and Cookie when a cookie store holds cookies
// for the address. libcurl's own Accept, Expect and Content-Type lines are
// suppressed.
//
// Threading and re-entry: HttpPerform blocks its caller until the request is
// done, has failed, or is aborted (AbortTransfers, from any thread or a
// signal handler, ends it within about a second). A hosted request (the
// default) runs through the transfer host (platform/TransferHost.h): without
// one on the calling thread; in the window on a worker thread, while the
// window keeps painting but takes no input, so no command runs inside the
// request. A request with hosted off runs on the calling thread and
// processes no window messages. A body sink is called on the thread that
// runs the request, from inside HttpPerform, piece by piece, in the order
// the bytes arrived. Several threads may perform requests at once; a cookie
// store may be shared between them.
//
// Ownership and lifetime: a request owns nothing of the caller's once
// HttpPerform returns; the response is the caller's. A cookie store lives
// as long as its last owner (requests hold a share while they run).
//
// Errors: nothing throws. A request that cannot be made or completed comes
// back with `failure` set to the stage it reached (HttpFailure) and a
// readable `error`; an answer with an error status is no failure: the
// caller reads `status`.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/TransferLimits.h"

namespace velmo {

// A cookie store: the cookies libcurl keeps for the requests that use it.
// Lives in memory only and dies with its last owner.
class CookieStore {
public:
    CookieStore();
    ~CookieStore();
    CookieStore(const CookieStore&) = delete;
    CookieStore& operator=(const CookieStore&) = delete;

    // The cookies held now, one "domain<TAB>...<TAB>name<TAB>value" line each
    // (libcurl's cookie-file form), for diagnostics and tests.
    std::string Dump() const;
    // Forgets every cookie.
    void Clear();

    struct Impl;
    Impl* impl() const { return impl_.get(); }

private:
    std::unique_ptr<Impl> impl_;
};

// The process-wide store: the cookies of every request whose client passes
// no store of its own.
std::shared_ptr<CookieStore> ProcessCookieStore();

// Per-stage limits in milliseconds; 0 means no limit of ours for that stage.
// Resolve and connect together bound the time to an open connection; send and
// receive bound the longest wait for the next byte once connected.
struct HttpTimeouts {
    long resolveMs = 0;
    long connectMs = 0;
    long sendMs = 0;
    long receiveMs = 0;
};

// The time-outs every client starts from.
inline constexpr HttpTimeouts kDefaultTimeouts{limits::kResolveTimeoutMs, limits::kConnectTimeoutMs,
                                               limits::kSendTimeoutMs, limits::kReceiveTimeoutMs};

struct HttpResponse;

struct HttpRequest {
    bool https = false;
    std::string host;       // name or address; IPv6 in brackets
    int port = 0;           // 0: the scheme's default
    std::string path = "/"; // request target, from its "/" (query included)
    std::string verb = "GET";
    // Header lines separated by CR LF. Empty lines are skipped; a CR or LF
    // left inside a line is sent as a space so no line can be smuggled in.
    std::string headers;
    // With strictHeaders a line without a valid "Name:" fails the request
    // (stage Headers); otherwise such a line is dropped.
    bool strictHeaders = false;
    std::string body;        // sent when not empty; POST and PUT always send it
    std::string userAgent;   // empty: no User-Agent line of ours
    // "host:port" (or "http://host:port") for every request, or
    // "http=host:port" for plain http requests only. Empty: the proxy the
    // environment names for the request (platform/ProxyEnvironment.h) when
    // environmentProxy is set, else direct.
    std::string proxy;
    // False when the caller asked for a direct connection (a proxy setting
    // given as empty): then no environment variable applies.
    bool environmentProxy = true;
    std::string serverUser, serverPassword;  // Basic, when serverUser is set
    std::string proxyUser, proxyPassword;    // Basic, when proxyUser is set
    HttpTimeouts timeouts;
    // Followed redirects stay on http and https and never lead from https
    // down to plain http: such a redirect fails the request (stage Receive).
    bool followRedirects = true;
    // Cookies kept and sent by the transport itself; null: no cookie handling.
    std::shared_ptr<CookieStore> cookies;
    // A lower body limit for this request than its kind's cap (0: none); a
    // larger body fails the same way.
    uint64_t maxBodyBytes = 0;
    // When set, the body is handed here piece by piece as it arrives instead
    // of being kept in HttpResponse::body, so a body of any size passes
    // through a small buffer (a media file written straight to disk).
    // `head` carries the status and header block of the response the piece
    // belongs to. Returning false stops the transfer (failure Body).
    // No body cap applies here: the sink sets its own limit. A request with a
    // sink is a media transfer: the low-speed floor, no overall deadline.
    std::function<bool(const HttpResponse& head, std::string_view piece)> bodySink;
    // The transfer goes through the transfer host (platform/TransferHost.h),
    // which in the window shows its progress and can cancel it. The session
    // client's requests do not: it lets the window process messages itself.
    bool hosted = true;
};

// The stage at which a request failed, in the order they are passed.
enum class HttpFailure {
    None,
    Session,      // no easy handle, or an unusable proxy
    Connection,   // an unusable host or port
    Request,      // an unusable verb or path
    Timeouts,
    Credentials,  // a user name libcurl cannot send (":" or a line break)
    Cookies,
    Redirects,
    Headers,      // strictHeaders and a line that is no header
    Send,         // name resolution, connection, TLS handshake or sending failed
    Receive,      // no complete response header block arrived
    Body,         // the body broke off, stalled, or exceeded its cap
};

struct HttpResponse {
    HttpFailure failure = HttpFailure::None;
    int status = 0;
    // The final response's header block: status line first, every line
    // ending in CR LF, closed by the empty line. Empty when failure is
    // before Body.
    std::string headers;
    std::string body;   // exactly as received (no decoding); partial on Body
    std::string error;  // what went wrong, for diagnostics
};

// Redirects followed at most, when following is on.
constexpr long kMaxRedirects = 10;

// The limits of every request are those of platform/TransferLimits.h: a
// page body larger than its cap fails with HttpFailure::Body and comes back
// empty; a transfer below the low-speed floor for its stretch, or a page past
// its deadline, fails at the stage it reached (Body once the head is in);
// AbortTransfers ends them all.

// The media cap (TransferLimits::mediaBodyBytes): the largest media file a
// download may hold or write; its sink checks it. Setting it is for tests.
uint64_t MaxBodyBytes();
void SetMaxBodyBytes(uint64_t limit);

// The certificate authorities peers are checked against: a PEM file, or the
// system's store when empty (the default). Tests trust their fixture's own
// certificate this way; the media backend reads it when it is created.
void SetCertificateAuthorities(const std::string& pemFile);
std::string CertificateAuthorities();

// Whether the transport works at all (libcurl initialised, with http and https).
bool HttpAvailable();

// The set-up checks of HttpPerform for proxy, host, port, verb and path,
// without a request: the first stage that would fail, or None.
HttpFailure HttpCheck(const HttpRequest& request);

// Performs one request: only http and https, TLS certificates verified,
// HTTP/1.1, VELMO_CONNECT_TO applied.
HttpResponse HttpPerform(const HttpRequest& request);

// Told of every request HttpPerform finished: the request, its response and
// the bytes of body that arrived (a sink's included). velmo-cli's trace
// listens here; empty (the default): nobody.
using HttpObserver = std::function<void(const HttpRequest&, const HttpResponse&, uint64_t bodyBytes)>;
void SetHttpObserver(HttpObserver observer);

// "http" or "https", host and port as the address libcurl is given; for tests.
std::string HttpRequestUrl(const HttpRequest& request);

}  // namespace velmo
