// Servers that misbehave on purpose, against every page client: dripping,
// stalling, endless or lying replies and a step down from https to http.
// Each case must end with the client's failure result, and quickly: the
// low-speed floor, the page deadline and the page cap are shortened here so
// that a case that would hang ends in a second or two instead.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "NetFixture.h"
#include "net/Clients.h"
#include "net/SessionMessages.h"
#include "platform/HttpTransport.h"
#include "platform/TransferLimits.h"
#include "support/ScopedEnv.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using test::RecordedRequest;
using test::Reply;
using test::Respond;

constexpr uint64_t kTestPageCap = 1 << 20;

// The outcome of one fetch, the same way for every client.
struct Outcome {
    std::string body;
    Text statusText;  // the session client only
};

struct Client {
    const char* name;
    Outcome (*fetch)(const Text& url);
};

const Client kClients[] = {
    {"session",
     [](const Text& url) {
         RequestOptions o;
         o.StatusText = Text();
         Text page = HttpSessionFetch(url, o);
         return Outcome{page.str(), *o.StatusText};
     }},
    {"inet", [](const Text& url) { return Outcome{HttpInetFetch(url).str(), Text()}; }},
    {"object", [](const Text& url) { return Outcome{HttpObjectFetch(url).str(), Text()}; }},
    {"read file", [](const Text& url) { return Outcome{HttpReadFile(url).str(), Text()}; }},
};

class HostileServer : public test::NetTest {
protected:
    void SetUp() override {
        old_ = CurrentTransferLimits();
        TransferLimits l = old_;
        l.lowSpeedBytesPerSecond = 1024;
        l.lowSpeedSeconds = 1;
        l.pageDeadlineMs = 15000;  // longer than kBound: the floor must do it
        l.pageBodyBytes = kTestPageCap;
        SetTransferLimits(l);
    }
    void TearDown() override {
        SetTransferLimits(old_);
        SetCertificateAuthorities("");
        ResumeTransfers();
        NetTest::TearDown();
    }
    TransferLimits old_;
};

std::string Head(const std::string& lines) { return "HTTP/1.1 200 OK\r\n" + lines + "\r\n"; }

struct Case {
    const char* what;
    Reply reply;
    int sessionCode;          // the session client's message
    const char* sessionPage;  // what it returns with it (it keeps what arrived of a broken body)
};

// Every case ends well inside this, whichever client; without the floor
// and the cap, each would run for minutes or for ever.
constexpr auto kBound = 5s;

TEST_F(HostileServer, EveryClientEndsWithItsFailureResultQuickly) {
    const std::string chunk(64 << 10, 'z');
    const Case cases[] = {
        {"body dripping a byte at a time",
         Reply().Send(Head("Content-Length: 100000\r\n")).Repeat("x", -1, 300), 713, nullptr},
        {"head dripping a line at a time", Reply().Send("HTTP/1.1 200 OK\r\n").Repeat("X-Drip: 1\r\n", -1, 300),
         712, ""},
        {"stall after the head", Reply().Send(Head("Content-Length: 10\r\n") + "ab").Repeat("", -1, 1000), 713,
         "ab"},
        {"slow first reply", Reply().Send(Head("Content-Length: 2\r\n") + "ok", 60000), 712, ""},
        {"endless body", Reply().Send(Head("Connection: close\r\n")).Repeat(chunk, -1), 713, ""},
        {"huge Content-Length", Reply().Send(Head("Content-Length: 99999999999999\r\n") + "abc").Close(), 713, ""},
        {"body cut short", Reply().Send(Head("Content-Length: 50\r\n") + "half").Close(), 713, "half"},
    };
    for (const Case& c : cases) {
        Serve([reply = c.reply](const RecordedRequest&) { return reply; });
        for (const Client& client : kClients) {
            SCOPED_TRACE(std::string(c.what) + " / " + client.name);
            auto start = std::chrono::steady_clock::now();
            Outcome out = client.fetch("http://hostile.test/page");
            EXPECT_LT(std::chrono::steady_clock::now() - start, kBound);
            if (std::string_view(client.name) == "session") {
                EXPECT_EQ(out.statusText, SessionMessage(c.sessionCode));
                if (c.sessionPage) {
                    EXPECT_EQ(out.body, c.sessionPage);
                } else {
                    EXPECT_LT(out.body.size(), 100u);  // a few dripped bytes at most
                }
            } else {
                EXPECT_EQ(out.body, "");
            }
        }
    }
}

TEST_F(HostileServer, NoClientFollowsARedirectFromHttpsDownToHttp) {
    test::TlsFiles tls = test::TlsFiles::Make("secure.test");
    SetCertificateAuthorities(tls.certFile);
    test::RawHttpServer plain([](const RecordedRequest&) { return Respond(200, {}, "plaintext page"); });
    test::RawHttpServer secure(
        [](const RecordedRequest& req) {
            if (req.target == "/down") return Respond(302, {"Location: http://plain.test/page"}, "");
            if (req.target == "/relative") return Respond(302, {"Location: /page"}, "");
            if (req.target == "/scheme-relative") return Respond(302, {"Location: //secure.test/page"}, "");
            return Respond(200, {}, "secure page");
        },
        &tls);
    test::ScopedEnv to("VELMO_CONNECT_TO", "secure.test:443:127.0.0.1:" + std::to_string(secure.Port()) +
                                               ",plain.test:80:127.0.0.1:" + std::to_string(plain.Port()));
    for (const Client& client : kClients) {
        SCOPED_TRACE(client.name);
        Outcome down = client.fetch("https://secure.test/down");
        EXPECT_EQ(down.body, "");
        if (std::string_view(client.name) == "session") {
            EXPECT_EQ(down.statusText, SessionMessage(712));
        }
        // Redirects that stay on https are followed as before.
        EXPECT_EQ(client.fetch("https://secure.test/relative").body, "secure page");
        EXPECT_EQ(client.fetch("https://secure.test/scheme-relative").body, "secure page");
    }
    EXPECT_EQ(plain.RequestCount(), 0u);

    // A chain that began on plain http may go up to https, but not back down.
    test::RawHttpServer start([](const RecordedRequest&) {
        return Respond(302, {"Location: https://secure.test/down"}, "");
    });
    test::ScopedEnv chain("VELMO_CONNECT_TO", "secure.test:443:127.0.0.1:" + std::to_string(secure.Port()) +
                                                  ",plain.test:80:127.0.0.1:" + std::to_string(plain.Port()) +
                                                  ",start.test:80:127.0.0.1:" + std::to_string(start.Port()));
    for (const Client& client : kClients) {
        SCOPED_TRACE(client.name);
        EXPECT_EQ(client.fetch("http://start.test/").body, "");
    }
    EXPECT_EQ(plain.RequestCount(), 0u);
}

TEST_F(HostileServer, APageHasADeadlineAMediaDownloadOnlyTheFloor) {
    TransferLimits l = CurrentTransferLimits();
    l.pageDeadlineMs = 1000;
    SetTransferLimits(l);
    // Well above the floor (about 20 KB/s) and 80 KB long: four seconds.
    const std::string piece(2000, 'm');
    Serve([piece](const RecordedRequest&) {
        return Reply().Send(Head("Content-Length: 80000\r\n")).Repeat(piece, 40, 100);
    });
    for (const Client& client : kClients) {
        SCOPED_TRACE(client.name);
        auto start = std::chrono::steady_clock::now();
        Outcome page = client.fetch("http://slow.test/page");
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3000ms);
        if (std::string_view(client.name) == "session") {
            EXPECT_EQ(page.statusText, SessionMessage(713));
        } else {
            EXPECT_EQ(page.body, "");
        }
    }
    // The same transfer as a media download runs to its end.
    MediaDownloadScope media;
    EXPECT_EQ(HttpObjectFetch("http://slow.test/media.mp4").size(), 80000u);
}

TEST_F(HostileServer, AMediaDownloadMayOutgrowThePageCap) {
    auto big = std::make_shared<const std::string>(kTestPageCap + 1, 'v');
    Serve([big](const RecordedRequest&) {
        return Reply()
            .Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(big->size()) + "\r\n\r\n")
            .SendShared(big);
    });
    EXPECT_EQ(HttpObjectFetch("http://media.test/a.mp4").size(), 0u);
    {
        MediaDownloadScope media;
        EXPECT_EQ(HttpObjectFetch("http://media.test/a.mp4").size(), big->size());
    }
    // The scope ends with its block: pages are capped again.
    EXPECT_EQ(HttpObjectFetch("http://media.test/a.mp4").size(), 0u);
}

TEST_F(HostileServer, AbortingEndsATransferInFlightAndEveryLaterOne) {
    // Long windows: only the abort can end this stall soon.
    SetTransferLimits(TransferLimits());
    Serve([](const RecordedRequest&) {
        return Reply().Send(Head("Content-Length: 100\r\n") + "a").Repeat("", -1, 1000);
    });
    for (const Client& client : kClients) {
        SCOPED_TRACE(client.name);
        ResumeTransfers();
        std::thread aborter([] {
            std::this_thread::sleep_for(300ms);
            AbortTransfers();
        });
        auto start = std::chrono::steady_clock::now();
        Outcome out = client.fetch("http://stalled.test/");
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
        aborter.join();
        if (std::string_view(client.name) != "session") {
            EXPECT_EQ(out.body, "");
        }
    }
    // Once aborted, nothing more goes out.
    const size_t sent = server().RequestCount();
    for (const Client& client : kClients) EXPECT_EQ(client.fetch("http://stalled.test/").body, "");
    EXPECT_EQ(server().RequestCount(), sent);
}

}  // namespace
}  // namespace velmo
