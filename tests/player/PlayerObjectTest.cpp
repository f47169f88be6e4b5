// The player object against recording engines: which engine gets what, in
// which order, and what the player answers from the engines' answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PlayerRig.h"
#include "text/TextOps.h"

namespace velmo::player::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(PlayerObject, EmbedCreatesBothEnginesAtTheRectangleWithoutHidingEither) {
    PlayerRig rig;
    rig.player.Embed(nullptr, 4, 120, 520, 328);
    EXPECT_THAT(rig.TakeCalls(), ElementsAre("media Create 4 120 520 328", "flash Create 4 120 520 328"));
    EXPECT_EQ(rig.player.Volume(), 100);
    EXPECT_EQ(rig.player.Visible(), 1);
    EXPECT_EQ(rig.player.ShownEngine(), 0);
    EXPECT_EQ(rig.player.Engine(), 0);
    EXPECT_EQ(rig.player.Left() + rig.player.Top() + rig.player.Width() + rig.player.Height(), 4 + 120 + 520 + 328);

    PlayerRig withCallback;
    withCallback.player.Embed(nullptr, 0, 0, 1, 1, [](int, int) {});
    EXPECT_THAT(withCallback.TakeCalls(), ElementsAre("media Create 0 0 1 1 callback", "flash Create 0 0 1 1 callback"));
}

TEST(PlayerObject, ASwapStopsTheHiddenEngineAndASecondOpenOnlySetsTheAddress) {
    PlayerRig rig;
    rig.Embedded();
    Text a = "http://h/a.mp3";
    rig.player.Open(a, false);
    EXPECT_THAT(rig.TakeCalls(), ElementsAre("media SetUrl http://h/a.mp3", "flash Stop", "flash Move -1 -1 0 0",
                                             "media Move 4 120 520 328", "flash Show 0", "media Show 1"));
    EXPECT_EQ(rig.player.ShownEngine(), 1);

    Text b = "http://h/b.mp3";
    rig.player.Open(b, false);
    EXPECT_THAT(rig.TakeCalls(), ElementsAre("media SetUrl http://h/b.mp3"));

    Text c = "http://h/c.flv";
    rig.player.Open(c, true);
    EXPECT_THAT(rig.TakeCalls(), ElementsAre("flash SetUrl http://h/c.flv", "media Stop", "media Move -1 -1 0 0",
                                             "flash Move 4 120 520 328", "media Show 0", "flash Show 1"));
    EXPECT_EQ(rig.player.ShownEngine(), 2);
    EXPECT_EQ(rig.player.Engine(), 0);

    Text d = "http://h/d.flv";
    rig.player.Open(d, true);
    EXPECT_THAT(rig.TakeCalls(), ElementsAre("flash SetUrl http://h/d.flv"));
}

TEST(PlayerObject, TheFirstOpenForTheMovieEngineAlsoHidesTheMediaPlayer) {
    PlayerRig rig;
    rig.Embedded();
    Text a = "http://h/a.flv";
    rig.player.Open(a, true);
    EXPECT_THAT(rig.TakeCalls(), ElementsAre("flash SetUrl http://h/a.flv", "media Stop", "media Move -1 -1 0 0",
                                             "flash Move 4 120 520 328", "media Show 0", "flash Show 1"));
}

struct RtmpCase {
    const char* given;
    bool flash;
    const char* handed;  // to the engine, and left in the caller's variable
};

void PrintTo(const RtmpCase& c, std::ostream* os) { *os << c.given << (c.flash ? " (movie)" : " (media)"); }

class RtmpForms : public ::testing::TestWithParam<RtmpCase> {};

TEST_P(RtmpForms, OpenWritesTheMovieFormBackToTheCaller) {
    PlayerRig rig;
    rig.Embedded();
    Text address = GetParam().given;
    rig.player.Open(address, GetParam().flash);
    EXPECT_EQ(address.str(), GetParam().handed);
    EXPECT_EQ((GetParam().flash ? rig.log->flashUrl : rig.log->mediaUrl).str(), GetParam().handed);
}

INSTANTIATE_TEST_SUITE_P(
    PlayerObject, RtmpForms,
    ::testing::Values(RtmpCase{"rtmp://h/app/stream", true, "rtmp://h/app/|stream"},
                      RtmpCase{"rtmp://host/app/clip", true, "rtmp://host/app/|clip"},
                      RtmpCase{"rtmp://h/app/|stream", true, "rtmp://h/app/|stream"},
                      RtmpCase{"RTMP://h/a/b", false, "RTMP://h/a/b"},
                      RtmpCase{"RTMP://h/a/b", true, "RTMP://h/a/|b"},
                      RtmpCase{"http://h/app/stream", true, "http://h/app/stream"}));

TEST(PlayerObject, StateMapsEitherEnginesCodesAndReadsTheMovieEngineBeforeAnyOpen) {
    PlayerRig rig;
    rig.Embedded();
    const int flashMap[][2] = {{0, 0}, {1, 3}, {2, 2}, {3, 1}, {4, 5}, {5, 4}, {6, 0}, {-1, 0}};
    for (auto [code, state] : flashMap) {
        rig.answers->flashState = code;
        rig.answers->mediaPlayState = 3;  // must not be read
        EXPECT_EQ(rig.player.State(), state) << "movie code " << code;
    }

    Text a = "http://h/a.wma";
    rig.player.Open(a, false);
    const int mediaMap[][2] = {{0, 0}, {1, 0}, {8, 0}, {2, 2}, {3, 3}, {6, 1}, {4, 4},  {5, 4},
                               {7, 4}, {9, 4}, {11, 4}, {12, 0}, {-3, 0}};
    for (auto [code, state] : mediaMap) {
        rig.answers->mediaPlayState = code;
        EXPECT_EQ(rig.player.State(), state) << "media code " << code;
    }
    rig.answers->mediaPlayState = 10;
    rig.answers->mediaFileType = "wma";
    EXPECT_EQ(rig.player.State(), 5);
    rig.answers->mediaFileType = "swf";
    EXPECT_EQ(rig.player.State(), 0);
}

TEST(PlayerObject, SetChannelNamesTheThreeChannelsAndIgnoresAnyOtherValue) {
    PlayerRig rig;
    rig.Embedded();
    EXPECT_EQ(Utf8(rig.player.SetChannel(0)), "立体音");
    EXPECT_EQ(Utf8(rig.player.SetChannel(1)), "左声道");
    EXPECT_EQ(Utf8(rig.player.SetChannel(2)), "右声道");
    EXPECT_THAT(rig.TakeCalls(), ElementsAre("media SetChannel 0", "media SetChannel 1", "media SetChannel 2"));
    EXPECT_TRUE(rig.player.SetChannel(5).empty());
    EXPECT_TRUE(rig.player.SetChannel(-1).empty());
    EXPECT_THAT(rig.TakeCalls(), IsEmpty());
}

TEST(PlayerObject, ToggleMuteTwiceTakesTheMovieToZeroAndBackWhileReportingTheMediaPlayer) {
    PlayerRig rig;
    rig.Embedded();
    rig.player.SetVolume(40);
    EXPECT_THAT(rig.TakeCalls(), ElementsAre("media SetVolume 40", "flash SetVolume 40"));
    EXPECT_EQ(rig.player.ToggleMute(), 1);
    EXPECT_EQ(rig.player.Muted(), 1);
    EXPECT_EQ(rig.player.ToggleMute(), 0);
    EXPECT_EQ(rig.player.Muted(), 0);
    EXPECT_THAT(rig.TakeCalls(),
                ElementsAre("flash SetVolume 0", "media ToggleMute", "flash SetVolume 40", "media ToggleMute"));
}

TEST(PlayerObject, DurationIsZeroWheneverThePositionTextHolds6000) {
    PlayerRig rig;
    rig.Embedded();
    rig.answers->totalSeconds = 95;
    rig.answers->mediaDuration = 12.5;
    rig.answers->positionText = "01:05";
    EXPECT_EQ(rig.player.Duration(), 95.0);
    for (const char* text : {"6000", "16000:00", "x6000"}) {
        rig.answers->positionText = text;
        EXPECT_EQ(rig.player.Duration(), 0.0) << text;
    }
    Text a = "http://h/a.wma";
    rig.player.Open(a, false);
    rig.answers->positionText = "00:01";
    EXPECT_EQ(rig.player.Duration(), 12.5);
    rig.answers->positionText = "6000:00";
    EXPECT_EQ(rig.player.Duration(), 0.0);
}

TEST(PlayerObject, InformationFollowsTheActiveEngine) {
    PlayerRig rig;
    rig.Embedded();
    rig.answers->imageWidth = 320;
    rig.answers->imageHeight = 200;
    rig.answers->bufferingProgress = 37;
    rig.answers->downloadProgress = 80;
    rig.answers->mediaFileType = "asf";
    rig.answers->mediaTitle = "T";

    Text movie = "http://h/dir/Clip.FLV?k=1";
    rig.player.Open(movie, true);
    EXPECT_EQ(rig.player.VideoWidth(), 640);
    EXPECT_EQ(rig.player.VideoHeight(), 480);
    EXPECT_EQ(rig.player.BufferText().str(), "100%");
    EXPECT_EQ(rig.player.FileName().str(), "clip.flv");
    EXPECT_EQ(rig.player.FileType().str(), "flv");
    EXPECT_TRUE(rig.player.Title().empty());
    EXPECT_EQ(rig.player.DownloadProgress(), 0);

    Text media = "http://h/a.asf";
    rig.player.Open(media, false);
    EXPECT_EQ(rig.player.VideoWidth(), 320);
    EXPECT_EQ(rig.player.VideoHeight(), 200);
    EXPECT_EQ(rig.player.BufferText().str(), "37%");
    EXPECT_EQ(rig.player.FileType().str(), "asf");
    EXPECT_EQ(rig.player.Title().str(), "T");
    EXPECT_EQ(rig.player.CurrentUrl().str(), "http://h/a.asf");
    // Download progress only while buffering, paused or playing.
    for (auto [code, progress] : {std::pair{3, 80}, {6, 80}, {2, 80}, {10, 0}, {1, 0}}) {
        rig.answers->mediaPlayState = code;
        EXPECT_EQ(rig.player.DownloadProgress(), progress) << "media code " << code;
    }
}

TEST(PlayerObject, TransportGoesToTheActiveEngineAndMoveParksTheOther) {
    PlayerRig rig;
    rig.Embedded();
    rig.player.Seek(7);
    rig.player.PlayPause();
    rig.player.Stop();
    rig.player.Next();
    rig.player.SetPlayCount(2);
    rig.player.Move(1, 2, 3, 4);
    EXPECT_THAT(rig.TakeCalls(),
                ElementsAre("flash Seek 7", "flash Play", "flash Stop", "media Move 0 0 0 0", "flash Move 1 2 3 4"));
    Text a = "http://h/a.wma";
    rig.player.Open(a, false);
    rig.TakeCalls();
    rig.player.Seek(7);
    rig.player.PlayPause();
    rig.player.Stop();
    rig.player.Next();
    rig.player.Previous();
    rig.player.SetPlayCount(2);
    rig.player.Move(5, 6, 7, 8);
    EXPECT_THAT(rig.TakeCalls(), ElementsAre("media SetPosition 7", "media PlayPause", "media Stop", "media Next",
                                             "media Previous", "media SetPlayCount 2", "flash Move 0 0 0 0",
                                             "media Move 5 6 7 8"));
    EXPECT_EQ(rig.player.Width(), 7);
    EXPECT_EQ(rig.player.Visible(false), 0);
    EXPECT_THAT(rig.TakeCalls(), ElementsAre("media Show 0", "flash Show 0"));
    EXPECT_EQ(rig.player.Visible(), 0);
}

TEST(PlayerObject, DisplayTitleDecodesTheStoredTitleOrTheFileName) {
    PlayerRig rig;
    rig.Embedded();
    Text movie = "http://h/%E6%B5%8B%E8%AF%95.flv";
    rig.player.Open(movie, true);
    EXPECT_EQ(Utf8(rig.player.DisplayTitle()), "测试.flv");

    Text media = "http://h/My+Song.wma";
    rig.player.Open(media, false);
    EXPECT_EQ(Utf8(rig.player.DisplayTitle()), "My Song.wma");
    rig.answers->mediaTitle = "Title";
    EXPECT_EQ(Utf8(rig.player.DisplayTitle()), "Title");
    rig.answers->mediaAuthor = "Singer";
    EXPECT_EQ(Utf8(rig.player.DisplayTitle()), "Singer - Title");

    Text address = "http://h/x.wma|%C4%E3%BA%C3", title;
    rig.player.Play(address, title);
    EXPECT_EQ(Utf8(rig.player.StoredTitle()), "%C4%E3%BA%C3");
    EXPECT_EQ(Utf8(rig.player.DisplayTitle()), "你好");
}

TEST(PlayerObject, DestroyingThePlayerDestroysTheMovieEngineFirst) {
    std::shared_ptr<EngineLog> log;
    {
        PlayerRig rig;
        log = rig.log;
        rig.Embedded();
    }
    EXPECT_THAT(log->calls, ElementsAre("flash Destroy", "media Destroy"));
}

}  // namespace
}  // namespace velmo::player::test
