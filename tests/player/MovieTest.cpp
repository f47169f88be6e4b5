// The movie engine headless, over loopback: the movie's answers, its state
// from loading to the end, pause and resume, the keyframe seek, stop and
// play, RTMP addresses, deferred loading, and the demo's media.
#include <gtest/gtest.h>

#include <cmath>

#include "player/engines/EngineFactory.h"
#include "player/EngineFixture.h"
#include "player/engines/FlvMetadata.h"
#include "player/engines/FlvPlayer.h"

namespace velmo::player {
namespace {

using test::kMediaHost;
using test::MediaServer;
using test::WaitFor;

Text Invoke(FlvPlayer& p, const char* name) {
    return p.Control().CallFunction(Text("<invoke name='") + Text(name) + Text("' returntype='xml'></invoke>"));
}

// The state codes seen here are 0 before loading and after the end, 3 while loading, and 1 while
// playing.
TEST(FlvPlayerTest, PlaysAnFlvFromLoadingToTheEnd) {
    MediaServer server;
    FlvPlayer p;
    p.Create(nullptr, 0, 0, 320, 240);
    // Before anything is loaded.
    EXPECT_EQ(p.State(), 0);
    EXPECT_EQ(p.TotalTimeText(), Text());
    EXPECT_EQ(p.TotalSeconds(), 0);
    EXPECT_EQ(p.LoadedPercent(), 0);

    const Text url = Text(kMediaHost) + "/clip.flv";
    p.SetUrl(url);
    EXPECT_EQ(p.MovieUrl(), url);
    // Loading: no status yet, position "00:00" against an unset total.
    EXPECT_EQ(p.State(), 3);
    EXPECT_EQ(p.TimeText(), Text("00:00/00:00"));
    // The total "00:04" and 4 seconds are known once the state reaches 1.
    ASSERT_TRUE(WaitFor([&] { return p.State() == 1; }));
    EXPECT_EQ(p.TotalTimeText(), Text("00:04"));
    EXPECT_EQ(p.TotalSeconds(), 4);
    // At the end the state returns to 0 with the status "NetStream.Play.Stop", and position,
    // played time and total all read 4 seconds.
    ASSERT_TRUE(WaitFor([&] { return p.State() == 0; }));
    EXPECT_EQ(p.StreamStatus(), Text("NetStream.Play.Stop"));
    EXPECT_EQ(p.PositionTimeText(), Text("00:04"));
    EXPECT_EQ(p.PositionSeconds(), 4);
    EXPECT_EQ(p.PlayedSeconds(), 4);
    EXPECT_EQ(p.TimeText(), Text("00:04/00:04"));
    EXPECT_EQ(p.LoadedPercent(), 100);
    // The media server was asked with the page's host name.
    auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().target, "/clip.flv");
    EXPECT_EQ(requests.front().Header("Host"), "media.example");
}

// Before any load the answers are "0.0" or empty. An unknown name gives an empty Text, and
// double-quoted attributes work like single-quoted ones.
TEST(FlvPlayerTest, TheMovieAnswersInItsForms) {
    MediaServer server;
    FlvPlayer p;
    p.Create(nullptr, 0, 0, 320, 240);
    EXPECT_EQ(Invoke(p, "qbfzt"), Text("<string>0.0</string>"));
    EXPECT_EQ(Invoke(p, "qurl"), Text("<string></string>"));
    EXPECT_EQ(Invoke(p, "bfhc"), Text("<string>0.0</string>"));
    EXPECT_EQ(Invoke(p, "qbfsj"), Text("<string></string>"));
    EXPECT_EQ(Invoke(p, "nosuch"), Text());
    EXPECT_EQ(p.Control().CallFunction("<invoke name=\"qbfzt\" returntype=\"xml\"></invoke>"),
              Text("<string>0.0</string>"));

    p.SetUrl(Text(kMediaHost) + "/clip.flv");
    // Waiting until playback is past one second lets the queries answer from the loaded clip,
    // whose total is 4 seconds.
    ASSERT_TRUE(WaitFor([&] { return p.State() == 1 && p.PositionSeconds() >= 1; }));
    EXPECT_EQ(Invoke(p, "qbfzt"), Text("<string>1.0</string>"));
    EXPECT_EQ(Invoke(p, "zsj"), Text("<string>4.0</string>"));
    EXPECT_EQ(Invoke(p, "qbfzsj"), Text("<string>00:04</string>"));
    EXPECT_EQ(Invoke(p, "flvbfzt"), Text("<string>NetStream.Buffer.Full</string>"));
    // The stream time keeps its fraction before ".0"; the engine reads the
    // leading integer.
    Text bfsj = p.ExtractBetween(Invoke(p, "bfsj"), "<string>", "</string>");
    // ExtractBetween takes the text between the tags, and its last two characters are checked to
    // be ".0".
    EXPECT_EQ(bfsj.str().substr(bfsj.str().size() - 2), ".0");
    EXPECT_GE(p.PlayedSeconds(), 1);
    EXPECT_EQ(p.Control().GetVariable("flvurl"), Text(kMediaHost) + "/clip.flv");
    EXPECT_EQ(p.Control().GetVariable("playvolume"), Text("100"));

    // Pause and resume.
    p.Play();
    // Play toggles: the first call pauses, giving state 2 and a paused backend, and the second
    // resumes, giving state 1.
    EXPECT_EQ(p.State(), 2);
    EXPECT_TRUE(p.Control().Backend()->Paused());
    p.Play();
    EXPECT_EQ(p.State(), 1);
    EXPECT_FALSE(p.Control().Backend()->Paused());
}

// A Seek before the metadata arrives sends no "?start=" request.
TEST(FlvPlayerTest, SeekingAnHttpFlvReplaysItFromTheKeyframesBytePosition) {
    MediaServer server;
    FlvPlayer p;
    p.Create(nullptr, 0, 0, 320, 240);
    p.SetUrl(Text(kMediaHost) + "/clip.flv");
    // Before the metadata an HTTP seek does nothing.
    p.Seek(2);
    ASSERT_TRUE(WaitFor([&] { return p.State() == 1; }));
    EXPECT_EQ(server.Count("/clip.flv?start="), 0);

    // The expected offset is worked out from the same file: index = floor(count × 2 / 4), where 2
    // is the seek time and 4 the clip's length in seconds. With 9 keyframe positions, floor(4.5)
    // is 4, so the fifth position's byte offset goes into "?start=".
    auto md = ParseFlvMetadata(server.Body("/clip.flv"));
    ASSERT_TRUE(md && !md->filepositions.empty());
    const size_t index = static_cast<size_t>(std::floor(md->filepositions.size() * 2.0 / 4.0));
    const std::string expected = "/clip.flv?start=" + std::to_string(static_cast<long long>(md->filepositions[index]));

    p.Seek(2);
    // Paused while the replay loads; the next "NetStream.Play.Start" plays.
    EXPECT_EQ(p.State(), 2);
    ASSERT_TRUE(WaitFor([&] { return server.Count(expected) == 1; }));
    ASSERT_TRUE(WaitFor([&] { return p.State() == 1; }));
    // The replay request carries a query, yet the movie address stays without it and the total is
    // unchanged.
    EXPECT_EQ(p.MovieUrl(), Text(kMediaHost) + "/clip.flv");
    EXPECT_EQ(p.TotalTimeText(), Text("00:04"));
    // The keyframe table came from the file's start, asked for by range.
    bool ranged = false;
    for (const auto& r : server.Requests())
        if (r.target == "/clip.flv" && r.Header("Range").rfind("bytes=0-", 0) == 0 && r.Header("Host") == "media.example")
            ranged = true;
    EXPECT_TRUE(ranged);
}

TEST(FlvPlayerTest, PlayAfterStopStartsTheAddressAgain) {
    MediaServer server;
    FlvPlayer p;
    p.Create(nullptr, 0, 0, 320, 240);
    p.SetUrl(Text(kMediaHost) + "/clip.flv");
    ASSERT_TRUE(WaitFor([&] { return p.State() == 1; }));
    // Stop gives state 0 and "00:00". Play then sends one new request for the plain address, with
    // no start offset.
    const int before = server.Count("/clip.flv");
    p.Stop();
    EXPECT_EQ(p.State(), 0);
    EXPECT_EQ(p.PositionTimeText(), Text("00:00"));
    p.Play();
    ASSERT_TRUE(WaitFor([&] { return p.State() == 1; }));
    EXPECT_EQ(server.Count("/clip.flv"), before + 1);
    EXPECT_EQ(server.Requests().back().target, "/clip.flv");
}

TEST(FlvPlayerTest, RtmpAddressSplitsIntoConnectionAndStream) {
    FlvPlayer p;
    p.Create(nullptr, 0, 0, 320, 240);
    // Port 1 on loopback: nothing listens, so the stream is not found.
    p.SetUrl("rtmp://127.0.0.1:1/app/|clip");
    EXPECT_EQ(p.MovieUrl(), Text("rtmp://127.0.0.1:1/app/"));
    ASSERT_TRUE(WaitFor([&] { return p.State() == 4; }));
    EXPECT_EQ(p.Control().Backend()->OpenedUrl(), "rtmp://127.0.0.1:1/app/clip");
    EXPECT_EQ(p.StreamStatus(), Text("NetStream.Play.StreamNotFound"));
    // After Stop, Play starts the connection address as a plain address.
    p.Stop();
    p.Play();
    // The second open uses only the connection address, with no stream name.
    ASSERT_TRUE(WaitFor([&] { return p.Control().Backend()->Opens() == 2; }));
    EXPECT_EQ(p.Control().Backend()->OpenedUrl(), "rtmp://127.0.0.1:1/app/");
    EXPECT_EQ(p.MovieUrl(), Text("rtmp://127.0.0.1:1/app/"));
}

// Sixteen MP4 addresses and then an FLV are set in one turn. Only the last is loaded, so the MP4
// is never requested and the FLV only once.
TEST(FlvPlayerTest, SeventeenAddressesInOneTurnMakeOneLoad) {
    MediaServer server;
    auto p = MakeFlashEngine();
    p->Create(nullptr, 0, 0, 320, 240);
    for (int i = 0; i < 16; ++i) p->SetUrl(Text(kMediaHost) + "/clip.mp4");
    p->SetUrl(Text(kMediaHost) + "/clip.flv");
    EXPECT_EQ(p->MovieUrl(), Text(kMediaHost) + "/clip.flv");
    ASSERT_TRUE(WaitFor([&] { return p->State() == 1; }));
    test::Spin(300);
    EXPECT_EQ(server.Count("/clip.mp4"), 0);
    EXPECT_EQ(server.Count("/clip.flv"), 1);
}

// Each demo file lasts one second, so at the end the time text reads "00:01/00:01".
TEST(FlvPlayerTest, PlaysTheDemoMedia) {
    MediaServer server;
    for (const char* name : {"/sample.flv", "/sample.mp4"}) {
        FlvPlayer p;
        p.Create(nullptr, 0, 0, 320, 240);
        p.SetUrl(Text(kMediaHost) + name);
        ASSERT_TRUE(WaitFor([&] { return p.State() == 1; })) << name;
        EXPECT_EQ(p.TotalTimeText(), Text("00:01")) << name;
        ASSERT_TRUE(WaitFor([&] { return p.State() == 0; })) << name;
        EXPECT_EQ(p.TimeText(), Text("00:01/00:01")) << name;
    }
}

}  // namespace
}  // namespace velmo::player
