// HttpReadFile: a plain GET that gives the body of a successful response or nothing.
#include <gtest/gtest.h>

#include "NetFixture.h"
#include "net/Clients.h"

namespace velmo {
namespace {

using test::RecordedRequest;
using test::Reply;
using test::Respond;

class ReadFile : public test::NetTest {};

// A binary body comes back whole; a redirect is followed; a 404 body, a body cut short of its
// Content-Length (2 of 9 bytes) and an address without a scheme all give empty. The request
// carries only Host.
TEST_F(ReadFile, BodyOfASuccessfulGetOrNothing) {
    // Built with an explicit length of 7, so the embedded zero byte stays part of the body.
    const std::string picture("\xFF\xD8\0jpeg", 7);
    Serve([picture](const RecordedRequest& req) {
        if (req.target == "/pic.jpg") return Respond(200, {}, picture);
        if (req.target == "/moved.jpg") return Respond(302, {"Location: /pic.jpg"}, "");
        if (req.target == "/cut.jpg") return Reply().Send("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nab").Close();
        return Respond(404, {}, "not found page");
    });
    EXPECT_EQ(HttpReadFile("http://img.test/pic.jpg").str(), picture);
    EXPECT_EQ(HttpReadFile("http://img.test/moved.jpg").str(), picture);
    EXPECT_TRUE(HttpReadFile("http://img.test/none.jpg").empty());
    EXPECT_TRUE(HttpReadFile("http://img.test/cut.jpg").empty());
    EXPECT_TRUE(HttpReadFile("img.test/pic.jpg").empty());
    // The first recorded request, the one for /pic.jpg, must be exactly the request line and Host
    // with no other header.
    EXPECT_EQ(server().Requests()[0].raw, "GET /pic.jpg HTTP/1.1\r\nHost: img.test\r\n\r\n");
}

}  // namespace
}  // namespace velmo
