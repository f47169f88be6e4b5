// Addresses that would lead the player off the network are refused by both
// engines, directly or named inside a manifest fetched from the network, and
// nothing local is opened: the local file here is a FIFO, which shows any
// reader that opens it.
#include <gtest/gtest.h>

#include "platform/media/MediaBackend.h"
#include "player/EngineFixture.h"
#include "player/engines/FlvPlayer.h"
#include "player/engines/MediaPlayerControl.h"

namespace velmo::player {
namespace {

using test::kMediaHost;
using test::LocalFifo;
using test::MediaServer;
using test::WaitFor;

struct Refused {
    std::string name;
    std::string address;
};

std::vector<Refused> RefusedAddresses(LocalFifo& fifo, MediaServer& server) {
    server.Put("/list.m3u8",
               "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nfile:///etc/passwd\n"
               "#EXTINF:2.0,\nfile://" + fifo.Path() +
                   "\n#EXTINF:2.0,\n" + fifo.Path() + "\n#EXT-X-ENDLIST\n",
               "application/vnd.apple.mpegurl");
    server.Put("/list.m3u", "#EXTM3U\nfile://" + fifo.Path() + "\nav://lavfi:sine\n", "audio/x-mpegurl");
    return {
        {"lavfi", "av://lavfi:sine=frequency=440"},
        {"file address", "file://" + fifo.Path()},
        {"bare path", fifo.Path()},
        {"hls manifest naming a local file", std::string(kMediaHost) + "/list.m3u8"},
        {"playlist naming a local file", std::string(kMediaHost) + "/list.m3u"},
    };
}

TEST(SafetyTest, TheMovieEngineRefusesAddressesOffTheNetwork) {
    MediaServer server;
    LocalFifo fifo;
    for (const Refused& r : RefusedAddresses(fifo, server)) {
        FlvPlayer p;
        p.Create(nullptr, 0, 0, 320, 240);
        p.SetUrl(Text(r.address));
        EXPECT_EQ(p.MovieUrl(), Text(r.address)) << r.name;
        EXPECT_TRUE(WaitFor([&] { return p.State() == 4 || fifo.Opened(); }, 10000)) << r.name;
        EXPECT_EQ(p.StreamStatus(), Text("NetStream.Play.StreamNotFound")) << r.name;
        test::Spin(200);
        EXPECT_FALSE(fifo.Opened()) << r.name;
        if (r.address.rfind("http", 0) != 0) {
            EXPECT_EQ(p.Control().Backend()->Opens(), 0) << r.name;
        }
    }
}

TEST(SafetyTest, TheBackendKeepsNestedOpensOnTheNetworkAndTrustsOnlyVerifiedTls) {
    MediaBackend b;
    ASSERT_TRUE(b.Ok());
    for (const char* option : {"demuxer-lavf-o", "stream-lavf-o"}) {
        const std::string value = b.StringProperty(option);
        EXPECT_NE(value.find("protocol_whitelist"), std::string::npos) << option;
        EXPECT_EQ(value.find("file"), std::string::npos) << option;
    }
    EXPECT_EQ(b.StringProperty("tls-verify"), "yes");
    EXPECT_EQ(b.StringProperty("ytdl"), "no");
    EXPECT_EQ(b.StringProperty("load-unsafe-playlists"), "no");
    EXPECT_EQ(b.StringProperty("input-default-bindings"), "no");
    EXPECT_EQ(b.StringProperty("demuxer-max-bytes"), "67108864");
    EXPECT_EQ(b.StringProperty("demuxer-max-back-bytes"), "16777216");
}

TEST(SafetyTest, TheMediaEngineRefusesAddressesOffTheNetwork) {
    MediaServer server;
    LocalFifo fifo;
    for (const Refused& r : RefusedAddresses(fifo, server)) {
        MediaPlayerControl m;
        m.Create(nullptr, 0, 0, 320, 240);
        m.SetUrl(Text(r.address));
        EXPECT_TRUE(WaitFor([&] { return m.PlayState() == 10 || fifo.Opened(); }, 10000)) << r.name;
        EXPECT_EQ(m.PlayState(), 10) << r.name;
        test::Spin(200);
        EXPECT_FALSE(fifo.Opened()) << r.name;
        if (r.address.rfind("http", 0) != 0) {
            EXPECT_EQ(m.Backend()->Opens(), 0) << r.name;
        }
    }
}

}  // namespace
}  // namespace velmo::player
