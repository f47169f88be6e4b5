// A small HTTP/1.1 server on loopback that keeps every request exactly as
// it came over the wire (request line, header block in order, body), so the
// demo can serve the sample sites and the tests can assert what each rule
// sent. One thread accepts; each connection gets its own thread, answers
// one request and closes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace velmo::demo {

struct RawRequest {
    std::string method;
    std::string target;  // as sent: path and query
    std::string path;    // target up to "?"
    std::string query;   // after "?", without it
    std::string version;
    std::string headerBlock;  // the header lines exactly as received, each ending "\r\n"
    std::vector<std::pair<std::string, std::string>> headers;  // in order
    std::string body;

    // The first header of that name (case ignored), or "".
    std::string Header(std::string_view name) const;
    // Host without its port.
    std::string HostName() const;
    // A query parameter by name, raw (not percent-decoded); "" when absent.
    std::string QueryValue(std::string_view name) const;
};

struct RawResponse {
    int status = 200;
    std::string contentType = "text/html";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // extra lines
};

class RawHttpServer {
public:
    using Handler = std::function<RawResponse(const RawRequest&)>;

    explicit RawHttpServer(Handler handler);
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    // Listens on 127.0.0.1 (port 0: a free one). False when it cannot bind.
    bool Start(int port = 0);
    void Stop();
    int Port() const { return port_; }

    std::vector<RawRequest> Requests() const;
    void ClearRequests();

private:
    void AcceptLoop();
    void Serve(int fd);

    Handler handler_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> running_{false};
    std::thread acceptThread_;
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    std::set<int> active_;  // sockets being served
    std::vector<RawRequest> log_;
};

}  // namespace velmo::demo
