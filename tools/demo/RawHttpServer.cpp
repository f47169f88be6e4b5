// The loopback HTTP server behind the demo and the site tests.
#include "RawHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <strings.h>

namespace velmo::demo {

namespace {

// A head that reaches this size without its blank line is dropped with no reply, and so is a body
// whose declared size exceeds kMaxBody.
constexpr size_t kMaxHead = 64 * 1024;
constexpr size_t kMaxBody = 1024 * 1024;

// Strips only spaces and tabs from both ends; an all-blank string becomes empty.
std::string Trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return std::string(s.substr(b, e - b + 1));
}

const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 206: return "Partial Content";
        case 302: return "Found";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 416: return "Range Not Satisfiable";
        default: return "Status";
    }
}

// Loops because send may write only part of the data, and retries on EINTR. MSG_NOSIGNAL makes a
// closed peer return an error instead of raising SIGPIPE.
bool SendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The caller passes the head up to and including the last header line's CRLF, so the first find of
// CRLF always succeeds. Example: "GET /a?b=1 HTTP/1.1" gives method "GET", target "/a?b=1", path
// "/a" and query "b=1".
bool ParseHead(const std::string& head, RawRequest& r) {
    size_t lineEnd = head.find("\r\n");
    std::string_view line(head.data(), lineEnd);
    size_t s1 = line.find(' ');
    size_t s2 = line.rfind(' ');
    // The line is split at its first and last space, so it needs at least two spaces; a target
    // containing spaces stays whole.
    if (s1 == std::string_view::npos || s2 == s1) return false;
    r.method = std::string(line.substr(0, s1));
    r.target = std::string(line.substr(s1 + 1, s2 - s1 - 1));
    r.version = std::string(line.substr(s2 + 1));
    size_t q = r.target.find('?');
    r.path = r.target.substr(0, q);
    r.query = q == std::string::npos ? std::string() : r.target.substr(q + 1);
    r.headerBlock = head.substr(lineEnd + 2);
    size_t pos = 0;
    while (pos < r.headerBlock.size()) {
        size_t e = r.headerBlock.find("\r\n", pos);
        if (e == std::string::npos) e = r.headerBlock.size();
        std::string_view h(r.headerBlock.data() + pos, e - pos);
        size_t colon = h.find(':');
        // Lines without a colon are skipped. Repeated names are all kept in order, and Header
        // returns the first one.
        if (colon != std::string_view::npos)
            r.headers.emplace_back(std::string(h.substr(0, colon)), Trim(h.substr(colon + 1)));
        pos = e + 2;
    }
    return true;
}

// Answers a single "bytes=a-b" range over the body; other forms get the whole body.
void ApplyRange(const RawRequest& req, RawResponse& res) {
    std::string range = req.Header("Range");
    if (res.status != 200 || range.rfind("bytes=", 0) != 0) return;
    std::string spec = range.substr(6);
    size_t dash = spec.find('-');
    if (dash == std::string::npos || spec.find(',') != std::string::npos || dash == 0) return;
    size_t total = res.body.size();
    char* end = nullptr;
    unsigned long long first = std::strtoull(spec.c_str(), &end, 10);
    unsigned long long last = total ? total - 1 : 0;
    if (dash + 1 < spec.size()) last = std::strtoull(spec.c_str() + dash + 1, &end, 10);
    if (first >= total || last < first) {
        res.status = 416;
        res.headers.emplace_back("Content-Range", "bytes */" + std::to_string(total));
        res.body.clear();
        return;
    }
    if (last >= total) last = total - 1;
    res.status = 206;
    res.headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" +
                                                  std::to_string(last) + "/" + std::to_string(total));
    res.body = res.body.substr(first, last - first + 1);
}

}  // namespace

// Case-insensitive and first match wins. An absent header and an empty value both give "".
std::string RawRequest::Header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (k.size() == name.size() && strncasecmp(k.data(), name.data(), k.size()) == 0) return v;
    return {};
}

// Drops a ":port" suffix, so "a.test:8080" becomes "a.test". A value with ']' is left whole, so a
// bracketed IPv6 host keeps any port it carries.
std::string RawRequest::HostName() const {
    std::string host = Header("Host");
    size_t colon = host.rfind(':');
    if (colon != std::string::npos && host.find(']') == std::string::npos) host.resize(colon);
    return host;
}

// Returns the first raw value, without percent-decoding. A key written without '=' gives "". Using
// <= also checks the empty item after a trailing '&'.
std::string RawRequest::QueryValue(std::string_view name) const {
    size_t pos = 0;
    while (pos <= query.size()) {
        size_t amp = query.find('&', pos);
        if (amp == std::string::npos) amp = query.size();
        std::string_view item(query.data() + pos, amp - pos);
        size_t eq = item.find('=');
        if (item.substr(0, eq) == name) return eq == std::string_view::npos ? "" : std::string(item.substr(eq + 1));
        pos = amp + 1;
    }
    return {};
}

RawHttpServer::RawHttpServer(Handler handler) : handler_(std::move(handler)) {}

RawHttpServer::~RawHttpServer() { Stop(); }

bool RawHttpServer::Start(int port) {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return false;
    int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listenFd_, 64) != 0) {
        close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    socklen_t len = sizeof addr;
    // With port 0 the kernel picks a free port, and getsockname reads back the one chosen.
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // running_ is set before the thread starts, so AcceptLoop does not exit on its first check.
    running_ = true;
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return true;
}

void RawHttpServer::Stop() {
    // exchange makes Stop run once, so the destructor's call after an explicit Stop does nothing.
    if (!running_.exchange(false)) return;
    // The accept thread is joined before the listening socket is closed, so accept never sees a
    // closed descriptor. Its 100 ms poll bounds how long this waits.
    if (acceptThread_.joinable()) acceptThread_.join();
    close(listenFd_);
    listenFd_ = -1;
    std::unique_lock lock(mutex_);
    // Shutting down the open connections wakes any thread blocked in recv. The wait on idle_ then
    // stands in for joining the detached threads, since each removes its descriptor on exit.
    for (int fd : active_) shutdown(fd, SHUT_RDWR);
    idle_.wait(lock, [this] { return active_.empty(); });
}

std::vector<RawRequest> RawHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so callers can read it while new requests are still being logged.
    return log_;
}

void RawHttpServer::ClearRequests() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

void RawHttpServer::AcceptLoop() {
    while (running_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The timeout lets the loop recheck running_ at least every 100 ms, even with no clients.
        if (poll(&p, 1, 100) <= 0) continue;
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        timeval tv{5, 0};
        // The 5-second receive timeout ends a connection whose client stops sending, both while
        // reading the head and in the final drain.
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        {
            std::lock_guard lock(mutex_);
            // The descriptor is registered before its thread starts, so a Stop racing with this
            // connection still shuts it down and waits for it.
            active_.insert(fd);
        }
        std::thread([this, fd] {
            Serve(fd);
            close(fd);
            std::lock_guard lock(mutex_);
            active_.erase(fd);
            idle_.notify_all();
        }).detach();
    }
}

void RawHttpServer::Serve(int fd) {
    std::string data;
    char buf[8192];
    size_t headEnd;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        // Checked before each read, so the buffered head can exceed kMaxHead by up to one read of
        // 8192 bytes before it is dropped.
        if (data.size() > kMaxHead) return;
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        data.append(buf, static_cast<size_t>(n));
    }
    RawRequest req;
    if (!ParseHead(data.substr(0, headEnd + 2), req)) {
        SendAll(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    // A missing or non-numeric Content-Length parses as 0, so no body is read. Bytes already
    // buffered past the head are cut to the declared length below.
    size_t want = std::strtoull(req.Header("Content-Length").c_str(), nullptr, 10);
    if (want > kMaxBody) return;
    req.body = data.substr(headEnd + 4);
    while (req.body.size() < want) {
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        req.body.append(buf, static_cast<size_t>(n));
    }
    req.body.resize(std::min(req.body.size(), want));
    {
        std::lock_guard lock(mutex_);
        // Logged before the handler runs, so Requests() includes requests whose reply is never
        // sent.
        log_.push_back(req);
    }

    RawResponse res = handler_(req);
    ApplyRange(req, res);
    std::string head = "HTTP/1.1 " + std::to_string(res.status) + " " + Reason(res.status) + "\r\n";
    head += "Content-Type: " + res.contentType + "\r\n";
    head += "Content-Length: " + std::to_string(res.body.size()) + "\r\n";
    head += "Accept-Ranges: bytes\r\nConnection: close\r\n";
    for (const auto& [k, v] : res.headers) head += k + ": " + v + "\r\n";
    head += "\r\n";
    // HEAD still gets the full body's Content-Length. No body is sent if sending the head failed.
    if (SendAll(fd, head) && req.method != "HEAD") SendAll(fd, res.body);
    // The half-close marks the end of the response. The drain that follows ends when the client
    // closes or the receive timeout expires.
    shutdown(fd, SHUT_WR);
    // Let the client see the end of the response before the socket closes.
    while (recv(fd, buf, sizeof buf, 0) > 0) {
    }
}

}  // namespace velmo::demo
