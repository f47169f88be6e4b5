// The movie engine headless: the movie's answers, its state from loading to
// the end, the keyframe seek, stop and play, and RTMP addresses.
#include <gtest/gtest.h>

#include "player/EngineFactory.h"
#include "player/FlvPlayer.h"
#include "player/EngineFixture.h"

namespace velmo::player {
namespace {

using test::kMediaHost;
using test::MediaServer;
using test::WaitFor;

TEST(FlvPlayerTest, PlaysAnFlvFromLoadingToTheEnd) {
    MediaServer server;
    FlvPlayer p;
    p.Create(nullptr, 0, 0, 320, 240);
    const Text url = Text(kMediaHost) + "/clip.flv";
    p.SetUrl(url);
    EXPECT_EQ(p.MovieUrl(), url);
    ASSERT_TRUE(WaitFor([&] { return p.State() == 1; }));
    EXPECT_EQ(p.TotalTimeText(), Text("00:04"));
    EXPECT_EQ(p.TotalSeconds(), 4);
    ASSERT_TRUE(WaitFor([&] { return p.State() == 0; }));
    EXPECT_EQ(p.StreamStatus(), Text("NetStream.Play.Stop"));
    EXPECT_EQ(p.PositionTimeText(), Text("00:04"));
    EXPECT_EQ(p.TimeText(), Text("00:04/00:04"));
    EXPECT_EQ(p.LoadedPercent(), 100);
}

}  // namespace
}  // namespace velmo::player
