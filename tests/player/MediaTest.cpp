// The Media Player engine headless, over loopback: the playState codes, the
// time texts, mute, balance, the SWF stop rule, the media information,
// cached media, deferred loading, and the demo's media.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/UrlCache.h"
#include "platform/media/MediaAddress.h"
#include "player/engines/EngineFactory.h"
#include "player/EngineFixture.h"
#include "player/engines/MediaPlayerControl.h"
#include "support/ScopedEnv.h"

namespace velmo::player {
namespace {

using test::kMediaHost;
using test::MediaServer;
using test::WaitFor;

// The server is declared before the engine, so it is destroyed after it and keeps answering for as
// long as the engine may still be loading. The test follows one address through the state codes: 0
// with nothing loaded, 9 straight after SetUrl, 3 while playing and 8 at the end.
TEST(MediaPlayerControlTest, PlaysAnMp3FromLoadingToTheEnd) {
    MediaServer server;
    MediaPlayerControl m;
    EXPECT_EQ(m.Create(nullptr, 0, 0, 320, 240), 0);
    // The display defaults Create sets.
    EXPECT_EQ(m.uiMode(), Text("none"));
    EXPECT_EQ(m.enableContextMenu(), Text("false"));
    EXPECT_EQ(m.stretchToFit(), Text("true"));
    EXPECT_EQ(m.volume(), 100);
    // Nothing loaded: undefined, and the stand-ins.
    EXPECT_EQ(m.PlayState(), 0);
    EXPECT_EQ(m.TimeText(), Text("00:00/00:00"));
    EXPECT_EQ(m.FileType(), Text());

    const Text url = Text(kMediaHost) + "/clip.mp3";
    m.SetUrl(url);
    EXPECT_EQ(m.CurrentUrl(), url);
    EXPECT_EQ(m.PlayState(), 9);  // transitioning until the event loop opens it
    // WaitFor polls until the condition holds. A failed ASSERT stops the test here, because every
    // later check needs the clip to be open.
    ASSERT_TRUE(WaitFor([&] { return m.PlayState() == 3; }));
    // A duration of about 2.0 seconds reads back as "00:02", a minutes:seconds text of whole
    // seconds.
    EXPECT_EQ(m.DurationText(), Text("00:02"));
    EXPECT_NEAR(m.Duration(), 2.0, 0.1);
    EXPECT_EQ(m.FileType(), Text("mp3"));
    EXPECT_EQ(m.Title(), Text("Tone"));
    EXPECT_EQ(m.Author(), Text("Velmo"));
    EXPECT_EQ(m.BufferingProgress(), 100);
    // Code 8 comes once playback has run to the end, and by then the whole download is reported as
    // 100 percent.
    ASSERT_TRUE(WaitFor([&] { return m.PlayState() == 8; }));
    EXPECT_EQ(m.DownloadProgress(), 100);
    // The connection goes to the loopback server, yet the request carries the host name taken from
    // the address.
    EXPECT_EQ(server.Requests().front().Header("Host"), "media.example");
}

TEST(MediaPlayerControlTest, PlaysThroughTheEnvironmentsProxy) {
    // The fixture server doubles as the proxy: it serves the clip under the
    // whole address a proxy is asked for (FFmpeg names the port).
    const std::string proxyForm = std::string(kMediaHost) + ":80/clip.mp3";
    MediaServer server;
    // With a proxy set, the request target is the whole address with ":80" added. Registering the
    // clip's bytes under that form lets the proxied request find them.
    server.Put(proxyForm, server.Body("/clip.mp3"), "audio/mpeg");
    // Points http_proxy at the fixture's own port, so only a request sent through the proxy can
    // reach the clip.
    velmo::test::ScopedEnv proxy("http_proxy", "127.0.0.1:" + std::to_string(server.Port()));
    MediaPlayerControl m;
    ASSERT_EQ(m.Create(nullptr, 0, 0, 320, 240), 0);
    m.SetUrl(Text(kMediaHost) + "/clip.mp3");
    ASSERT_TRUE(WaitFor([&] { return m.PlayState() == 3; }));
    ASSERT_FALSE(server.Requests().empty());
    // The first request's target being the whole address, not "/clip.mp3", shows the load went
    // through the proxy.
    EXPECT_EQ(server.Requests().front().target, proxyForm);
}

TEST(MediaPlayerControlTest, TheProxyOfAMediaAddress) {
    struct Case {
        const char* proxy;
        const char* noProxy;
        const char* address;
        std::optional<std::string> expected;
    } cases[] = {
        {"127.0.0.1:3128", "", "http://www.site.test/a.mp4", "http://127.0.0.1:3128"},
        {"http://u:p@proxy.test:8080", "", "http://www.site.test/a.mp4", "http://u:p@proxy.test:8080"},
        // FFmpeg speaks to http proxies only.
        {"socks5h://proxy.test:1080", "", "http://www.site.test/a.mp4", std::nullopt},
        {"127.0.0.1:3128", "", "rtmp://www.site.test/app/clip", std::nullopt},
        {"127.0.0.1:3128", "site.test", "http://www.site.test/a.mp4", std::nullopt},
    };
    // Both ScopedEnv objects are declared inside the loop, so each case's pair of variables goes
    // out of scope before the next case starts.
    for (const Case& c : cases) {
        velmo::test::ScopedEnv proxy("http_proxy", c.proxy), noProxy("no_proxy", c.noProxy);
        EXPECT_EQ(MediaProxy(c.address), c.expected) << c.proxy << " " << c.address;
    }
}

TEST(MediaPlayerControlTest, PlayPauseStopAndTheStateCodes) {
    MediaServer server;
    MediaPlayerControl m;
    m.Create(nullptr, 0, 0, 320, 240);
    m.SetUrl(Text(kMediaHost) + "/clip.mp4");
    ASSERT_TRUE(WaitFor([&] { return m.PlayState() == 3; }));
    // The clip's frame is 160 by 120, and it is known only once the state reaches 3.
    EXPECT_EQ(m.ImageWidth(), 160);
    EXPECT_EQ(m.ImageHeight(), 120);
    EXPECT_EQ(m.Title(), Text("Clip"));
    EXPECT_EQ(m.FileType(), Text("mp4"));
    // PlayPause returns 1 when it pauses, giving state 2, and 0 when it plays, giving state 3.
    EXPECT_EQ(m.PlayPause(), 1);  // playing: pause
    EXPECT_EQ(m.PlayState(), 2);
    EXPECT_EQ(m.PlayPause(), 0);  // paused: play
    EXPECT_EQ(m.PlayState(), 3);
    // Stop keeps an MP4's address; play then starts it again.
    m.Stop();
    // After Stop the state is 1 and the position text is back to "00:00".
    EXPECT_EQ(m.PlayState(), 1);
    EXPECT_EQ(m.CurrentUrl(), Text(kMediaHost) + "/clip.mp4");
    EXPECT_EQ(m.PositionText(), Text("00:00"));
    EXPECT_EQ(m.PlayPause(), 0);
    ASSERT_TRUE(WaitFor([&] { return m.PlayState() == 3; }));
    // The seek completes asynchronously, hence the wait for Position to reach 1.0. Only the fixed
    // parts of "00:0x/00:02" are compared, since the exact second depends on timing.
    m.SetPosition(1);
    ASSERT_TRUE(WaitFor([&] { return m.Position() >= 1.0; }));
    EXPECT_EQ(m.TimeText().str().substr(0, 4), "00:0");
    EXPECT_EQ(m.TimeText().str().substr(5), "/00:02");

    // An address the server does not have: ready, nothing playing.
    m.SetUrl(Text(kMediaHost) + "/missing.mp4");
    // A missing address ends in code 10, not in an error state.
    ASSERT_TRUE(WaitFor([&] { return m.PlayState() == 10; }));
}

TEST(MediaPlayerControlTest, MuteBalanceVolumeAndPlayCount) {
    MediaServer server;
    MediaPlayerControl m;
    m.Create(nullptr, 0, 0, 320, 240);
    m.SetUrl(Text(kMediaHost) + "/clip.mp3");
    // ToggleMute returns the new mute state: 1 after the first call, 0 after the second.
    EXPECT_EQ(m.ToggleMute(), 1);
    EXPECT_TRUE(m.mute());
    EXPECT_EQ(m.ToggleMute(), 0);
    EXPECT_FALSE(m.mute());

    // Channel 1 gives a balance of -100 and a pan filter that zeroes the right channel. Channel 2
    // gives +100 and zeroes the left.
    EXPECT_EQ(m.SetChannel(1), 1);
    EXPECT_EQ(m.balance(), -100);
    EXPECT_NE(m.Backend()->AudioFilter().find("pan=stereo|FL=FL|FR=0*FR"), std::string::npos)
        << m.Backend()->AudioFilter();
    EXPECT_EQ(m.SetChannel(2), 2);
    EXPECT_EQ(m.balance(), 100);
    EXPECT_NE(m.Backend()->AudioFilter().find("FL=0*FL|FR=FR"), std::string::npos);
    // An unknown channel, 7 here, returns 0 and leaves the balance at the previous 100.
    EXPECT_EQ(m.SetChannel(7), 0);
    EXPECT_EQ(m.balance(), 100);
    // The pan filter works on the mono tone: it comes out as two channels.
    ASSERT_TRUE(WaitFor([&] { return m.PlayState() == 3; }));
    // The mono tone comes out with two channels once the pan filter is applied.
    EXPECT_TRUE(WaitFor([&] { return m.Backend()->IntProperty("audio-out-params/channel-count") == 2; }, 3000));
    // Channel 0 sets the balance to 0 and empties the audio filter entirely.
    EXPECT_EQ(m.SetChannel(0), 0);
    EXPECT_EQ(m.balance(), 0);
    EXPECT_EQ(m.Backend()->AudioFilter(), "");

    m.SetVolume(40);
    EXPECT_EQ(m.Backend()->DoubleProperty("volume"), 40.0);
    // A play count of 3 becomes "2" for loop-file: one first play plus two repeats.
    m.SetPlayCount(3);
    EXPECT_EQ(m.Backend()->StringProperty("loop-file"), "2");
    // Mode 2 reads back as "mini", and after mode 4 the text is still "mini".
    m.SetUiMode(2);
    EXPECT_EQ(m.uiMode(), Text("mini"));
    m.SetUiMode(4);
    EXPECT_EQ(m.uiMode(), Text("mini"));
}

// The SWF is served with the MP4's bytes, so it plays, while its file type "swf" follows the
// address. Unlike the MP4 above, Stop here empties the address and gives state 0, and PlayPause
// returns 1 and restores the address.
TEST(MediaPlayerControlTest, StoppingAnSwfClearsTheAddressAndPlayPauseResumesIt) {
    MediaServer server;
    server.Put("/anim.swf", server.Body("/clip.mp4"), "application/x-shockwave-flash");
    MediaPlayerControl m;
    m.Create(nullptr, 0, 0, 320, 240);
    const Text swf = Text(kMediaHost) + "/anim.swf";
    m.SetUrl(swf);
    ASSERT_TRUE(WaitFor([&] { return m.PlayState() == 3; }));
    EXPECT_EQ(m.FileType(), Text("swf"));
    m.Stop();
    EXPECT_EQ(m.CurrentUrl(), Text());
    EXPECT_EQ(m.PlayState(), 0);
    EXPECT_EQ(m.PlayPause(), 1);
    EXPECT_EQ(m.CurrentUrl(), swf);
    ASSERT_TRUE(WaitFor([&] { return m.PlayState() == 3; }));
}

// The cache entry is stored under the lower-case address. Setting "MEDIA.example" shows the source
// address is lower-cased before the lookup.
TEST(MediaPlayerControlTest, CachedMediaOnlyOnceTheDownloadIsWhole) {
    MediaServer server;
    UrlCacheClear();
    ASSERT_FALSE(UrlCacheStore("http://media.example/clip.mp3", "cached bytes").empty());
    MediaPlayerControl m;
    m.Create(nullptr, 0, 0, 320, 240);
    // Its source address is looked up lower-cased.
    m.SetUrl(Text("http://MEDIA.example/clip.mp3"));
    EXPECT_EQ(m.SourceUrl(), Text("http://media.example/clip.mp3"));
    EXPECT_TRUE(m.CachedMedia().empty());  // nothing downloaded yet
    // The cached bytes are handed out only once the state reaches 8, after the download is whole.
    ASSERT_TRUE(WaitFor([&] { return m.PlayState() == 8; }));
    EXPECT_EQ(m.CachedMedia(), Bytes(std::string("cached bytes")));
    // Clears the cache so no later test sees this entry.
    UrlCacheClear();
}

// All 17 calls happen before the event loop runs, so only the last one is loaded, and the server
// sees exactly one request.
TEST(MediaPlayerControlTest, SeventeenAddressesInOneTurnMakeOneLoad) {
    MediaServer server;
    auto m = MakeMediaEngine();
    m->Create(nullptr, 0, 0, 320, 240);
    for (int i = 0; i < 17; ++i) m->SetUrl(Text(kMediaHost) + "/clip.mp4");
    ASSERT_TRUE(WaitFor([&] { return m->PlayState() == 3; }));
    // Spinning a little longer gives any second, deferred load time to show up before the requests
    // are counted.
    test::Spin(300);
    EXPECT_EQ(server.Count("/clip.mp4"), 1);
}

// Each iteration makes and destroys its own engine. Both demo files are one second long.
TEST(MediaPlayerControlTest, PlaysTheDemoMedia) {
    MediaServer server;
    for (const char* name : {"/sample.mp3", "/sample.mp4"}) {
        MediaPlayerControl m;
        m.Create(nullptr, 0, 0, 320, 240);
        m.SetUrl(Text(kMediaHost) + name);
        ASSERT_TRUE(WaitFor([&] { return m.PlayState() == 3; })) << name;
        EXPECT_EQ(m.DurationText(), Text("00:01")) << name;
        ASSERT_TRUE(WaitFor([&] { return m.PlayState() == 8; })) << name;
    }
}

}  // namespace
}  // namespace velmo::player
