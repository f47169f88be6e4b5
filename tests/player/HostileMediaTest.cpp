// Media servers that lie to the backend: an https address that redirects
// to plain http, playlists and HLS manifests that name themselves or hold
// a hundred thousand entries, a redirect to a local file. Each load ends
// failed within its bound after a handful of requests, stays failed, and
// the plaintext or local media is never read. The https side is a loopback
// server whose certificate only this test trusts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/HttpTransport.h"
#include "platform/media/MediaBackend.h"
#include "player/EngineFixture.h"
#include "support/ScopedEnv.h"

namespace velmo::player {
namespace {

using test::kMediaHost;
using test::LocalFifo;
using test::MediaServer;
using test::WaitFor;
using velmo::test::RawHttpServer;
using velmo::test::RecordedRequest;
using velmo::test::Reply;
using velmo::test::TlsFiles;

// An https server for "localhost" with its own certificate, trusted by the
// backends made while it lives. It serves the MediaServer's clip and
// redirects "/to/ADDRESS" to ADDRESS.
class TlsMediaServer {
public:
    explicit TlsMediaServer(MediaServer& media)
        : tls_(TlsFiles::Make("localhost")),
          clip_(std::make_shared<const std::string>(media.Body("/clip.mp4"))),
          server_([this](const RecordedRequest& r) { return Handle(r); }, &tls_) {
        SetCertificateAuthorities(tls_.certFile);
    }
    ~TlsMediaServer() { SetCertificateAuthorities(""); }

    std::string Url(const std::string& path) const {
        return "https://localhost:" + std::to_string(server_.Port()) + path;
    }
    size_t Requests() const { return server_.RequestCount(); }

private:
    Reply Handle(const RecordedRequest& r) {
        if (r.path == "/clip.mp4") return velmo::test::ServeBytes(r, clip_, "video/mp4");
        if (r.target.rfind("/to/", 0) == 0) return velmo::test::Respond(302, {"Location: " + r.target.substr(4)}, "");
        return velmo::test::Respond(404, {}, "");
    }

    TlsFiles tls_;
    std::shared_ptr<const std::string> clip_;
    RawHttpServer server_;
};

std::string Repeated(int times, const std::string& prefix, const std::string& line) {
    std::string out = prefix;
    for (int i = 0; i < times; ++i) out += "#EXT-X-STREAM-INF:BANDWIDTH=" + std::to_string(i + 1) + "\n" + line + std::to_string(i) + ".m3u8\n";
    return out;
}

// A server that answers every request with a redirect to `location`, and
// that every http host is sent to while it lives.
class RedirectingServer {
public:
    explicit RedirectingServer(const std::string& location)
        : server_([location](const RecordedRequest&) { return velmo::test::Respond(302, {"Location: " + location}, ""); }),
          env_("VELMO_CONNECT_TO", server_.ConnectToAll()) {}

private:
    RawHttpServer server_;
    velmo::test::ScopedEnv env_;
};

// The plain server's hostile documents.
void PutHostileDocuments(MediaServer& media) {
    const std::string hls = "application/vnd.apple.mpegurl";
    media.Put("/self.m3u8", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1000\nself.m3u8\n", hls);
    media.Put("/self.m3u", "#EXTM3U\n" + std::string(kMediaHost) + "/self.m3u\n", "audio/x-mpegurl");
    // A live playlist whose segments are the playlist itself.
    media.Put("/loop.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nloop.m3u8\n#EXTINF:2.0,\nloop.m3u8\n", hls);
    media.Put("/huge.m3u8", Repeated(100000, "#EXTM3U\n", "v"), hls);
    std::string entries = "#EXTM3U\n";
    for (int i = 0; i < 1000000; ++i) entries += "/e" + std::to_string(i) + ".mp3\n";
    media.Put("/huge.m3u", std::move(entries), "audio/x-mpegurl");
}

struct Hostile {
    std::string name;
    std::string address;
    int failsWithinMs;
    size_t maxRequests;  // on both servers together
};

TEST(HostileMediaTest, EveryLoadEndsFailedWithinItsBoundAfterAFewRequests) {
    MediaServer media;
    TlsMediaServer secure(media);
    PutHostileDocuments(media);
    const std::string plainClip = "http://127.0.0.1:" + std::to_string(media.Port()) + "/clip.mp4";
    std::vector<Hostile> cases = {
        {"https redirected to http", secure.Url("/to/" + plainClip), 10000, 2},
        {"https redirected to https then http", secure.Url("/to/" + secure.Url("/to/" + plainClip)), 10000, 2},
        {"hls master listing itself", std::string(kMediaHost) + "/self.m3u8", 10000, 2},
        {"m3u listing itself", std::string(kMediaHost) + "/self.m3u", 10000, 2},
        {"hls whose segments are the playlist", std::string(kMediaHost) + "/loop.m3u8", 10000, 2},
        {"hls master of 100,000 variants", std::string(kMediaHost) + "/huge.m3u8", 15000, 2},
    };
#ifndef __SANITIZE_ADDRESS__
    // Under the address sanitizer mpv's probing of this list did not end
    // within a minute (it ends in about three seconds without it).
    cases.push_back({"m3u of 1,000,000 entries", std::string(kMediaHost) + "/huge.m3u", 15000, 2});
#endif
    for (const Hostile& c : cases) {
        const size_t before = media.Requests().size() + secure.Requests();
        MediaBackend b;
        ASSERT_TRUE(b.Ok());
        b.Load(c.address);
        EXPECT_TRUE(WaitFor([&] { return b.Phase() == MediaPhase::Failed; }, c.failsWithinMs))
            << c.name << ": phase " << static_cast<int>(b.Phase());
        // Nothing else is loaded behind the failure.
        test::Spin(500);
        EXPECT_EQ(b.Phase(), MediaPhase::Failed) << c.name;
        const size_t requests = media.Requests().size() + secure.Requests() - before;
        EXPECT_GE(requests, 1u) << c.name;
        EXPECT_LE(requests, c.maxRequests) << c.name;
        EXPECT_EQ(media.Count("/clip.mp4"), 0) << c.name << ": the plaintext media was read";
        EXPECT_EQ(media.Count("/v1.m3u8") + media.Count("/e1.mp3"), 0) << c.name << ": an entry was loaded";
    }
}

TEST(HostileMediaTest, ARedirectToALocalFileOpensNothing) {
    LocalFifo fifo;
    for (const std::string& location : {"file://" + fifo.Path(), fifo.Path()}) {
        RedirectingServer redirecting(location);
        MediaBackend b;
        b.Load(std::string(kMediaHost) + "/clip.mp4");
        EXPECT_TRUE(WaitFor([&] { return b.Phase() == MediaPhase::Failed || fifo.Opened(); }, 10000)) << location;
        test::Spin(300);
        EXPECT_FALSE(fifo.Opened()) << location;
        EXPECT_EQ(b.Phase(), MediaPhase::Failed) << location;
    }
}

// What the refusals above must not cost: https media plays over the test's
// own authority, and an http address may lead up to https.
TEST(HostileMediaTest, HttpsMediaStillPlaysAndHttpMayLeadToHttps) {
    MediaServer media;
    TlsMediaServer secure(media);
    auto plays = [](const std::string& address) {
        MediaBackend b;
        b.Load(address);
        return WaitFor([&] { return b.Phase() == MediaPhase::Playing || b.Phase() == MediaPhase::Ended; });
    };
    EXPECT_TRUE(plays(secure.Url("/clip.mp4")));
    size_t before = secure.Requests();
    RedirectingServer upward(secure.Url("/clip.mp4"));
    EXPECT_TRUE(plays(std::string(kMediaHost) + "/clip.mp4"));
    EXPECT_GT(secure.Requests(), before);
}

}  // namespace
}  // namespace velmo::player
