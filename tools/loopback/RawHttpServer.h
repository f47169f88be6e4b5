// The raw loopback HTTP server behind the tests, the benchmarks and the
// demo: it records the exact bytes of every request and answers with canned
// bytes, sent in steps with optional pauses, so a test can assert what went
// over the wire and can send malformed, truncated or dripping replies. It
// speaks TLS with a certificate made on the spot when asked to.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace velmo::test {

struct RecordedRequest {
    std::string raw;      // every byte received for this request
    std::string method;   // from the request line
    std::string target;   // from the request line
    std::string path;     // target up to "?"
    std::string query;    // after "?", without it
    std::string head;     // the header lines after the request line, CR LF each, without the empty line
    std::string body;     // Content-Length bytes after the head
    std::vector<std::pair<std::string, std::string>> headers;  // name and trimmed value, in order
    bool complete = false;

    // The value of the first header with this name (any letter case), or "".
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
    // The Host header without its port.
    std::string HostName() const;
    // A query parameter by name, raw (not percent-decoded); "" when absent.
    std::string QueryValue(std::string_view name) const;
};

struct ReplyStep {
    std::string bytes;
    std::shared_ptr<const std::string> shared;  // large bodies, sent without copying
    int delayMsBefore = 0;
    // Sent this many times, each after delayMsBefore; below 0: until the
    // client goes away or the server stops (a dripping or endless body).
    int times = 1;
};

struct Reply {
    std::vector<ReplyStep> steps;
    bool close = false;  // close the connection after the steps

    Reply& Send(std::string bytes, int delayMsBefore = 0) {
        steps.push_back({std::move(bytes), nullptr, delayMsBefore});
        return *this;
    }
    Reply& SendShared(std::shared_ptr<const std::string> bytes) {
        steps.push_back({std::string(), std::move(bytes), 0});
        return *this;
    }
    // bytes again and again, each time after delayMsBefore; times < 0: for ever.
    Reply& Repeat(std::string bytes, int times, int delayMsBefore = 0) {
        steps.push_back({std::move(bytes), nullptr, delayMsBefore, times});
        return *this;
    }
    Reply& Close() {
        close = true;
        return *this;
    }
};

// A complete response: status line, the given header lines (each without
// CR LF), Content-Length unless withLength is false, the empty line, body.
std::string MakeResponse(int status, const std::string& reason, const std::vector<std::string>& headers,
                         const std::string& body, bool withLength = true);
// A reply that is that one response.
Reply Respond(int status, const std::vector<std::string>& headers, const std::string& body);

// A reply serving a whole file the way a media server does: 200 with the
// whole body, or 206 with the asked part for "Range: bytes=A-" and
// "bytes=A-B" (416 when A lies past the end); "Accept-Ranges: bytes" always.
Reply ServeBytes(const RecordedRequest& request, const std::shared_ptr<const std::string>& body,
                 const std::string& contentType);

using Handler = std::function<Reply(const RecordedRequest&)>;

// A self-signed certificate and key in PEM files under a fresh folder,
// for `commonName` (also its DNS subject-alternative name).
struct TlsFiles {
    std::string dir, certFile, keyFile;
    static TlsFiles Make(const std::string& commonName);
    ~TlsFiles();
    TlsFiles(TlsFiles&&) noexcept;
    TlsFiles() = default;
};

class RawHttpServer {
public:
    // Listens on 127.0.0.1 at the port (0: a free one); TLS when tls is
    // given. Throws when it cannot listen.
    explicit RawHttpServer(Handler handler, const TlsFiles* tls = nullptr, int port = 0);
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    int Port() const { return port_; }
    // A VELMO_CONNECT_TO entry sending every host and port here.
    std::string ConnectToAll() const;
    std::vector<RecordedRequest> Requests() const;
    size_t RequestCount() const;
    void ClearRequests();
    int Connections() const { return connections_.load(); }
    void SetHandler(Handler handler);

private:
    struct Impl;
    void AcceptLoop();
    void Serve(int fd);

    std::unique_ptr<Impl> impl_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mu_;
    Handler handler_;
    std::vector<RecordedRequest> requests_;
    std::vector<int> openFds_;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void ReapFinished();
    std::vector<Worker> workers_;  // one per connection; finished ones are joined as new ones come
    std::thread acceptor_;
};

}  // namespace velmo::test
