// The raw fixture server: one thread accepts, one thread per connection
// reads requests (head plus Content-Length body) and plays the handler's
// reply steps. TLS through OpenSSL, with a certificate built in memory.
#include "loopback/RawHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "base/Ascii.h"

namespace velmo::test {

namespace {

// These cap what one request can make the server buffer: 1 MiB of head and 64 MiB of body.
constexpr size_t kMaxHead = 1 << 20;
constexpr size_t kMaxBody = 64 << 20;

// The request line and header lines of a head (without its empty line).
void ParseHead(const std::string& head, RecordedRequest& req) {
    // head ends before the blank line, so its last header line has no CR LF; one is added to
    // req.head so that every header line ends the same way.
    size_t eol = head.find("\r\n");
    std::string requestLine = head.substr(0, eol);
    req.head = eol == std::string::npos ? std::string() : head.substr(eol + 2) + "\r\n";
    // The target lies between the first and last spaces of the request line. For "GET /a?b=1
    // HTTP/1.1", sp1 is 3 and sp2 is 10, which gives target "/a?b=1", path "/a" and query "b=1";
    // with a single space, sp2 equals sp1 and the target runs to the end.
    size_t sp1 = requestLine.find(' '), sp2 = requestLine.rfind(' ');
    if (sp1 != std::string::npos) {
        req.method = requestLine.substr(0, sp1);
        req.target = requestLine.substr(sp1 + 1, sp2 > sp1 ? sp2 - sp1 - 1 : std::string::npos);
    }
    size_t q = req.target.find('?');
    req.path = req.target.substr(0, q);
    req.query = q == std::string::npos ? std::string() : req.target.substr(q + 1);
    // Each line is split at its first colon; lines without one are left out of headers but stay in
    // req.head.
    for (size_t pos = 0; pos < req.head.size();) {
        size_t e = req.head.find("\r\n", pos);
        if (e == std::string::npos) e = req.head.size();
        std::string_view line(req.head.data() + pos, e - pos);
        size_t colon = line.find(':');
        if (colon != std::string_view::npos)
            req.headers.emplace_back(std::string(line.substr(0, colon)), TrimBlanks(line.substr(colon + 1)));
        // pos moves past the CR LF; the last line ends at head.size(), so pos then passes the end
        // and the loop stops.
        pos = e + 2;
    }
}

}  // namespace

std::string RecordedRequest::Header(const std::string& name) const {
    size_t pos = 0;
    while (pos < head.size()) {
        size_t eol = head.find("\r\n", pos);
        if (eol == std::string::npos) eol = head.size();
        std::string line = head.substr(pos, eol - pos);
        pos = eol + 2;
        size_t colon = line.find(':');
        // Names compare without case, and the first matching line wins.
        if (colon == std::string::npos || !AsciiEqualNoCase(line.substr(0, colon), name)) continue;
        // Only spaces after the colon are skipped, and the value keeps whatever ends it.
        size_t v = line.find_first_not_of(' ', colon + 1);
        return v == std::string::npos ? std::string() : line.substr(v);
    }
    return std::string();
}

std::string RecordedRequest::HostName() const {
    std::string host = Header("Host");
    size_t colon = host.rfind(':');
    // A host that contains "]" is returned whole, so the colons of a bracketed IPv6 literal are
    // never taken for a port separator; "a.test:8080" becomes "a.test".
    if (colon != std::string::npos && host.find(']') == std::string::npos) host.resize(colon);
    return host;
}

std::string RecordedRequest::QueryValue(std::string_view name) const {
    size_t pos = 0;
    // Using <= lets an empty query, or one ending in "&", still yield a final empty item. An item
    // without "=" matches on its whole text and gives "", so for "a=1&b" QueryValue("b") is "".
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

bool RecordedRequest::HasHeader(const std::string& name) const {
    const std::string want = name + ":";
    for (size_t pos = 0; pos < head.size();) {
        size_t eol = head.find("\r\n", pos);
        if (eol == std::string::npos) eol = head.size();
        // Matches "name:" at the start of a line with case ignored, so a space before the colon
        // makes it not match.
        if (AsciiStartsWithNoCase(std::string_view(head).substr(pos), want)) return true;
        pos = eol + 2;
    }
    return false;
}

std::string MakeResponse(int status, const std::string& reason, const std::vector<std::string>& headers,
                         const std::string& body, bool withLength) {
    std::string r = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    for (const std::string& h : headers) r += h + "\r\n";
    // Callers that send the body separately pass withLength false and put their own Content-Length
    // among the headers.
    if (withLength) r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    r += "\r\n";
    return r + body;
}

Reply Respond(int status, const std::vector<std::string>& headers, const std::string& body) {
    static const std::pair<int, const char*> reasons[] = {
        {200, "OK"}, {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"},
        {307, "Temporary Redirect"}, {401, "Unauthorized"}, {404, "Not Found"}, {500, "Internal Server Error"}};
    // Codes outside the table get the placeholder reason "Status".
    std::string reason = "Status";
    for (const auto& [code, text] : reasons)
        if (code == status) reason = text;
    return Reply().Send(MakeResponse(status, reason, headers, body));
}

Reply ServeBytes(const RecordedRequest& request, const std::shared_ptr<const std::string>& body,
                 const std::string& contentType) {
    const std::string range = request.Header("Range");
    const size_t size = body->size();
    std::vector<std::string> headers = {"Content-Type: " + contentType, "Accept-Ranges: bytes"};
    unsigned long long first = 0, last = 0;
    // Only a number right after "bytes=" and an optional one after the dash are read; a Range in
    // another unit, or one without a leading number, gets the whole body.
    if (range.rfind("bytes=", 0) == 0 && std::sscanf(range.c_str() + 6, "%llu", &first) == 1) {
        // A start at or past the end is answered with 416 and the full size.
        if (first >= size)
            return Reply().Send(MakeResponse(416, "Range Not Satisfiable",
                                             {"Content-Range: bytes */" + std::to_string(size)}, ""));
        last = size - 1;
        size_t dash = range.find('-');
        unsigned long long asked = 0;
        // The end defaults to the last byte and can only shrink: for a 100-byte body,
        // "bytes=10-19" sends bytes 10 to 19 (10 bytes), while "bytes=10-" or "bytes=10-500" sends
        // bytes 10 to 99.
        if (dash != std::string::npos && std::sscanf(range.c_str() + dash + 1, "%llu", &asked) == 1 && asked < last)
            last = asked;
        headers.push_back("Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                          std::to_string(size));
        return Reply().Send(MakeResponse(206, "Partial Content", headers,
                                         body->substr(static_cast<size_t>(first), static_cast<size_t>(last - first + 1))));
    }
    headers.push_back("Content-Length: " + std::to_string(size));
    // Without a range, the head carries the shared body's Content-Length but no body of its own,
    // and SendShared adds the body as a later step taken from the shared string.
    return Reply().Send(MakeResponse(200, "OK", headers, "", false)).SendShared(body);
}

// ---- TLS ----

TlsFiles TlsFiles::Make(const std::string& commonName) {
    TlsFiles f;
    // mkdtemp fills in the XXXXXX, giving each TlsFiles a fresh folder that its destructor
    // removes.
    char tmpl[] = "/tmp/velmo-tls-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
    f.dir = tmpl;
    f.certFile = f.dir + "/cert.pem";
    f.keyFile = f.dir + "/key.pem";
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // The certificate is valid from an hour back to a day ahead, so small clock differences
    // between the two ends do not reject it.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    // Issuer equals subject and the certificate's own key signs it below, so it is self-signed;
    // the context set next names the certificate as both issuer and subject for the extensions.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // A version 3 certificate that is its own authority: GnuTLS (FFmpeg's
    // TLS) trusts a version 1 one in no role, OpenSSL either way.
    X509_set_version(cert, 2);
    // The subject alternative name carries the same host name as the CN, as a DNS entry.
    const std::string san = "DNS:" + commonName;
    const std::pair<int, const char*> extensions[] = {
        {NID_basic_constraints, "critical,CA:TRUE"},
        {NID_subject_alt_name, san.c_str()},
    };
    for (const auto& [nid, value] : extensions) {
        if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value)) {
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
    }
    X509_sign(cert, key, EVP_sha256());
    FILE* c = std::fopen(f.certFile.c_str(), "w");
    FILE* k = std::fopen(f.keyFile.c_str(), "w");
    if (c) PEM_write_X509(c, cert);
    if (k) PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    if (c) std::fclose(c);
    if (k) std::fclose(k);
    // The PEM files now hold the certificate and key the server loads, so the in-memory objects
    // are freed.
    X509_free(cert);
    EVP_PKEY_free(key);
    return f;
}

// Clearing the source's dir leaves the moved-from object's destructor nothing to remove.
TlsFiles::TlsFiles(TlsFiles&& o) noexcept : dir(std::move(o.dir)), certFile(std::move(o.certFile)), keyFile(std::move(o.keyFile)) {
    o.dir.clear();
}

TlsFiles::~TlsFiles() {
    std::error_code ec;
    // The error_code overload reports a failed removal through ec instead of an exception.
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

// ---- server ----

struct RawHttpServer::Impl {
    // This is set only for a TLS server and is freed with the Impl.
    SSL_CTX* ctx = nullptr;
    ~Impl() {
        if (ctx) SSL_CTX_free(ctx);
    }
};

namespace {

// One connection's byte stream, plain or TLS.
struct Conn {
    int fd;
    SSL* ssl = nullptr;
    const std::atomic<bool>* stop;

    // Waits up to 100 ms at a time for input; -1 on error or close.
    long Read(char* buf, size_t n) {
        while (!stop->load()) {
            // TLS may already hold decrypted bytes that a poll on the socket would not report, so
            // buffered data skips the wait.
            if (ssl && SSL_pending(ssl) > 0) break;
            pollfd p{fd, POLLIN, 0};
            // Polling in 100 ms steps keeps the stop flag checked while a client sits idle.
            int r = ::poll(&p, 1, 100);
            if (r < 0) return -1;
            if (r > 0) break;
        }
        if (stop->load()) return -1;
        if (ssl) {
            // SSL_read takes an int length, so large buffers are capped; a close (0) and an error
            // both come back as -1.
            int r = SSL_read(ssl, buf, static_cast<int>(std::min<size_t>(n, 1 << 30)));
            return r > 0 ? r : -1;
        }
        ssize_t r = ::recv(fd, buf, n, 0);
        return r > 0 ? r : -1;
    }

    bool Write(const char* data, size_t n) {
        while (n > 0) {
            if (stop->load()) return false;
            // A client that stops reading must not hold the server past its end.
            pollfd p{fd, POLLOUT, 0};
            int ready = ::poll(&p, 1, 100);
            if (ready < 0) return false;
            if (ready == 0) continue;
            long w;
            if (ssl) {
                w = SSL_write(ssl, data, static_cast<int>(std::min<size_t>(n, 1 << 20)));
            } else {
                // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE, so the failure
                // shows up only as a failed send.
                w = ::send(fd, data, n, MSG_NOSIGNAL);
            }
            if (w <= 0) return false;
            // A partial write advances the pointer, and the loop sends the rest.
            data += w;
            n -= static_cast<size_t>(w);
        }
        return true;
    }
};

void SleepUnlessStopped(int ms, const std::atomic<bool>& stop) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Sleeping in 5 ms steps lets a stop cut a long reply delay short.
    while (!stop.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Reads the next request: its head up to the empty line, then as much body
// as its Content-Length announces (at most kMaxBody); what follows stays
// in `pending`. Nothing when no whole head arrives, and `ok` turns false
// when that is because the connection ended. A body that fell short comes
// back with complete false.
std::optional<RecordedRequest> ReadRequest(Conn& conn, std::string& pending, bool& ok) {
    char buf[16384];
    size_t end;
    // A head already in pending from an earlier read is parsed without reading again.
    while ((end = pending.find("\r\n\r\n")) == std::string::npos && pending.size() < kMaxHead) {
        long n = conn.Read(buf, sizeof buf);
        if (n <= 0) {
            ok = false;
            return std::nullopt;
        }
        pending.append(buf, static_cast<size_t>(n));
    }
    // The head cap was reached without a blank line; ok stays true, but the caller stops on the
    // empty result anyway.
    if (end == std::string::npos) return std::nullopt;
    RecordedRequest req;
    ParseHead(pending.substr(0, end), req);
    size_t length = 0;
    std::string cl = req.Header("Content-Length");
    // strtoull gives 0 for text that is no number, so such a request reads no body, and larger
    // lengths are clamped to kMaxBody.
    if (!cl.empty()) length = std::min<size_t>(std::strtoull(cl.c_str(), nullptr, 10), kMaxBody);
    // For "POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcGET ...", total covers the head, its
    // blank line and "abc"; body becomes "abc", and pending keeps "GET ..." for the next call.
    size_t total = end + 4 + length;
    while (pending.size() < total) {
        long n = conn.Read(buf, sizeof buf);
        if (n <= 0) break;
        pending.append(buf, static_cast<size_t>(n));
    }
    // A connection that ended mid-body leaves complete false, and raw and body hold only what
    // arrived.
    req.complete = pending.size() >= total;
    req.raw = pending.substr(0, std::min(total, pending.size()));
    req.body = req.raw.substr(std::min(end + 4, req.raw.size()));
    pending.erase(0, std::min(total, pending.size()));
    return req;
}

// Sends the reply's steps in order, each as often as it says; false when
// the connection failed.
bool SendReply(Conn& conn, const Reply& reply, const std::atomic<bool>& stop) {
    for (const ReplyStep& step : reply.steps) {
        const std::string& bytes = step.shared ? *step.shared : step.bytes;
        // A negative count repeats the step until the server stops or a write fails, and each
        // repetition waits its delay first.
        for (int i = 0; (step.times < 0 || i < step.times) && !stop.load(); ++i) {
            if (step.delayMsBefore > 0) SleepUnlessStopped(step.delayMsBefore, stop);
            if (!conn.Write(bytes.data(), bytes.size())) return false;
        }
    }
    return true;
}

}  // namespace

RawHttpServer::RawHttpServer(Handler handler, const TlsFiles* tls, int port) : impl_(std::make_unique<Impl>()), handler_(std::move(handler)) {
    if (tls) {
        // TLS is set up before the socket exists, so a bad certificate or key throws before
        // anything listens.
        impl_->ctx = SSL_CTX_new(TLS_server_method());
        if (!impl_->ctx || SSL_CTX_use_certificate_file(impl_->ctx, tls->certFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_use_PrivateKey_file(impl_->ctx, tls->keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
            throw std::runtime_error("cannot set up TLS");
    }
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // SO_REUSEADDR lets a fixed port be bound again while earlier connections on it linger in
    // TIME_WAIT.
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The server listens on loopback only; port 0 lets the system choose a free port, which
    // getsockname reads back below.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 64) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("cannot listen on loopback");
    }
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // The accept thread starts last, once port_ and the TLS context are set.
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

RawHttpServer::~RawHttpServer() {
    // The acceptor is joined first so that no new worker can be added, and the workers are joined
    // next; they notice stop_ within one poll interval.
    stop_ = true;
    acceptor_.join();
    std::vector<Worker> workers;
    {
        std::lock_guard<std::mutex> lock(mu_);
        // Workers are taken out under the lock but joined outside it, because Serve also locks mu_
        // and would otherwise wait forever on the joining thread.
        workers.swap(workers_);
    }
    for (Worker& w : workers) w.thread.join();
    ::close(listenFd_);
}

std::string RawHttpServer::ConnectToAll() const { return "::127.0.0.1:" + std::to_string(port_); }

std::vector<RecordedRequest> RawHttpServer::Requests() const {
    std::lock_guard<std::mutex> lock(mu_);
    // Returns a copy, so callers can look through it while workers keep appending.
    return requests_;
}

size_t RawHttpServer::RequestCount() const {
    std::lock_guard<std::mutex> lock(mu_);
    return requests_.size();
}

void RawHttpServer::ClearRequests() {
    std::lock_guard<std::mutex> lock(mu_);
    requests_.clear();
}

void RawHttpServer::SetHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(mu_);
    // Serve copies the handler under this lock for each request, so a new handler applies from the
    // next request on, even on a connection that is already open.
    handler_ = std::move(handler);
}

void RawHttpServer::AcceptLoop() {
    while (!stop_.load()) {
        pollfd p{listenFd_, POLLIN, 0};
        // A 50 ms wait keeps the loop checking stop_.
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++connections_;
        // ReapFinished takes mu_ itself, so it must run before the lock below is taken.
        ReapFinished();
        // done is shared with the thread, which sets it as its last step, so once the flag is set,
        // join returns at once.
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::lock_guard<std::mutex> lock(mu_);
        workers_.push_back({std::thread([this, fd, done] {
                                Serve(fd);
                                *done = true;
                            }),
                            done});
    }
}

// A long-running server (the demo) would otherwise keep one finished thread
// per connection it ever served.
void RawHttpServer::ReapFinished() {
    std::vector<Worker> finished;
    {
        std::lock_guard<std::mutex> lock(mu_);
        // partition moves the running workers to the front, so every worker from split on has
        // finished.
        auto split = std::partition(workers_.begin(), workers_.end(), [](const Worker& w) { return !*w.done; });
        std::move(split, workers_.end(), std::back_inserter(finished));
        workers_.erase(split, workers_.end());
    }
    // These threads are joined outside the lock.
    for (Worker& w : finished) w.thread.join();
}

void RawHttpServer::Serve(int fd) {
    Conn conn{fd, nullptr, &stop_};
    bool ok = true;
    if (impl_->ctx) {
        conn.ssl = SSL_new(impl_->ctx);
        SSL_set_fd(conn.ssl, fd);
        ok = SSL_accept(conn.ssl) == 1;  // fails when the client refuses the certificate
    }
    std::string pending;
    // One connection may carry several requests in turn, each read from what is left in pending.
    while (ok && !stop_.load()) {
        std::optional<RecordedRequest> req = ReadRequest(conn, pending, ok);
        if (!req) break;
        Handler handler;
        {
            std::lock_guard<std::mutex> lock(mu_);
            // Every request is logged before the handler runs, even an incomplete one, so tests
            // see what arrived although it gets no reply.
            requests_.push_back(*req);
            handler = handler_;
        }
        // A body cut short gets no reply and ends the connection.
        if (!req->complete) break;
        const Reply reply = handler(*req);
        ok = SendReply(conn, reply, stop_);
        // A reply marked close ends the connection once it has been sent.
        if (reply.close) break;
    }
    if (conn.ssl) {
        // The TLS shutdown is sent only while the connection still works.
        if (ok) SSL_shutdown(conn.ssl);
        SSL_free(conn.ssl);
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

// ---- environment ----

}  // namespace velmo::test
