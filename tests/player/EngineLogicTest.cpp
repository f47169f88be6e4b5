// The engines' rules that need no playback: the address allow-list, the
// VELMO_CONNECT_TO rewriting, the onMetaData reader, the movie's number and
// time forms, the movie engine's state, the Media Player's time texts, and
// the cached-media lookup.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "platform/UrlCache.h"
#include "platform/media/MediaAddress.h"
#include "player/engines/CachedFile.h"
#include "player/EngineFixture.h"
#include "player/engines/FlvMetadata.h"
#include "player/engines/FlvPlayer.h"
#include "player/engines/MediaPlayerControl.h"
#include "player/engines/MovieRuntime.h"

namespace velmo::player {
namespace {

// Only network schemes pass: http, https, rtmp, rtmpe, rtmpt, rtmps, rtsp, mms and mmsh, bracketed
// IPv6 hosts included. Refused are plain paths, file URLs, FFmpeg-style pseudo-protocols (lavfi,
// edl, memory, concat, subfile, ffmpeg), data URLs, an empty host, user info, any space and the
// empty string.
TEST(MediaAddressTest, OnlyNetworkAddressesAreOpened) {
    struct Case {
        const char* address;
        bool allowed;
    } cases[] = {
        {"http://h/a.flv", true},
        {"HTTPS://h:8443/a.mp4?x=1", true},
        {"rtmp://h/app/clip", true},
        {"rtmpe://h/app", true},
        {"rtmpt://h/app", true},
        {"rtmps://h/app", true},
        {"rtsp://h/s", true},
        {"mms://h/s", true},
        {"mmsh://h/s", true},
        {"http://[::1]:8080/a", true},
        {"file:///etc/passwd", false},
        {"/etc/passwd", false},
        {"etc/passwd", false},
        {"av://lavfi:sine", false},
        {"lavfi://sine", false},
        {"edl://a.mp4,0,1", false},
        {"memory://abc", false},
        {"concat:http://h/a|http://h/b", false},
        {"subfile,,start,0,end,9,,:/etc/passwd", false},
        {"ffmpeg://file:/etc/passwd", false},
        {"data:text/plain,x", false},
        {"http:///etc/passwd", false},
        {"http://user@h/a", false},
        {"http://h/a b", false},
        {" http://h/a", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MediaAddressAllowed(c.address), c.allowed) << c.address;
}

TEST(MediaAddressTest, HttpAddressesFollowConnectToWithTheirHostHeader) {
    struct Case {
        const char* address;
        std::vector<std::string> entries;
        const char* url;
        const char* host;
    } cases[] = {
        {"http://media.example/a.flv", {"::127.0.0.1:4000"}, "http://127.0.0.1:4000/a.flv", "Host: media.example"},
        {"http://media.example:81/a?b=1", {"::127.0.0.1:4000"}, "http://127.0.0.1:4000/a?b=1",
         "Host: media.example:81"},
        {"http://media.example?b=1", {"::127.0.0.1:4000"}, "http://127.0.0.1:4000/?b=1", "Host: media.example"},
        {"http://media.example/a", {"other:80:127.0.0.1:1", "media.example:80:127.0.0.1:2"},
         "http://127.0.0.1:2/a", "Host: media.example"},
        {"http://media.example/a", {"media.example:8080:127.0.0.1:2"}, "http://media.example/a", ""},
        {"http://media.example/a", {"media.example::[::1]:"}, "http://[::1]:80/a", "Host: media.example"},
        {"https://media.example/a", {"::127.0.0.1:4000"}, "https://media.example/a", ""},
        {"rtmp://media.example/app/clip", {"::127.0.0.1:4000"}, "rtmp://media.example/app/clip", ""},
        {"http://media.example/a", {}, "http://media.example/a", ""},
    };
    for (const auto& c : cases) {
        MediaTarget t = RewriteForConnectTo(c.address, c.entries);
        EXPECT_EQ(t.url, c.url) << c.address;
        EXPECT_EQ(t.hostHeader, c.host) << c.address;
    }
}

// A tiny AMF0 writer for hand-made metadata.
struct Amf {
    // The AMF0 bytes written so far.
    std::string b;
    // Appends the low n bytes of v in big-endian order; for example, U(0x0102, 2) adds 0x01 then
    // 0x02.
    Amf& U(uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) b += static_cast<char>(v >> (8 * i) & 0xff);
        return *this;
    }
    // The AMF0 key form: a two-byte big-endian length, then the raw bytes, with no type marker.
    Amf& Key(const std::string& k) { U(static_cast<uint32_t>(k.size()), 2); b += k; return *this; }
    // An AMF0 number: marker 0, then the double's IEEE 754 bits, highest byte first, taken through
    // memcpy.
    Amf& Num(double d) {
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        b += '\0';
        for (int i = 7; i >= 0; --i) b += static_cast<char>(bits >> (8 * i) & 0xff);
        return *this;
    }
    // An AMF0 string value: marker 2, then the same length-prefixed bytes as a key.
    Amf& Str(const std::string& s) { b += '\2'; return Key(s); }
    // The AMF0 object end: an empty key (two zero bytes), then marker 9.
    Amf& End() { U(0, 2); b += '\x09'; return *this; }
};

// The FLV header (signature, version 1, flags 5 for audio and video, header size 9) comes first.
// Then PreviousTagSize 0 and a script-data tag header follow: type 18, 3-byte size, 4-byte
// timestamp with extension, and 3-byte stream id. The script body ends it.
std::string FlvWithScript(const std::string& script) {
    std::string f = std::string("FLV\x01\x05\0\0\0\x09", 9);
    Amf t;
    t.U(0, 4).U(18, 1).U(static_cast<uint32_t>(script.size()), 3).U(0, 4).U(0, 3);
    return f + t.b + script;
}

// Builds "onMetaData" followed by an ECMA array (marker 8, count 3). Its keyframes entry is an
// object (marker 3) holding strict arrays (marker 0x0a, count 2). The title string checks that
// other keys are skipped, and the two End calls close the keyframes object and then the array.
TEST(FlvMetadataTest, ReadsTheDurationAndTheKeyframePositions) {
    Amf m;
    m.Str("onMetaData");
    m.b += '\x08';
    m.U(3, 4);
    m.Key("duration").Num(300.5);
    m.Key("title").Str("x");
    m.Key("keyframes");
    m.b += '\x03';
    m.Key("times");
    m.b += '\x0a';
    m.U(2, 4).Num(0).Num(2);
    m.Key("filepositions");
    m.b += '\x0a';
    m.U(2, 4).Num(13).Num(4567);
    m.End();
    m.End();
    auto md = ParseFlvMetadata(FlvWithScript(m.b));
    ASSERT_TRUE(md);
    EXPECT_EQ(md->duration, 300.5);
    EXPECT_EQ(md->filepositions, (std::vector<double>{13, 4567}));

    // Cut anywhere, it gives nothing rather than reading past the end.
    std::string whole = FlvWithScript(m.b);
    // Every strict prefix, from 0 bytes up to one byte short, must give nothing.
    for (size_t n = 0; n < whole.size(); ++n) EXPECT_FALSE(ParseFlvMetadata(whole.substr(0, n))) << n;
    // Not onMetaData, not FLV, nesting past any sense.
    Amf other;
    other.Str("onCuePoint");
    EXPECT_FALSE(ParseFlvMetadata(FlvWithScript(other.b)));
    EXPECT_FALSE(ParseFlvMetadata("GIF89a........................"));
    Amf deep;
    deep.Str("onMetaData");
    // Builds 5000 nested objects, each under key "a". The parser must give nothing at this depth.
    for (int i = 0; i < 5000; ++i) deep.b += '\x03', deep.Key("a");
    EXPECT_FALSE(ParseFlvMetadata(FlvWithScript(deep.b)));
}

// Here the metadata is a plain object (marker 3), not an ECMA array. A NaN, infinite or negative
// duration becomes no duration. Positions of those kinds are dropped, while 13 stays and zero is
// kept, as the first case shows.
TEST(FlvMetadataTest, NumbersNoSeekCanUseAreLeftOut) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double duration;
        std::vector<double> positions;
        std::optional<double> keptDuration;
        std::vector<double> kept;
    } cases[] = {
        {"sound numbers", 30, {0, 13, 4567}, 30, {0, 13, 4567}},
        {"NaN", std::nan(""), {std::nan(""), 13}, std::nullopt, {13}},
        {"infinities", inf, {inf, -inf, 13}, std::nullopt, {13}},
        {"negative", -1, {-5, 13, -0.5}, std::nullopt, {13}},
    };
    for (const Case& c : cases) {
        Amf m;
        m.Str("onMetaData");
        m.b += '\x03';
        m.Key("duration").Num(c.duration);
        m.Key("keyframes");
        m.b += '\x03';
        m.Key("filepositions");
        m.b += '\x0a';
        m.U(static_cast<uint32_t>(c.positions.size()), 4);
        for (double p : c.positions) m.Num(p);
        m.End();
        m.End();
        auto md = ParseFlvMetadata(FlvWithScript(m.b));
        ASSERT_TRUE(md) << c.name;
        EXPECT_EQ(md->duration, c.keptDuration) << c.name;
        EXPECT_EQ(md->filepositions, c.kept) << c.name;
    }
}

// The bundled clip must be about 4 seconds (within 0.2) and list at least 8 keyframe positions.
TEST(FlvMetadataTest, TheTestClipCarriesAKeyframeTable) {
    auto md = ParseFlvMetadata(test::ReadFile(VELMO_PLAYER_MEDIA_DIR "/clip.flv"));
    ASSERT_TRUE(md);
    ASSERT_TRUE(md->duration);
    EXPECT_NEAR(*md->duration, 4.0, 0.2);
    EXPECT_GE(md->filepositions.size(), 8u);
}

// MovieTimeText writes minutes:seconds, dropping fractions (9.99 gives 00:09) and letting minutes
// pass 59 (4530.7 gives 75:30). NaN becomes NaN:NaN, and MovieNumber prints whole numbers with no
// decimal point.
TEST(MovieFormsTest, TimesAndNumbers) {
    EXPECT_EQ(MovieTimeText(0), "00:00");
    EXPECT_EQ(MovieTimeText(9.99), "00:09");
    EXPECT_EQ(MovieTimeText(65), "01:05");
    EXPECT_EQ(MovieTimeText(4500), "75:00");
    EXPECT_EQ(MovieTimeText(4530.7), "75:30");
    EXPECT_EQ(MovieTimeText(std::nan("")), "NaN:NaN");
    EXPECT_EQ(MovieNumber(1), "1");
    EXPECT_EQ(MovieNumber(12.345), "12.345");
    EXPECT_EQ(MovieNumber(0), "0");
    EXPECT_EQ(MovieNumber(std::nan("")), "NaN");
}

TEST(FlvPlayerLogicTest, StateFromTheMoviesAnswers) {
    struct Case {
        const char* status;
        int c;
        const char* position;
        const char* total;
        int state;
    } cases[] = {
        {"NetStream.Play.Start", 0, "00:01", "00:04", 0},
        {"NetStream.Buffer.Full", 1, "00:01", "00:04", 1},
        {"NetStream.Play.Start", 1, "00:04", "00:04", 1},
        {"NetStream.Buffer.Empty", 1, "00:01", "00:04", 5},
        {"NetStream.Play.Stop", 1, "00:04", "00:04", 0},
        {"NetStream.Seek.Notify", 1, "00:01", "00:04", 3},
        {"", 2, "00:01", "00:04", 2},
        {"", 3, "00:04", "00:04", 0},
        {"", 3, "00:01", "00:04", 3},
        {"NetStream.Play.StreamNotFound", 4, "", "", 4},
        {"", 7, "", "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlvStateOf(c.status, c.c, c.position, c.total), c.state) << c.status << " " << c.c;
}

// Only the two-field mm:ss form is read, so 75:30 gives 4530. A third field, empty text or NaN
// gives 0.
TEST(FlvPlayerLogicTest, PositionSecondsReadsMinutesAndSeconds) {
    EXPECT_EQ(MinutesSecondsOf("75:30"), 4530);
    EXPECT_EQ(MinutesSecondsOf("01:05"), 65);
    EXPECT_EQ(MinutesSecondsOf("1:02:03"), 0);
    EXPECT_EQ(MinutesSecondsOf(""), 0);
    EXPECT_EQ(MinutesSecondsOf("NaN:NaN"), 0);
}

// JoinTimeText adds "00:" to the position only when the total has hours and the position lacks
// them. MediaTimeString drops fractions (70.9 gives 01:10) and adds an hour field from one hour
// on, so 3805 gives 1:03:25.
TEST(MediaPlayerLogicTest, TimeTextsThreeCases) {
    EXPECT_EQ(JoinTimeText("01:10", "1:03:25"), Text("00:01:10/1:03:25"));
    EXPECT_EQ(JoinTimeText("01:10", "03:25"), Text("01:10/03:25"));
    EXPECT_EQ(JoinTimeText("00:00", "00:00"), Text("00:00/00:00"));
    EXPECT_EQ(JoinTimeText("1:00:10", "1:03:25"), Text("1:00:10/1:03:25"));
    EXPECT_EQ(MediaTimeString(0), Text("00:00"));
    EXPECT_EQ(MediaTimeString(70.9), Text("01:10"));
    EXPECT_EQ(MediaTimeString(3805), Text("1:03:25"));
}

// FindCachedFile needs the exact stored address: a changed scheme case or an added query misses,
// and the empty address finds nothing. A body with an embedded NUL comes back whole. Clearing the
// shared cache at both ends keeps entries from other tests out.
TEST(CachedFileTest, FindsTheExactAddressFirstEntryIncluded) {
    UrlCacheClear();
    const Text first = "http://media.example/first.mp4";
    ASSERT_FALSE(UrlCacheStore(first, std::string("one\0two", 7)).empty());
    ASSERT_FALSE(UrlCacheStore("http://media.example/second.mp4", "second").empty());
    EXPECT_EQ(FindCachedFile(first), Bytes(std::string("one\0two", 7)));
    EXPECT_EQ(FindCachedFile("http://media.example/second.mp4"), Bytes(std::string("second")));
    EXPECT_TRUE(FindCachedFile("HTTP://media.example/first.mp4").empty());
    EXPECT_TRUE(FindCachedFile("http://media.example/first.mp4?x").empty());
    EXPECT_TRUE(FindCachedFile("").empty());
    UrlCacheClear();
    EXPECT_TRUE(FindCachedFile(first).empty());
}

}  // namespace
}  // namespace velmo::player
