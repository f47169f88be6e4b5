// Play's resolution against loopback services: for each address form, the
// exact requests that go out in order, the engine chosen, the address that
// engine is given and the title stored.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "PlayerRig.h"
#include "ServiceFixture.h"
#include "TovkEncoder.h"
#include "platform/Components.h"
#include "player/core/PlayerHosts.h"
#include "player/core/ScriptHelpers.h"
#include "player/core/XmlHttp.h"

namespace velmo::player::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The live-channel request for a channel number, spelled out independently.
std::string ChannelRequest(const std::string& id) {
    const std::string channel = "[chn]YI82382287|" + id + "|1|2000|" + hosts::ChannelSiteTag + "|tovk|flv[/chn]";
    std::string hex;
    char buf[3];
    for (unsigned char c : channel) {
        std::snprintf(buf, sizeof buf, "%02X", c);
        hex += buf;
    }
    return std::string(hosts::LiveChannelHost) + " /playlive.php?" + hex + "QWPLMZRTXKBYHD47";
}

std::string At(const char* host, const std::string& target) { return std::string(host) + " " + target; }

struct ResolveCase {
    std::string name;
    std::string address;                         // GBK
    std::map<std::string, std::string> answers;  // "host target" -> body
    std::vector<std::string> requests;           // "host target", in order
    std::string engine;                          // "flash", "media", or "none"
    std::string url;                             // GBK, as the engine got it
    std::string title;                           // GBK
};

void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.name; }

std::vector<ResolveCase> Cases() {
    using namespace hosts;
    const std::string ty777 = ChannelRequest("777");
    const std::string liveAnswer = "<a href=\"tovk://live.host/ch/777\">";
    return {
        {"NumberGoesToTheAddressService", "12345",
         {{At(PlayerServiceHost, "/Url.Asp?ID=12345"), "http://m.host/a.flv"}},
         {At(PlayerServiceHost, "/Url.Asp?ID=12345")}, "flash", "http://m.host/a.flv", ""},
        {"AnsweredIdIsAskedAgainAndATovkAnswerDecoded", "12",
         {{At(PlayerServiceHost, "/Url.Asp?ID=12"), "34"},
          {At(PlayerServiceHost, "/Url.Asp?ID=34"), "tovk://" + TovkEncode(Padding::No, "http%3A//m.host/b.mp3|Name") + "/"}},
         {At(PlayerServiceHost, "/Url.Asp?ID=12"), At(PlayerServiceHost, "/Url.Asp?ID=34")}, "media",
         "http://m.host/b.mp3", "Name"},
        {"EmptyAnswerPlaysTheEmptyAddress", "5", {}, {At(PlayerServiceHost, "/Url.Asp?ID=5")}, "media", "", ""},
        {"LeadingZeroIsNoNumber", "012345", {}, {}, "media", "012345", ""},
        {"TovkDecodable", "tovk://" + TovkEncode(Padding::No, "http%3A//m.host/t.flv") + "/", {}, {}, "flash",
         "http://m.host/t.flv", ""},
        {"TovkUndecodableIsTheAddress", "tovk://ab+c/d.mp3", {}, {}, "media", "ab+c/d.mp3", ""},
        {"TitleAfterBar", "x.flv|My song", {}, {}, "flash", "x.flv", "My song"},
        {"TrailingBarKeptForTheMediaPlayer", "x.mp3|", {}, {}, "media", "x.mp3|", ""},
        {"RtmpMp4Separator", "rtmp://h/app/mp4:clip", {}, {}, "flash", "rtmp://h/app/|clip", "|clip"},
        {"RtmpDollarSeparator", "rtmp://h/app$clip", {}, {}, "flash", "rtmp://h/app|clip", "app|clip"},
        {"RtmpPlainStream", "rtmp://h/app/stream", {}, {}, "flash", "rtmp://h/app/|stream", "stream"},
        {"HdLiveChannel", "hd@777", {{ty777, liveAnswer}}, {ty777}, "flash", "http://live.host/ch/777/temp.flv", ""},
        {"HdUpperCase", "HD@777", {{ty777, liveAnswer}}, {ty777}, "flash", "http://live.host/ch/777/temp.flv", ""},
        {"LiveChannelWithoutMarker", "ty://777", {}, {ty777}, "flash", "http:///temp.flv", ""},
        {"TwoAtSignsKeepTheFirstTwoParts", "a@b@c", {}, {}, "media", "a|b", ""},
        {"FirstSongSearchAnswers", "mp3://A-B",
         {{At(SongXmlHost, "/x?op=12&count=1&title=A$$B$$$$"),
           "<encode>http://sx.host/dir/x.mp3?k=1</encode><decode>real.mp3</decode>"}},
         {At(SongXmlHost, "/x?op=12&count=1&title=A$$B$$$$")}, "media", "http://sx.host/dir/real.mp3", ""},
        {"SecondSongSearchAnswers", "mp3://A",
         {{At(SongLinksHost, "/api/links?query=A"),
           R"({"postfix":"wma","url":"http://sl.host/w.wma","size":2,"postfix":"mp3","url":"http://sl.host/s.mp3","size":1})"}},
         {At(SongXmlHost, "/x?op=12&count=1&title=A$$$$"), At(SongLinksHost, "/api/links?query=A")}, "media",
         "http://sl.host/s.mp3", ""},
        {"ThreeSongSearchesInOrder", "mp3://Song-Singer",
         {{At(SongMmiHost, "/yueku/intro/musina_mmi_search.php?key=Song-Singer"),
           R"({"MP3_URL":"http:\/\/mm.host\/p\/1.xml"})"},
          {At("mm.host", "/p/1.xml"), "<song url=\"http://mm.host/song/1.mp3\"/>"}},
         {At(SongXmlHost, "/x?op=12&count=1&title=Song$$Singer$$$$"), At(SongLinksHost, "/api/links?query=Song-Singer"),
          At(SongMmiHost, "/yueku/intro/musina_mmi_search.php?key=Song-Singer"), At("mm.host", "/p/1.xml")},
         "media", "http://mm.host/song/1.mp3", ""},
        {"SongSearchOfChineseIsPercentEncoded", "mp3://" + Gbk("歌").str(),
         {{At(SongLinksHost, "/api/links?query=%E6%AD%8C"), R"("postfix":"mp3","url":"http://sl.host/g.mp3","size")"}},
         // The first search's query is not encoded by us; the transport sends its bytes escaped.
         {At(SongXmlHost, "/x?op=12&count=1&title=%B8%E8$$$$"),
          At(SongLinksHost, "/api/links?query=%E6%AD%8C")},
         "media", "http://sl.host/g.mp3", ""},
        {"YytById", "yyt://12345",
         {{At(MusicVideoHost, "/mvplayer/get-video-info?flex=true&videoId=12345"),
           std::string("<info>\0<hd>http://yv.host/v/1.flv</hd>", 37)}},
         {At(MusicVideoHost, "/mvplayer/get-video-info?flex=true&videoId=12345")}, "flash", "http://yv.host/v/1.flv",
         ""},
        {"YytByKeywordsFallsBackToTheAddressService", "yyt://a-b",
         {{At(MusicVideoHost, "/search/?videoSourceType=music_video&keyword=ab"), "<li id=\"parent_per_555\">"}},
         {At(MusicVideoHost, "/search/?videoSourceType=music_video&keyword=ab"),
          At(MusicVideoHost, "/mvplayer/get-video-info?flex=true&videoId=555")},
         "flash", "http://" + std::string(PlayerServiceHost) + "/LIveUrl/YYt.Asp?.flv", ""},
        // The "$" separator rule comes first: 'a-b$$c' is already 'a-b|' when
        // the music-video rule removes "$$" and "-".
        {"YytDollarsMeetTheSeparatorRuleFirst", "yyt://a-b$$c", {},
         {At(MusicVideoHost, "/search/?videoSourceType=music_video&keyword=ab%7C"),
          At(MusicVideoHost, "/mvplayer/get-video-info?flex=true&videoId=")},
         "flash", "http://" + std::string(PlayerServiceHost) + "/LIveUrl/YYt.Asp?.flv", ""},
        {"VideoSiteA", "http://v.youku.com/v_show/id_XMTk.html",
         {{At(VideoJsonHost, "/json/show/id_XMTk/"), R"({"Subject":"标题","url":"http://va.host/v.flv"})"}},
         {At(VideoJsonHost, "/json/show/id_XMTk/")}, "flash", "http://va.host/v.flv", Gbk("标题").str()},
        {"VideoSiteAUnknownOpensNothing", "http://www.youku.com/v_show/id_0.html|Old", {},
         {At(VideoJsonHost, "/json/show/id_0/")}, "none", "", "Old"},
        {"Qqmv", "qqmv://" + Gbk("晴天").str(),
         {{At(VideoSearchHost, "/fcgi-bin/search_c?ms_search_type=2&pagetype=3&ms_key=%E6%99%B4%E5%A4%A9"),
           "<a onclick=\"JumpSearch('1','晴天 MV','x')\" playid=\"abc123\">"}},
         {At(VideoSearchHost, "/fcgi-bin/search_c?ms_search_type=2&pagetype=3&ms_key=%E6%99%B4%E5%A4%A9")}, "flash",
         "http://" + std::string(VideoFileHost) + "/243944493/abc123.flv", Gbk("晴天 MV").str()},
        {"QqmvWithoutNameTakesTheAddressAsTitle", "qqmv://x", {},
         {At(VideoSearchHost, "/fcgi-bin/search_c?ms_search_type=2&pagetype=3&ms_key=x")}, "flash",
         "http://" + std::string(VideoFileHost) + "/243944493/.flv",
         "http://" + std::string(VideoFileHost) + "/243944493/.flv"},
        {"VideoSiteB", "http://www.tudou.com/programs/view.html?v=XyZ",
         {{At(VideoAddressHost, "/geturl?vid=XyZ"), "<v><url>http://vb.host/f.flv</url></v>"}},
         {At(VideoAddressHost, "/geturl?vid=XyZ")}, "flash", "http://vb.host/f.flv", ""},
        {"VideoSiteBShortAnswerIsEmpty", "http://tudou.com/x?v=1",
         {{At(VideoAddressHost, "/geturl?vid=1"), "<url>http://a/</url>"}}, {At(VideoAddressHost, "/geturl?vid=1")},
         "flash", "", ""},
        {"UpperCaseExtensionGoesToTheMediaPlayer", "VIDEO.FLV", {}, {}, "media", "VIDEO.FLV", ""},
        {"FlvInsideTheAddress", "http://h/a.flv?x=1.2", {}, {}, "flash", "http://h/a.flv?x=1.2", ""},
        {"Mp4Extension", "http://h/a.mp4", {}, {}, "flash", "http://h/a.mp4", ""},
        // Quotes, backslashes and script syntax reach the services as data.
        {"ScriptSyntaxInASearchIsData", "qqmv://');x=1;//",
         {{At(VideoSearchHost, "/fcgi-bin/search_c?ms_search_type=2&pagetype=3&ms_key=')%3Bx%3D1%3B%2F%2F"),
           "JumpSearch('1','n','x') playid=\"p\""}},
         {At(VideoSearchHost, "/fcgi-bin/search_c?ms_search_type=2&pagetype=3&ms_key=')%3Bx%3D1%3B%2F%2F")}, "flash",
         "http://" + std::string(VideoFileHost) + "/243944493/p.flv", "n"},
        {"QuoteAndBackslashInASongAreData", "mp3://it's\\x\"",
         {{At(SongLinksHost, "/api/links?query=it's%5Cx%22"), R"("postfix":"mp3","url":"http://sl.host/q.mp3","size")"}},
         {At(SongXmlHost, "/x?op=12&count=1&title=it's\\x\"$$$$"), At(SongLinksHost, "/api/links?query=it's%5Cx%22")},
         "media", "http://sl.host/q.mp3", ""},
        {"QuoteInYytKeywordsIsData", "yyt://it's",
         {{At(MusicVideoHost, "/search/?videoSourceType=music_video&keyword=it's"), "parent_per_9\""},
          {At(MusicVideoHost, "/mvplayer/get-video-info?flex=true&videoId=9"), "http://yv.host/9.flv"}},
         {At(MusicVideoHost, "/search/?videoSourceType=music_video&keyword=it's"),
          At(MusicVideoHost, "/mvplayer/get-video-info?flex=true&videoId=9")},
         "flash", "http://yv.host/9.flv", ""},
        {"ScriptSyntaxInATovkPayloadIsData", "tovk://" + TovkEncode(Padding::No, "http://h/a'b\\c');x=1;//.mp3"), {}, {}, "media",
         "http://h/a'b\\c');x=1;//.mp3", ""},
    };
}

class Resolution : public ::testing::TestWithParam<ResolveCase> {
protected:
    void SetUp() override { SetProgramXmlHttp(std::make_unique<XmlHttpRequest>("MSXML2.XMLHTTP")); }
    void TearDown() override { ReleaseProgramXmlHttp(); }
};

TEST_P(Resolution, PlaysTheResolvedAddressAfterExactlyTheseRequests) {
    const ResolveCase& c = GetParam();
    ServiceFixture services(c.answers);
    PlayerRig rig;
    rig.Embedded();
    Text address = c.address, title;
    rig.player.Play(address, title);

    EXPECT_THAT(services.Seen(), ElementsAreArray(c.requests));
    const int opens = rig.log->flashSetUrls + rig.log->mediaSetUrls;
    if (c.engine == "none") {
        EXPECT_EQ(opens, 0);
    } else {
        EXPECT_EQ(opens, 1);
        EXPECT_EQ(rig.player.Engine(), c.engine == "media" ? 1 : 0);
        EXPECT_EQ((c.engine == "media" ? rig.log->mediaUrl : rig.log->flashUrl).str(), c.url);
    }
    EXPECT_EQ(rig.player.StoredTitle().str(), c.title);
}

INSTANTIATE_TEST_SUITE_P(Player, Resolution, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

class ResolutionWire : public ::testing::Test {
protected:
    void TearDown() override { ReleaseProgramXmlHttp(); }
};

TEST_F(ResolutionWire, TheXmlHttpObjectSendsAPlainGetWithItsOwnHeaders) {
    SetProgramXmlHttp(std::make_unique<XmlHttpRequest>("MSXML2.XMLHTTP"));
    ServiceFixture services({{At(hosts::PlayerServiceHost, "/Url.Asp?ID=1"), "http://m.host/a.flv"}});
    PlayerRig rig;
    rig.Embedded();
    Text address = "1", title;
    rig.player.Play(address, title);
    const auto requests = services.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].Header("Accept"), "*/*");
    EXPECT_EQ(requests[0].Header("Accept-Language"), "zh-cn");
    EXPECT_EQ(requests[0].Header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1)");
    EXPECT_FALSE(requests[0].HasHeader("Accept-Encoding"));
    EXPECT_TRUE(requests[0].body.empty());
}

TEST_F(ResolutionWire, WithoutAnXmlHttpObjectThePlainReadStandsIn) {
    ReleaseProgramXmlHttp();
    ServiceFixture services({{At(hosts::PlayerServiceHost, "/Url.Asp?ID=1"), "http://m.host/a.flv"}});
    PlayerRig rig;
    rig.Embedded();
    Text address = "1", title;
    rig.player.Play(address, title);
    EXPECT_THAT(services.Seen(), ElementsAre(At(hosts::PlayerServiceHost, "/Url.Asp?ID=1")));
    EXPECT_EQ(rig.log->flashUrl.str(), "http://m.host/a.flv");
}

TEST_F(ResolutionWire, FetchTextSendsAFormBodyAndCredentialsWhenGiven) {
    SetProgramXmlHttp(std::make_unique<XmlHttpRequest>("MSXML2.XMLHTTP"));
    ServiceFixture services(std::map<std::string, std::string>{{"h.test /p", "ok"}});
    EXPECT_EQ(FetchText("http://h.test/p", "POST", "a=1&b=2", "user", "pw").str(), "ok");
    EXPECT_EQ(FetchText("http://h.test/p", "", "x", "u", "pw").str(), "ok");
    const auto requests = services.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "a=1&b=2");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].Header("Authorization"), "Basic dXNlcjpwdw==");
    // A one-character body is not sent; a one-character user name sends no credentials.
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_TRUE(requests[1].body.empty());
    EXPECT_FALSE(requests[1].HasHeader("Content-Type"));
    EXPECT_FALSE(requests[1].HasHeader("Authorization"));
    // An answer over the object's limit is no answer.
    ServiceFixture big(std::map<std::string, std::string>{{"h.test /big", std::string(kXmlHttpMaxBodyBytes + 1, 'x')},
                                                          {"h.test /max", std::string(kXmlHttpMaxBodyBytes, 'x')}});
    EXPECT_TRUE(FetchText("http://h.test/big").empty());
    EXPECT_EQ(static_cast<uint64_t>(FetchText("http://h.test/max").size()), kXmlHttpMaxBodyBytes);
    // Addresses that are no http address give the empty answer without a request.
    EXPECT_TRUE(FetchText("abc").empty());
    EXPECT_TRUE(FetchText("ftp://h.test/p").empty());
    EXPECT_EQ(big.Requests().size(), 2u);
}

}  // namespace
}  // namespace velmo::player::test
