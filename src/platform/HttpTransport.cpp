// The libcurl transport: option set-up stage by stage, the header block
// handed over line by line with libcurl's defaults suppressed, the final
// response's raw header block collected, and failures classified by stage.
#include "platform/HttpTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>

#include "base/Ascii.h"
#include "platform/ConnectTo.h"
#include "platform/HeaderBlock.h"
#include "platform/ProxyEnvironment.h"
#include "platform/TransferHost.h"
#include "platform/TransferLimits.h"

namespace velmo {

namespace {

bool GlobalInit() {
    static const bool ok = [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return false;
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        bool http = false, https = false;
        for (const char* const* p = info ? info->protocols : nullptr; p && *p; ++p) {
            if (std::strcmp(*p, "http") == 0) http = true;
            if (std::strcmp(*p, "https") == 0) https = true;
        }
        return http && https;
    }();
    return ok;
}

std::mutex g_caMutex;
std::string g_caFile;  // empty: the system's certificate store

// A body is reserved up to this much from its Content-Length; beyond it the
// buffer grows as bytes really arrive, so a made-up length costs nothing.
constexpr size_t kReserveAtMost = size_t{1} << 20;
// The first buffer of a body that outgrows its reservation (a power of two).
constexpr uint64_t kFirstBodyBuffer = uint64_t{1} << 16;

// Drops a body and the memory behind it.
void ReleaseBody(std::string& body) { std::string().swap(body); }

// A list of strings for libcurl, freed with its owner.
struct SList {
    curl_slist* list = nullptr;
    SList() = default;
    SList(const SList&) = delete;
    SList& operator=(const SList&) = delete;
    ~SList() { curl_slist_free_all(list); }
    bool Add(const std::string& s) {
        curl_slist* n = curl_slist_append(list, s.c_str());
        if (!n) return false;
        list = n;
        return true;
    }
};

struct Easy {
    CURL* h = curl_easy_init();
    Easy() = default;
    Easy(const Easy&) = delete;
    Easy& operator=(const Easy&) = delete;
    ~Easy() {
        if (h) curl_easy_cleanup(h);
    }
};

bool IsTokenChar(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool IsToken(std::string_view s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!IsTokenChar(c)) return false;
    return true;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Host names and addresses only: anything that could change how the address
// is read (spaces, "/", "@", "?", "#", line breaks, ...) is refused.
bool IsValidHost(std::string_view h) {
    if (h.empty()) return false;
    if (h.front() == '[') {
        if (h.size() < 3 || h.back() != ']') return false;
        for (unsigned char c : h.substr(1, h.size() - 2))
            if (!std::isxdigit(c) && c != ':' && c != '.') return false;
        return true;
    }
    for (unsigned char c : h)
        if (!std::isalnum(c) && c != '-' && c != '.' && c != '_') return false;
    return true;
}

// The path as given, with only the bytes an address cannot carry (controls,
// space, DEL and bytes above 0x7F) percent-encoded: every other byte,
// escapes included, goes out as the caller wrote it.
std::string EscapePath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (unsigned char c : path) {
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            AppendHex(out, c, HexLetters::Upper);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// State shared with libcurl's callbacks during one perform.
struct Transfer {
    HttpResponse* response = nullptr;
    bool inFinalBlock = false;  // a status line was seen, its block is open
    bool blockComplete = false; // the empty line closing the block was seen
    bool tooLarge = false;
    bool sinkStopped = false;
    bool stopAfterHead = false;  // a HEAD that carries a body: no body follows its head
    bool headDone = false;
    bool stalled = false;
    bool aborted = false;        // AbortTransfers was called, or this transfer was cancelled
    bool cancelled = false;      // cancelled through its monitor
    bool downgrade = false;      // a redirect from https to plain http was refused
    bool outOfMemory = false;
    bool followRedirects = true;
    uint64_t maxBody = 0;
    const std::function<bool(const HttpResponse&, std::string_view)>* sink = nullptr;
    long connectLimitMs = 0;
    long idleLimitMs = 0;
    std::chrono::steady_clock::time_point start, lastActivity;
    bool connected = false;
    curl_off_t lastBytes = -1;
    CURL* easy = nullptr;
    TransferMonitor* monitor = nullptr;  // the figures the transfer host shows, its cancel switch

    void Touch() { lastActivity = std::chrono::steady_clock::now(); }
};

// Whether the redirect the block just closed would lead from https down to
// plain http. Followed redirects are checked hop by hop here, so a page
// reached over TLS is never handed to a plaintext server, however the chain
// began. A target that cannot be read counts as a downgrade: better a refused
// redirect than an unchecked one.
bool IsDowngrade(const Transfer& t) {
    char* current = nullptr;
    if (curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &current) != CURLE_OK || !current) return true;
    if (!AsciiStartsWithNoCase(current, "https://")) return false;
    // The first "Location:" line of the block is the one libcurl follows.
    std::optional<std::string> location = HeaderValue(t.response->headers, "Location");
    if (!location || location->empty()) return false;  // nothing libcurl would follow
    CURLU* u = curl_url();
    bool secure = false;
    char* scheme = nullptr;
    if (u && curl_url_set(u, CURLUPART_URL, current, 0) == CURLUE_OK &&
        curl_url_set(u, CURLUPART_URL, location->c_str(),
                     CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE | CURLU_ALLOW_SPACE) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme)
        secure = AsciiEqualNoCase(scheme, "https");
    curl_free(scheme);
    curl_url_cleanup(u);
    return !secure;
}

size_t OnHeader(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t len = size * n;
    t->Touch();
    std::string_view line(data, len);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.substr(0, 5) == "HTTP/") {
        // A new response (an interim 1xx or a redirect hop): start over.
        t->response->headers.clear();
        t->response->body.clear();
        t->inFinalBlock = true;
        t->blockComplete = false;
    } else if (!t->inFinalBlock || t->blockComplete) {
        return len;  // trailers after the body are not part of the block
    }
    constexpr size_t kMaxHeaderBlock = 1 << 20;
    if (t->response->headers.size() + line.size() + 2 > kMaxHeaderBlock) return 0;
    try {
        t->response->headers.append(line);
        t->response->headers.append("\r\n");
    } catch (const std::bad_alloc&) {
        t->outOfMemory = true;
        return 0;
    }
    if (line.empty()) {
        t->blockComplete = true;
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        t->response->status = static_cast<int>(status);  // a body sink reads it with the head
        if (t->stopAfterHead && status >= 200) {
            t->headDone = true;
            return 0;
        }
        if (status >= 300 && status < 400 && t->followRedirects && IsDowngrade(*t)) {
            t->downgrade = true;
            return 0;
        }
        curl_off_t length = -1;
        if (!t->sink && curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
            length > 0) {
            if (static_cast<uint64_t>(length) > t->maxBody) {
                t->tooLarge = true;
                return 0;
            }
            if (status < 300 || status >= 400) {
                try {
                    t->response->body.reserve(std::min(static_cast<size_t>(length), kReserveAtMost));
                } catch (const std::bad_alloc&) {
                    t->outOfMemory = true;
                    return 0;
                }
            }
        }
    }
    return len;
}

size_t OnBody(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t len = size * n;
    t->Touch();
    if (t->sink) {
        if ((*t->sink)(*t->response, std::string_view(data, len))) return len;
        t->sinkStopped = true;
        return 0;
    }
    if (t->response->body.size() + len > t->maxBody) {
        t->tooLarge = true;
        return 0;
    }
    try {
        // Grown in powers of two from kFirstBodyBuffer, never past the cap:
        // with a cap that is a power of two (both are) the last step lands on
        // the cap itself, where the string's own growth rule would overshoot
        // to twice its old size.
        std::string& body = t->response->body;
        if (body.size() + len > body.capacity()) {
            uint64_t want = std::max<uint64_t>(body.capacity(), kFirstBodyBuffer);
            while (want < body.size() + len) want *= 2;
            body.reserve(static_cast<size_t>(std::min<uint64_t>(want, t->maxBody)));
        }
        body.append(data, len);
    } catch (const std::bad_alloc&) {
        t->outOfMemory = true;
        return 0;
    }
    return len;
}

// The stage time-outs: libcurl's connect time-out bounds resolve + connect;
// once connected, the watchdog here ends a transfer that moves no byte for
// longer than the send/receive limit.
int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
    (void)ultotal;
    auto* t = static_cast<Transfer*>(user);
    if (TransfersAborted() || (t->monitor && t->monitor->Cancelled())) {
        t->aborted = true;
        t->cancelled = !TransfersAborted();
        return 1;
    }
    if (t->monitor) t->monitor->Report(static_cast<uint64_t>(std::max<curl_off_t>(dlnow, 0)),
                                       static_cast<uint64_t>(std::max<curl_off_t>(dltotal, 0)));
    auto now = std::chrono::steady_clock::now();
    if (!t->connected) {
        // Connected means name, TCP and TLS are done: libcurl's connect
        // time-out covers those.
        curl_off_t readyUs = 0;
        curl_easy_getinfo(t->easy, CURLINFO_PRETRANSFER_TIME_T, &readyUs);
        if (readyUs > 0) {
            t->connected = true;
            t->lastActivity = now;
        }
    }
    if (dlnow + ulnow != t->lastBytes) {
        t->lastBytes = dlnow + ulnow;
        t->lastActivity = now;
    }
    if (t->connected && t->idleLimitMs > 0) {
        auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - t->lastActivity).count();
        if (idle > t->idleLimitMs) {
            t->stalled = true;
            return 1;
        }
    }
    return 0;
}

void LockShare(CURL*, curl_lock_data data, curl_lock_access, void* user);
void UnlockShare(CURL*, curl_lock_data data, void* user);

bool IsConnectFailure(CURLcode c) {
    switch (c) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_USE_SSL_FAILED:
        case CURLE_SEND_ERROR:
        case CURLE_PROXY:
            return true;
        default:
            return false;
    }
}

}  // namespace

// ---- cookie stores ----

struct CookieStore::Impl {
    CURLSH* share = nullptr;
    std::mutex locks[CURL_LOCK_DATA_LAST];
};

namespace {

void LockShare(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<CookieStore::Impl*>(user)->locks[data].lock();
}
void UnlockShare(CURL*, curl_lock_data data, void* user) {
    static_cast<CookieStore::Impl*>(user)->locks[data].unlock();
}

}  // namespace

CookieStore::CookieStore() : impl_(std::make_unique<Impl>()) {
    if (!GlobalInit()) return;
    impl_->share = curl_share_init();
    if (!impl_->share) return;
    curl_share_setopt(impl_->share, CURLSHOPT_LOCKFUNC, &LockShare);
    curl_share_setopt(impl_->share, CURLSHOPT_UNLOCKFUNC, &UnlockShare);
    curl_share_setopt(impl_->share, CURLSHOPT_USERDATA, impl_.get());
    curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
}

CookieStore::~CookieStore() {
    if (impl_->share) curl_share_cleanup(impl_->share);
}

std::string CookieStore::Dump() const {
    std::string out;
    if (!impl_->share) return out;
    Easy e;
    if (!e.h) return out;
    curl_easy_setopt(e.h, CURLOPT_SHARE, impl_->share);
    curl_easy_setopt(e.h, CURLOPT_COOKIEFILE, "");
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(e.h, CURLINFO_COOKIELIST, &list) == CURLE_OK) {
        for (curl_slist* p = list; p; p = p->next) {
            out += p->data;
            out += '\n';
        }
        curl_slist_free_all(list);
    }
    curl_easy_setopt(e.h, CURLOPT_SHARE, nullptr);
    return out;
}

void CookieStore::Clear() {
    if (!impl_->share) return;
    Easy e;
    if (!e.h) return;
    curl_easy_setopt(e.h, CURLOPT_SHARE, impl_->share);
    curl_easy_setopt(e.h, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(e.h, CURLOPT_COOKIELIST, "ALL");
    curl_easy_setopt(e.h, CURLOPT_SHARE, nullptr);
}

std::shared_ptr<CookieStore> ProcessCookieStore() {
    static const std::shared_ptr<CookieStore> store = std::make_shared<CookieStore>();
    return store;
}

// ---- settings ----

uint64_t MaxBodyBytes() { return CurrentTransferLimits().mediaBodyBytes; }

void SetMaxBodyBytes(uint64_t limit) {
    TransferLimits l = CurrentTransferLimits();
    l.mediaBodyBytes = limit;
    SetTransferLimits(l);
}

void SetCertificateAuthorities(const std::string& pemFile) {
    std::lock_guard<std::mutex> lock(g_caMutex);
    g_caFile = pemFile;
}

std::string CertificateAuthorities() {
    std::lock_guard<std::mutex> lock(g_caMutex);
    return g_caFile;
}

bool HttpAvailable() { return GlobalInit(); }

std::string HttpRequestUrl(const HttpRequest& r) {
    std::string url = r.https ? "https://" : "http://";
    url += r.host;
    if (r.port > 0) {
        url += ':';
        url += std::to_string(r.port);
    }
    url += EscapePath(r.path);
    return url;
}

// ---- one request ----

HttpFailure HttpCheck(const HttpRequest& r) {
    if (!r.proxy.empty()) {
        std::string_view p = r.proxy;
        if (p.rfind("http=", 0) == 0) p.remove_prefix(5);
        if (p.rfind("http://", 0) == 0) p.remove_prefix(7);
        // host:port only: no other scheme, no user part, nothing after it.
        if (p.empty() || HasLineBreak(p) || p.find_first_of(" \t@/") != std::string_view::npos)
            return HttpFailure::Session;
    }
    if (!IsValidHost(r.host) || r.port < 0 || r.port > 65535) return HttpFailure::Connection;
    if (!IsToken(r.verb) || r.path.empty() || r.path[0] != '/') return HttpFailure::Request;
    CURLU* u = curl_url();
    bool parsed = u && curl_url_set(u, CURLUPART_URL, HttpRequestUrl(r).c_str(), CURLU_PATH_AS_IS) == CURLUE_OK;
    curl_url_cleanup(u);
    return parsed ? HttpFailure::None : HttpFailure::Request;
}

namespace {

// A stage that failed: where, and what went wrong (for diagnostics).
struct StageFailure {
    HttpFailure stage;
    std::string why;
};
using StageResult = std::optional<StageFailure>;  // nothing: the stage is set

// Whether every option a stage hands libcurl was taken.
struct Options {
    bool ok = true;
    void operator()(CURLcode c) { ok = ok && c == CURLE_OK; }
    StageResult Refused(HttpFailure stage, const char* why) const {
        if (ok) return std::nullopt;
        return StageFailure{stage, why};
    }
};

// One request being set up and performed: the easy handle and everything
// libcurl keeps a pointer to until the transfer ends. Never moved.
struct Perform {
    Perform(const HttpRequest& request, HttpResponse& response) : r(request), resp(response) {
        t.response = &resp;
        t.easy = easy.h;
    }
    Perform(const Perform&) = delete;
    Perform& operator=(const Perform&) = delete;

    const HttpRequest& r;
    HttpResponse& resp;
    Easy easy;
    bool useProxy = false;
    SList connectTo;
    SList headers;
    Transfer t;
    char errbuf[CURL_ERROR_SIZE] = {0};
    // HEAD and the body: libcurl's HEAD sends no body, so a HEAD with one is
    // sent under its name and the transfer ends after the response head.
    bool isHead = false;
    bool sendBody = false;
};

// The request fails at `f.stage`: no head, no body, no status.
HttpResponse Failed(HttpResponse& resp, StageFailure f) {
    resp.failure = f.stage;
    resp.error = std::move(f.why);
    resp.headers.clear();
    ReleaseBody(resp.body);
    resp.status = 0;
    return std::move(resp);
}

// Session: the easy handle and the proxy. The "http=" form applies to plain
// http only.
StageResult SetSession(Perform& p) {
    if (!p.easy.h) return StageFailure{HttpFailure::Session, "no easy handle"};
    const HttpRequest& r = p.r;
    std::string proxy = r.proxy;
    bool plainOnly = proxy.rfind("http=", 0) == 0;
    if (plainOnly) proxy.erase(0, 5);
    if (HttpCheck(r) == HttpFailure::Session) return StageFailure{HttpFailure::Session, "unusable proxy"};
    p.useProxy = !proxy.empty() && !(plainOnly && r.https);
    Options set;
    CURL* h = p.easy.h;
    if (p.useProxy) {
        if (proxy.rfind("http://", 0) != 0) proxy = "http://" + proxy;
        set(curl_easy_setopt(h, CURLOPT_PROXY, proxy.c_str()));
        set(curl_easy_setopt(h, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP)));
        set(curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L));
    } else if (std::optional<std::string> env = r.proxy.empty() && r.environmentProxy
                                                    ? EnvironmentProxy(r.https, r.host)
                                                    : std::nullopt) {
        // A request without a proxy of its own takes the one the environment
        // names, given to libcurl as written (its scheme, credentials and all).
        p.useProxy = true;
        set(curl_easy_setopt(h, CURLOPT_PROXY, env->c_str()));
        set(curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L));
    } else {
        // An empty proxy also keeps libcurl from reading proxy variables: the
        // decision above is the only one.
        set(curl_easy_setopt(h, CURLOPT_PROXY, ""));
    }
    set(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
    return set.Refused(HttpFailure::Session, "proxy options refused");
}

// Connection: host and port, and the VELMO_CONNECT_TO entries. Through a
// proxy the proxy reaches the origin, so the entries are not applied (libcurl
// would tunnel to the rewritten address instead).
StageResult SetConnection(Perform& p) {
    if (HttpCheck(p.r) == HttpFailure::Connection)
        return StageFailure{HttpFailure::Connection, "unusable host or port"};
    for (const std::string& entry : p.useProxy ? std::vector<std::string>() : ConnectToEntries())
        if (!p.connectTo.Add(entry)) return StageFailure{HttpFailure::Connection, "out of memory"};
    Options set;
    if (p.connectTo.list) set(curl_easy_setopt(p.easy.h, CURLOPT_CONNECT_TO, p.connectTo.list));
    return set.Refused(HttpFailure::Connection, "connect-to refused");
}

// Request: verb, address, protocol, body.
StageResult SetRequest(Perform& p) {
    const HttpRequest& r = p.r;
    std::string url = HttpRequestUrl(r);
    if (HttpCheck(r) == HttpFailure::Request)
        return StageFailure{HttpFailure::Request, "unusable verb or address " + url};
    Options set;
    CURL* h = p.easy.h;
    set(curl_easy_setopt(h, CURLOPT_URL, url.c_str()));
    set(curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L));
    set(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)));
    set(curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L));
    p.isHead = r.verb == "HEAD";
    p.sendBody = !r.body.empty() || r.verb == "POST" || r.verb == "PUT";
    if (p.isHead && !p.sendBody) set(curl_easy_setopt(h, CURLOPT_NOBODY, 1L));
    if (p.sendBody) {
        set(curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size())));
        set(curl_easy_setopt(h, CURLOPT_POSTFIELDS, r.body.data()));
    }
    // POST keeps libcurl's own redirect rule (301-303 continue as GET);
    // every other verb is named.
    if (r.verb != "POST" && !(r.verb == "GET" && !p.sendBody) && !(p.isHead && !p.sendBody))
        set(curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, r.verb.c_str()));
    return set.Refused(HttpFailure::Request, "request options refused");
}

// Time-outs and limits: the body cap of the transfer's kind, the connect
// time-out, the page deadline, the low-speed floor and the idle watchdog.
StageResult SetTimeouts(Perform& p) {
    const HttpRequest& r = p.r;
    Transfer& t = p.t;
    const TransferLimits limits = CurrentTransferLimits();
    // A body handed to a sink goes to disk as it arrives: a media transfer,
    // like one inside a MediaDownloadScope.
    const bool media = r.bodySink || MediaDownloadScope::Current() == TransferKind::Media;
    t.maxBody = media ? limits.mediaBodyBytes : limits.pageBodyBytes;
    if (r.maxBodyBytes) t.maxBody = std::min(r.maxBodyBytes, t.maxBody);
    if (r.bodySink) t.sink = &r.bodySink;
    t.stopAfterHead = p.isHead && p.sendBody;
    t.followRedirects = r.followRedirects;
    t.connectLimitMs = std::max(0L, r.timeouts.resolveMs) + std::max(0L, r.timeouts.connectMs);
    t.idleLimitMs = std::max(r.timeouts.sendMs, r.timeouts.receiveMs);
    Options set;
    CURL* h = p.easy.h;
    if (t.connectLimitMs > 0) set(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, t.connectLimitMs));
    // The overall deadline (pages only) and the low-speed floor (every
    // transfer): the idle watchdog below restarts on every byte, so a server
    // dripping one byte at a time would otherwise hold the call for ever.
    if (!media && limits.pageDeadlineMs > 0) set(curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, limits.pageDeadlineMs));
    if (limits.lowSpeedBytesPerSecond > 0 && limits.lowSpeedSeconds > 0) {
        set(curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond));
        set(curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds));
    }
    set(curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L));
    set(curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &OnProgress));
    set(curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t));
    return set.Refused(HttpFailure::Timeouts, "time-out options refused");
}

// A ":" cannot be carried in a Basic user name, nor a line break.
bool UsableUser(const std::string& user) { return user.find(':') == std::string::npos && !HasLineBreak(user); }

// Credentials: Basic, sent with the first request.
StageResult SetCredentials(Perform& p) {
    const HttpRequest& r = p.r;
    Options set;
    CURL* h = p.easy.h;
    if (!r.serverUser.empty()) {
        if (!UsableUser(r.serverUser)) return StageFailure{HttpFailure::Credentials, "unusable server user"};
        set(curl_easy_setopt(h, CURLOPT_USERNAME, r.serverUser.c_str()));
        set(curl_easy_setopt(h, CURLOPT_PASSWORD, r.serverPassword.c_str()));
        set(curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC)));
    }
    if (!r.proxyUser.empty()) {
        if (!UsableUser(r.proxyUser)) return StageFailure{HttpFailure::Credentials, "unusable proxy user"};
        set(curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, r.proxyUser.c_str()));
        set(curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, r.proxyPassword.c_str()));
        set(curl_easy_setopt(h, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC)));
    }
    return set.Refused(HttpFailure::Credentials, "credential options refused");
}

// Cookies: the request's store, when it has one.
StageResult SetCookies(Perform& p) {
    const HttpRequest& r = p.r;
    Options set;
    if (r.cookies) {
        if (!r.cookies->impl()->share) return StageFailure{HttpFailure::Cookies, "no cookie store"};
        set(curl_easy_setopt(p.easy.h, CURLOPT_SHARE, r.cookies->impl()->share));
        set(curl_easy_setopt(p.easy.h, CURLOPT_COOKIEFILE, ""));
    }
    return set.Refused(HttpFailure::Cookies, "cookie options refused");
}

// Redirects: http and https only, a bounded number, never from https down to
// http (checked hop by hop in OnHeader).
StageResult SetRedirects(Perform& p) {
    Options set;
    CURL* h = p.easy.h;
    set(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, p.r.followRedirects ? 1L : 0L));
    set(curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects));
    set(curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
    return set.Refused(HttpFailure::Redirects, "redirect options refused");
}

// Headers: the caller's lines in order, then the blanks that switch off
// libcurl's own Accept, Expect and Content-Type lines, and the user agent.
StageResult SetHeaders(Perform& p) {
    const HttpRequest& r = p.r;
    SList& headers = p.headers;
    bool hasAccept = false, hasContentType = false, hasExpect = false;
    size_t pos = 0;
    const std::string& block = r.headers;
    while (pos <= block.size()) {
        size_t end = block.find("\r\n", pos);
        if (end == std::string::npos) end = block.size();
        std::string line = block.substr(pos, end - pos);
        pos = end + 2;
        if (line.empty()) continue;
        std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
        size_t colon = line.find(':');
        std::string_view name = colon == std::string::npos ? std::string_view()
                                                           : std::string_view(line).substr(0, colon);
        if (!IsToken(name)) {
            if (r.strictHeaders) return StageFailure{HttpFailure::Headers, "not a header line: " + line};
            continue;
        }
        hasAccept = hasAccept || AsciiEqualNoCase(name, "Accept");
        hasContentType = hasContentType || AsciiEqualNoCase(name, "Content-Type");
        hasExpect = hasExpect || AsciiEqualNoCase(name, "Expect");
        // libcurl reads "Name:" with nothing after it as "remove Name";
        // "Name;" is its way of sending an empty value.
        bool blank = line.find_first_not_of(" \t", colon + 1) == std::string::npos;
        if (blank) line = std::string(name) + ";";
        if (!headers.Add(line)) return StageFailure{HttpFailure::Headers, "out of memory"};
    }
    if (!hasAccept && !headers.Add("Accept:")) return StageFailure{HttpFailure::Headers, "out of memory"};
    if (!hasContentType && !headers.Add("Content-Type:")) return StageFailure{HttpFailure::Headers, "out of memory"};
    if (!hasExpect && !headers.Add("Expect:")) return StageFailure{HttpFailure::Headers, "out of memory"};
    Options set;
    CURL* h = p.easy.h;
    set(curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.list));
    if (!r.userAgent.empty()) {
        std::string agent = r.userAgent;
        std::replace_if(agent.begin(), agent.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
        set(curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str()));
        if (StageResult refused = set.Refused(HttpFailure::Headers, "user agent refused")) return refused;
    }
    return set.Refused(HttpFailure::Headers, "header options refused");
}

// The receivers of the response: the header and body callbacks, the error
// buffer.
StageResult SetReceivers(Perform& p) {
    Options set;
    CURL* h = p.easy.h;
    set(curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeader));
    set(curl_easy_setopt(h, CURLOPT_HEADERDATA, &p.t));
    set(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBody));
    set(curl_easy_setopt(h, CURLOPT_WRITEDATA, &p.t));
    // A streamed body is usually a large file: read it in larger pieces.
    if (p.r.bodySink) set(curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 256L * 1024));
    set(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, p.errbuf));
    return set.Refused(HttpFailure::Send, "transfer options refused");
}

// The certificate authorities, when a file of them was set.
StageResult SetCertificates(Perform& p) {
    Options set;
    std::lock_guard<std::mutex> lock(g_caMutex);
    if (!g_caFile.empty()) set(curl_easy_setopt(p.easy.h, CURLOPT_CAINFO, g_caFile.c_str()));
    return set.Refused(HttpFailure::Send, "certificate options refused");
}

// The set-up stages, in the order their failures are reported.
using SetUpStage = StageResult (*)(Perform&);
constexpr SetUpStage kSetUpStages[] = {
    &SetSession, &SetConnection, &SetRequest,   &SetTimeouts,  &SetCredentials,
    &SetCookies, &SetRedirects,  &SetHeaders,   &SetReceivers, &SetCertificates,
};

// Why the transfer ended, in words: what the callbacks saw before libcurl's
// own error.
std::string WhyEnded(const Perform& p, CURLcode rc) {
    const Transfer& t = p.t;
    std::string why = p.errbuf[0] ? p.errbuf : curl_easy_strerror(rc);
    if (t.stalled) why = "no data within the time-out";
    if (t.tooLarge) why = "body larger than " + std::to_string(t.maxBody) + " bytes";
    if (t.sinkStopped) why = "the receiver of the body stopped the transfer";
    if (t.outOfMemory) why = "out of memory for the response";
    if (t.downgrade) why = "redirect from https to plain http refused";
    if (t.aborted) why = t.cancelled ? "transfer cancelled" : "transfers aborted";
    return why;
}

// Sends the request and receives the response; then the stage it ended at:
// none when the final response's head (and its body) arrived, Body when the
// response began and its body broke off, stalled or grew too big, Send when
// nothing got through, Receive when no complete head arrived.
HttpResponse SendAndReceive(Perform& p) {
    // The program is ending: nothing more goes out.
    if (TransfersAborted()) return Failed(p.resp, {HttpFailure::Send, "transfers aborted"});
    Transfer& t = p.t;
    // The host runs the blocking perform (in the window: off the window's
    // thread, behind a progress window); everything libcurl touches was set
    // up on this thread and stays put until it returns.
    TransferMonitor monitor(p.r.host);
    t.monitor = &monitor;
    CURLcode rc = CURLE_OK;
    auto perform = [&] {
        t.start = std::chrono::steady_clock::now();
        t.lastActivity = t.start;
        rc = curl_easy_perform(p.easy.h);
    };
    if (p.r.hosted) RunBlockingTransfer(monitor, perform);
    else perform();
    long code = 0;
    curl_easy_getinfo(p.easy.h, CURLINFO_RESPONSE_CODE, &code);
    p.resp.status = static_cast<int>(code);
    std::string why = WhyEnded(p, rc);

    if ((rc == CURLE_OK || t.headDone) && t.blockComplete) return std::move(p.resp);
    if (t.blockComplete && !(code >= 300 && code < 400 && p.r.followRedirects)) {
        if (t.tooLarge || t.outOfMemory) ReleaseBody(p.resp.body);
        p.resp.failure = HttpFailure::Body;
        p.resp.error = why;
        return std::move(p.resp);
    }
    if (!t.inFinalBlock && (IsConnectFailure(rc) || (rc == CURLE_OPERATION_TIMEDOUT && !t.connected) ||
                            (t.stalled && !t.connected)))
        return Failed(p.resp, {HttpFailure::Send, why});
    return Failed(p.resp, {HttpFailure::Receive, why});
}

}  // namespace

namespace {

HttpObserver& Observer() {
    static HttpObserver observer;
    return observer;
}

HttpResponse PerformRequest(const HttpRequest& r) {
    HttpResponse resp;
    if (!GlobalInit()) return Failed(resp, {HttpFailure::Session, "libcurl is not usable"});
    Perform p(r, resp);
    for (SetUpStage stage : kSetUpStages)
        if (StageResult failed = stage(p)) return Failed(resp, std::move(*failed));
    return SendAndReceive(p);
}

}  // namespace

void SetHttpObserver(HttpObserver observer) { Observer() = std::move(observer); }

HttpResponse HttpPerform(const HttpRequest& r) {
    const HttpObserver& observer = Observer();
    if (!observer) return PerformRequest(r);
    // The body a sink takes is counted on its way there.
    uint64_t sunk = 0;
    HttpResponse resp;
    if (r.bodySink) {
        HttpRequest counted = r;
        counted.bodySink = [&sunk, &r](const HttpResponse& head, std::string_view piece) {
            sunk += piece.size();
            return r.bodySink(head, piece);
        };
        resp = PerformRequest(counted);
    } else {
        resp = PerformRequest(r);
        sunk = resp.body.size();
    }
    observer(r, resp, sunk);
    return resp;
}

}  // namespace velmo
