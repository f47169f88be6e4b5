// The demo's responses as reply bytes for the loopback server.
#include "DemoReply.h"

#include <cstdlib>

namespace velmo::demo {

namespace {

// Only these statuses get their reason phrase; any other status is sent with the generic phrase
// "Status".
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

// Answers a single "bytes=a-b" range over the body; other forms get the whole body.
void ApplyRange(const RawRequest& req, RawResponse& res) {
    std::string range = req.Header("Range");
    // Only a 200 response is ranged, so a 404 or an error page is always sent whole, even when the
    // client asked for a range.
    if (res.status != 200 || range.rfind("bytes=", 0) != 0) return;
    std::string bounds = range.substr(6);
    size_t dash = bounds.find('-');
    // Several ranges (a comma) and the suffix form "bytes=-N" (dash first) fall through and get
    // the whole body.
    if (dash == std::string::npos || bounds.find(',') != std::string::npos || dash == 0) return;
    size_t total = res.body.size();
    char* end = nullptr;
    unsigned long long first = std::strtoull(bounds.c_str(), &end, 10);
    unsigned long long last = total ? total - 1 : 0;
    if (dash + 1 < bounds.size()) last = std::strtoull(bounds.c_str() + dash + 1, &end, 10);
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

test::Reply ToReply(const RawRequest& req, RawResponse res) {
    // A request without a method or target gets a fixed 400 at once, and the response passed in is
    // never used.
    if (req.method.empty() || req.target.empty()) {
        return test::Reply()
            .Send("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            .Close();
    }
    ApplyRange(req, res);
    // Content-Length is taken before a HEAD body is cleared, so HEAD advertises the length a GET
    // would get. Any Content-Range added by ApplyRange comes after these lines, among the extra
    // headers.
    std::vector<std::string> lines = {"Content-Type: " + res.contentType,
                                      "Content-Length: " + std::to_string(res.body.size()),
                                      "Accept-Ranges: bytes", "Connection: close"};
    for (const auto& [k, v] : res.headers) lines.push_back(k + ": " + v);
    if (req.method == "HEAD") res.body.clear();
    return test::Reply().Send(test::MakeResponse(res.status, Reason(res.status), lines, res.body, false)).Close();
}

}  // namespace velmo::demo
