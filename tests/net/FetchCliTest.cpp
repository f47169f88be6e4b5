// Black-box tests of "velmo-cli fetch": the built binary against a raw
// loopback server, checking the JSON fields, what went over the wire, the
// presence rule of --cookies, --body-out and the usage errors.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/CliRunner.h"
#include "loopback/RawHttpServer.h"

namespace velmo::test {
namespace {

// Each test gets its own loopback server, so request counts start at zero. Every run of the binary
// is sent to it through VELMO_CONNECT_TO, which routes every host, h.example included, to that
// server.
class FetchCli : public ::testing::Test {
protected:
    CliResult Fetch(const std::vector<std::string>& args) {
        return RunCliBinary(VELMO_CLI, args, {"VELMO_CONNECT_TO=" + server.ConnectToAll()});
    }
    // This is a plain substring search over the output. The JSON is not parsed, so each check
    // fixes the exact key, quoting and escaping.
    static bool Has(const std::string& json, const std::string& piece) {
        return json.find(piece) != std::string::npos;
    }

    // The body is 25 bytes of text followed by a NUL and 'z'. The printed body stops at the NUL,
    // while --body-out writes all 27 bytes.
    RawHttpServer server{[](const RecordedRequest&) {
        // "页" in UTF-8, a cookie and a zero byte after the text.
        return Respond(200, {"Set-Cookie: sid=9; path=/", "Content-Type: text/html"},
                       std::string("<meta charset=\"utf-8\">\xE9\xA1\xB5", 25) + std::string("\0z", 2));
    }};
};

TEST_F(FetchCli, SessionClientPrintsBodyAndItsOutputFields) {
    CliResult r = Fetch({"fetch", "--client", "session", "--cookies", "a=1", "http://h.example/p?q=1"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Inner quotes appear escaped as \" and the UTF-8 character appears as it is.
    EXPECT_TRUE(Has(r.out, "\"body\":\"<meta charset=\\\"utf-8\\\">页\"")) << r.out;
    EXPECT_TRUE(Has(r.out, "\"StatusText\":\"200 OK\"")) << r.out;
    EXPECT_TRUE(Has(r.out, "\"ResponseCookies\":\"sid=9\"")) << r.out;
    // Cookies puts the cookie the response set ahead of the one given with --cookies.
    EXPECT_TRUE(Has(r.out, "\"Cookies\":\"sid=9; a=1\"")) << r.out;
    ASSERT_EQ(server.RequestCount(), 1u);
    RecordedRequest q = server.Requests()[0];
    EXPECT_EQ(q.method, "GET");
    // The target keeps the query string.
    EXPECT_EQ(q.target, "/p?q=1");
    EXPECT_EQ(q.Header("Cookie"), "a=1");
}

// --cookies works by presence. When it is omitted, no Cookies field appears. When it is given as
// an empty string, the field appears and carries the cookie the response set.
TEST_F(FetchCli, CookiesGivenEvenEmptyArePresent) {
    CliResult absent = Fetch({"fetch", "--client", "object", "http://h.example/"});
    ASSERT_EQ(absent.status, 0) << absent.err;
    EXPECT_FALSE(Has(absent.out, "\"Cookies\":")) << absent.out;
    EXPECT_TRUE(Has(absent.out, "\"Status\":200")) << absent.out;

    CliResult empty = Fetch({"fetch", "--client", "object", "--cookies", "", "http://h.example/"});
    ASSERT_EQ(empty.status, 0) << empty.err;
    EXPECT_TRUE(Has(empty.out, "\"Cookies\":\"sid=9\"")) << empty.out;
}

TEST_F(FetchCli, InetClientSendsEscapedHeadersAndPostBody) {
    // The \r\n written inside the --headers value reaches the server as a real line break, since
    // X-B arrives as its own header. --method 1 gives POST.
    CliResult r = Fetch({"fetch", "--client", "inet", "-e", "--method", "1", "--post", "a=1&b=2", "--headers",
                         "X-A: 1\\r\\nX-B: 2", "http://h.example/form"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "\"PostBytes\":\"a=1&b=2\"")) << r.out;
    EXPECT_TRUE(Has(r.out, "\"Headers\":\"X-A: 1\\r\\nX-B: 2\\r\\nAccept: */*")) << r.out;
    ASSERT_EQ(server.RequestCount(), 1u);
    RecordedRequest q = server.Requests()[0];
    EXPECT_EQ(q.method, "POST");
    EXPECT_EQ(q.body, "a=1&b=2");
    EXPECT_EQ(q.Header("X-B"), "2");
}

TEST_F(FetchCli, BodyOutWritesTheExactBytes) {
    std::string path = ::testing::TempDir() + "velmo-fetch-body.bin";
    CliResult r = Fetch({"fetch", "--client", "object", "--body-out", path, "http://h.example/"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file holds every byte, including the NUL and the byte after it.
    EXPECT_EQ(bytes, std::string("<meta charset=\"utf-8\">\xE9\xA1\xB5", 25) + std::string("\0z", 2));
}

// Each of these argument lists must fail in parsing, exiting with status 2 and a message on
// stderr.
TEST_F(FetchCli, UsageErrorsExitTwoWithoutARequest) {
    const std::vector<std::vector<std::string>> bad = {
        {"fetch", "http://h.example/"},                                  // no client
        {"fetch", "--client", "ftp", "http://h.example/"},               // unknown client
        {"fetch", "--client", "inet", "--method", "x", "http://h.example/"},
        {"fetch", "--client", "inet"},                                   // no address
        {"fetch", "--client", "inet", "--bogus", "http://h.example/"},
    };
    for (const auto& args : bad) {
        CliResult r = Fetch(args);
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_FALSE(r.err.empty());
    }
    // A count of zero across all five runs shows that none of them reached the network.
    EXPECT_EQ(server.RequestCount(), 0u);
}

}  // namespace
}  // namespace velmo::test
