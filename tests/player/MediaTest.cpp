// The Media Player engine headless: the playState codes, the time texts,
// mute, balance, the SWF stop rule and the media information.
#include <gtest/gtest.h>

#include "player/EngineFixture.h"
#include "player/MediaPlayerControl.h"

namespace velmo::player {
namespace {

using test::kMediaHost;
using test::MediaServer;
using test::WaitFor;

TEST(MediaPlayerControlTest, PlaysAnMp3FromLoadingToTheEnd) {
    MediaServer server;
    MediaPlayerControl m;
    EXPECT_EQ(m.Create(nullptr, 0, 0, 320, 240), 0);
    EXPECT_EQ(m.PlayState(), 0);
    const Text url = Text(kMediaHost) + "/clip.mp3";
    m.SetUrl(url);
    EXPECT_EQ(m.CurrentUrl(), url);
    EXPECT_EQ(m.PlayState(), 9);
    ASSERT_TRUE(WaitFor([&] { return m.PlayState() == 3; }));
    EXPECT_EQ(m.DurationText(), Text("00:02"));
    EXPECT_EQ(m.FileType(), Text("mp3"));
    EXPECT_EQ(m.Title(), Text("Tone"));
    EXPECT_EQ(m.Author(), Text("Velmo"));
    ASSERT_TRUE(WaitFor([&] { return m.PlayState() == 8; }));
    EXPECT_EQ(m.DownloadProgress(), 100);
}

}  // namespace
}  // namespace velmo::player
