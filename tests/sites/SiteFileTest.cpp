// The site files and the user's overrides of them: bad override files are
// named at their line and leave their site wholly built-in; a site's file as
// "sites show" prints it changes nothing when saved as an override; an
// override that follows a changed marker fixes the parse; the site told
// from an address.
#include <filesystem>
#include <fstream>

#include "SampleCheck.h"
#include "SiteTestSupport.h"
#include "sites/SiteFile.h"

namespace velmo::testing {
namespace {

namespace fs = std::filesystem;

// A folder of override files of the test's own; the registry goes back to
// the built-in files afterwards.
class Overrides : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        char tmpl[] = "/tmp/velmo-overrides-XXXXXX";
        folder_ = mkdtemp(tmpl);
    }
    void TearDown() override {
        sites::LoadOverrides(folder_ + "/none");
        std::error_code ec;
        fs::remove_all(folder_, ec);
        SiteTest::TearDown();
    }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = folder_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::vector<std::string> Load() { return sites::LoadOverrides(folder_); }
    // Every sample case of the site, run against the rules in effect.
    void ExpectSamplesPass(int site) {
        const std::string folder = demo::DefaultSitesFolder() + "/" + sites::SiteAt(site).folder;
        for (const std::string& name : demo::CaseNames(folder)) {
            std::optional<std::string> difference = demo::CheckSampleCase(Demo(), site, name);
            EXPECT_FALSE(difference) << "site " << site << " case " << name << ": " << *difference;
        }
    }

    std::string folder_;
};

struct BadFile {
    const char* what;
    int site;
    const char* name;
    const char* text;
    const char* position;  // ":LINE:COLUMN: " after the path, or ": " when there is none
    const char* message;   // a part of the message
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.what; }

class BadOverride : public Overrides, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadOverride, IsNamedAtItsLineAndTheSiteKeepsItsWholeBuiltInRule) {
    const BadFile& c = GetParam();
    const std::string path = Write(c.name, c.text);
    const std::vector<std::string> problems = Load();
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0].rfind(path + c.position, 0), 0u) << problems[0];
    EXPECT_NE(problems[0].find(c.message), std::string::npos) << problems[0];
    EXPECT_EQ(sites::SiteAt(c.site).source, "built-in");
    EXPECT_EQ(sites::SiteAt(c.site).text, std::string(sites::BuiltInFiles()[c.site].text));
    ExpectSamplesPass(c.site);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadOverride,
    ::testing::Values(
        BadFile{"syntax error", 0, "00.toml", "name = \"x\"\n[rule\n", ":2:", "Error while parsing"},
        BadFile{"unknown key", 0, "00-mine.toml", "[rule]\nadress = ['a', 'b']\n", ":2:1: ",
                "unknown key 'rule.adress'"},
        BadFile{"wrong type", 0, "00.toml", "[rule]\naddress = \"playurl\"\n", ":2:11: ", "a pair of markers"},
        BadFile{"wrong type of a table", 0, "00.toml", "rule = 3\n", ":1:8: ", "'rule' must be a table"},
        BadFile{"empty marker", 0, "00.toml", "[rule]\naddress = ['', '\"']\n", ":2:11: ",
                "a marker may not be empty"},
        BadFile{"pattern that does not compile", 8, "08.toml", "[rule]\npattern = \"(a\"\n", ":2:11: ",
                "'rule.pattern' does not compile"},
        BadFile{"pattern without its two groups", 8, "08.toml", "[rule]\npattern = \"(a)\"\n", ":2:11: ",
                "needs two groups"},
        BadFile{"host that is no host name", 0, "00.toml", "page_hosts = ['www.dj ye.com']\n", ":1:", "is no host name"},
        BadFile{"host in an address", 6, "06.toml", "[rule]\npage = 'http://www.dj_95.com/{input}'\n", ":2:8: ",
                "is no host name"},
        BadFile{"unknown placeholder", 6, "06-x.toml", "[rule]\nresult = 'http://m/{id}'\n", ":2:10: ",
                "unknown placeholder {id}"},
        BadFile{"another scheme", 7, "07.toml", "[rule]\npage = 'file:///etc/{input}'\n", ":2:8: ",
                "must be an http:// or https:// address"},
        BadFile{"a header of two lines", 5, "05.toml", "[rule]\nuser_agent = \"a\\r\\nX-Evil: 1\"\n", ":2:14: ",
                "must be one line"},
        BadFile{"half good, half bad", 0, "00.toml", "name = 'Mine'\n[rule]\ntitle = ['<title>', '']\n", ":3:9: ",
                "a marker may not be empty"},
        BadFile{"a kind without its keys", 0, "00.toml", "[rule]\nkind = 'page'\n", ": ", "'rule.client' is missing"},
        BadFile{"a site that does not exist", 0, "20.toml", "name = 'x'\n", ": ", "there is no site 20"}),
    [](const auto& info) {
        std::string n = info.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(Overrides, EveryBadFileIsNamedAndTheGoodOnesApply) {
    Write("03.toml", "name = 'Mine'\n");
    Write("10.toml", "[rule]\nmarkers = ['', 'x']\n");
    Write("11.toml", "[rule\n");
    Write("11-again.toml", "name = 'Second'\n");
    Write("notes.txt", "not a site file");
    Write("12.toml", "[rule\n");
    const std::vector<std::string> problems = Load();
    // 10, 11 a second time, 12; 03 applies, and "11-again.toml", which sorts
    // before "11.toml", wins.
    ASSERT_EQ(problems.size(), 3u) << ::testing::PrintToString(problems);
    EXPECT_EQ(problems[0].rfind(folder_ + "/10.toml:2:11: ", 0), 0u) << problems[0];
    EXPECT_EQ(problems[1], folder_ + "/11.toml: site 11 is overridden by " + folder_ + "/11-again.toml already");
    EXPECT_EQ(problems[2].rfind(folder_ + "/12.toml:1:", 0), 0u) << problems[2];
    EXPECT_EQ(sites::SiteAt(3).list.name, "Mine");
    EXPECT_EQ(sites::SiteAt(3).source, folder_ + "/03.toml");
    EXPECT_EQ(sites::SiteAt(10).source, "built-in");
    EXPECT_EQ(sites::SiteAt(11).list.name, "Second");
    EXPECT_EQ(sites::SiteAt(12).source, "built-in");
}

// What "sites show N" prints, saved as the override: the same controls and
// the same requests for every case; and the file as shown then (now written
// from the merged keys) once more.
TEST_F(Overrides, ShownFileSavedAsOverrideChangesNothing) {
    char name[16];
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::string> texts;
        for (const sites::Site& site : sites::Registry()) texts.push_back(site.text);
        for (int i = 0; i < sites::kSiteCount; ++i) {
            std::snprintf(name, sizeof name, "%02d.toml", i);
            Write(name, texts[static_cast<size_t>(i)]);
        }
        EXPECT_EQ(Load(), std::vector<std::string>{});
        for (int i = 0; i < sites::kSiteCount; ++i) {
            std::snprintf(name, sizeof name, "%02d.toml", i);
            EXPECT_EQ(sites::SiteAt(i).source, folder_ + "/" + name);
            ExpectSamplesPass(i);
        }
    }
}

// A site moved its marker: the page carries the new one. Without the
// override the parse finds nothing; with it, the address.
TEST_F(Overrides, FollowingAChangedMarkerFixesARowSite) {
    Serve(hosts::DjyeyeSite, "/play/new.html",
          Gbk("<title>新歌在线试听</title><a id=\"play_class\">慢摇</a>\"mediaurl\":\"2018/01/7.m4a\"").str());
    const std::string input = Http(hosts::DjyeyeSite) + "/play/new.html";
    EXPECT_EQ(ParseSite(0, input)->Result(), "");

    Write("00.toml", "[rule]\naddress = ['\"mediaurl\":\"', '\"']\nresult = 'http://mp3.djye.com/{address}'\n");
    ASSERT_EQ(Load(), std::vector<std::string>{});
    auto run = ParseSite(0, input);
    EXPECT_EQ(run->Result(), "http://mp3.djye.com/2018/01/7.m4a");
    EXPECT_EQ(run->Label(controls::Title), "新歌");
    EXPECT_TRUE(run->desktop.Messages().empty());
}

TEST_F(Overrides, FollowingAChangedMarkerFixesACodeSite) {
    Serve(hosts::ToutiaoSite, "/a1/", "<script>var info = {vid:'vnew'};</script>");
    const std::string input = Http(hosts::ToutiaoSite) + "/a1/";
    EXPECT_EQ(ParseSite(17, input)->Result(), "");

    Write("17-toutiao.toml", "[rule]\nvideo_id = [\"vid:'\", \"'\"]\n");
    ASSERT_EQ(Load(), std::vector<std::string>{});
    // The demo API answers the signed request for that id.
    EXPECT_EQ(ParseSite(17, input)->Result(), Http(hosts::ToutiaoSite) + "/media/vnew.mp4");
}

// Markers of a site read as GBK are converted once, when the file is read:
// a Chinese marker finds its text on the GBK page.
TEST_F(Overrides, ChineseMarkersMatchTheGbkPage) {
    Serve(hosts::YaotingSite, "/play/c.html",
          Gbk("<title>曲名</title>地址：\"2018/c.mp3\"").str());
    Write("03.toml", "[rule]\naddress = ['地址：\"', '\"']\n");
    ASSERT_EQ(Load(), std::vector<std::string>{});
    EXPECT_EQ(ParseSite(3, Http(hosts::YaotingSite) + "/play/c.html")->Result(),
              Http(hosts::YaotingMedia) + "/2018/c.mp3");
}

TEST(SiteFiles, EveryBuiltInFileIsClean) {
    ASSERT_EQ(sites::BuiltInFiles().size(), static_cast<size_t>(sites::kSiteCount));
    for (int i = 0; i < sites::kSiteCount; ++i) {
        const sites::SiteLoad load = sites::LoadSiteFile(i, sites::BuiltInFiles()[static_cast<size_t>(i)]);
        EXPECT_EQ(load.errors, std::vector<std::string>{}) << i;
        char prefix[4];
        std::snprintf(prefix, sizeof prefix, "%02d-", i);
        EXPECT_EQ(std::string(sites::BuiltInFiles()[static_cast<size_t>(i)].folder).rfind(prefix, 0), 0u);
    }
}

struct WhichCase {
    const char* input;
    int site;  // -1: none
};

TEST(SiteFiles, WhichSiteAnAddressBelongsTo) {
    const WhichCase cases[] = {
        {"http://www.djye.com/play/46210.html", 0},
        {"https://www.djye.com/play/1.html", 0},
        {"www.djye.com/play/1.html", 0},
        {"djye.com/play/1.html", 0},
        {"m.djye.com/x", 0},
        {"HTTP://WWW.DJYE.COM/PLAY/1.HTML", 0},
        {"  http://www.djye.com/x  ", 0},
        {"http://www.djye.com:8080/x", 0},
        {"http://user:pass@www.djye.com/x", 0},
        {"http://www.djye.com@evil.example/x", -1},
        {"http://evil.example/?next=http://www.djye.com/", -1},
        {"www.djye.com.example/x", -1},
        {"notdjye.com/x", -1},
        {"http://bilibili.com/video/av1/", 18},
        {"http://m.bilibili.com/video/av1/", 18},
        {"https://api.bilibili.com/x", 18},
        {"weibo.com/tv/v/1", 15},
        {"http://service.weibo.com/share", 15},
        {"shenqu.yy.com/play/id_1.html", 11},
        {"yy.com/x", -1},
        {"www.ik123.com/play/26015.html", 9},
        {"144459", -1},
        {"YklkPTQ0NDY1NzY=", -1},
        {"", -1},
        {"http:///x", -1},
        {"http://unknown.example/x", -1},
    };
    for (const WhichCase& c : cases) EXPECT_EQ(sites::WhichSite(c.input), c.site) << c.input;
}

TEST(SiteFiles, HostNames) {
    for (const char* good : {"www.djye.com", "a", "x-1.example", "365yg.com"}) EXPECT_TRUE(sites::IsHostName(good)) << good;
    for (const char* bad : {"", "www.dj ye.com", "-a.com", "a-.com", "a..com", ".com", "com.", "a/b", "a:80", "ü.com",
                            "http://a.com"})
        EXPECT_FALSE(sites::IsHostName(bad)) << bad;
}

}  // namespace
}  // namespace velmo::testing
