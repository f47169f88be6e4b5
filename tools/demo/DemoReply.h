// What the demo adds on top of the shared loopback server: its answers are
// whole responses (status, type, body, extra lines) that it turns into the
// server's reply bytes, one request per connection, with a single byte
// range served from any whole body.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "loopback/RawHttpServer.h"

namespace velmo::demo {

using RawRequest = test::RecordedRequest;

struct RawResponse {
    int status = 200;
    std::string contentType = "text/html";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // extra lines
};

// The reply bytes for a response to that request: "Range: bytes=a-b" over a
// 200 body gives 206 (416 past the end), HEAD gets the head alone, and the
// connection closes after it.
test::Reply ToReply(const RawRequest& req, RawResponse res);

}  // namespace velmo::demo
