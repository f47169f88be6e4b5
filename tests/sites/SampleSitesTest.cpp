// Every site rule against its demo sample page: the controls it fills and
// the requests it sends (order, client, method, host, path and query).
#include <fstream>
#include <sstream>
#include <strings.h>

#include "SiteTestSupport.h"
#include "text/ListAddress.h"

namespace velmo::testing {
namespace {

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Media(const char* name) { return FileBytes(std::string(VELMO_DEMO_MEDIA_DIR) + "/" + name); }

// The header block each client sends for an address, from its rules: the
// session client's default lines, the WinINet-style client's agent and
// completed lines, the request-object client's cookie, the caller's lines
// and its completed lines, and a bare Host line for the plain download.
enum class By { Session, Inet, Object, Plain };

const char* const kOldAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
const char* const kPhoneAgent =
    "Mozilla/5.0 (iPhone; U; CPU iPhone OS 3_0 like Mac OS X; en-us) AppleWebKit/528.18 "
    "(KHTML, like Gecko) Version/4.0 Mobile/7A341 Safari/528.16";

struct Sent {
    By by;
    std::string host;
    std::string target;  // path and query; "" matches any (random parts)
    std::string cookie = {};
    std::string agent = {};  // the caller's own agent line (request object)
};

std::string HeaderBlock(const Sent& s, const std::string& target) {
    const std::string url = "http://" + s.host + target;
    const std::string host = "Host: " + s.host + "\r\n";
    const std::string tail = "Content-Type: application/x-www-form-urlencoded\r\n";
    switch (s.by) {
        case By::Session:
            return host +
                   "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"
                   "Accept: text/html, application/xhtml+xml, */*\r\nAccept-Encoding: gbk, GB2312\r\n"
                   "Accept-Language: zh-cn\r\n" + tail + "Cache-Control: no-cache\r\n";
        case By::Inet:
            return host + "User-Agent: " + kOldAgent + "\r\nAccept: */*\r\nReferer: " + url +
                   "\r\nAccept-Language: zh-cn\r\n" + tail;
        case By::Object:
            return host + (s.cookie.empty() ? "" : "Cookie: " + s.cookie + "\r\n") +
                   (s.agent.empty() ? "" : "User-Agent: " + s.agent + "\r\n") + "Accept: */*\r\nReferer: " +
                   url + "\r\nAccept-Language: zh-cn\r\n" +
                   (s.agent.empty() ? std::string("User-Agent: ") + kOldAgent + "\r\n" : "") + tail;
        case By::Plain:
            return host;
    }
    return {};
}

std::string Describe(const std::vector<demo::RawRequest>& rs) {
    std::string s;
    for (const auto& r : rs) s += r.method + " " + r.HostName() + r.target + "\n" + r.head + "\n";
    return s;
}

void ExpectSent(const demo::RawRequest& r, const Sent& s) {
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.HostName(), s.host);
    if (!s.target.empty()) {
        EXPECT_EQ(r.target, s.target);
    }
    EXPECT_EQ(r.head, HeaderBlock(s, r.target));
    EXPECT_EQ(r.body, "");
}

struct SampleCase {
    int site;
    std::vector<Sent> sent;  // after the notice and the page fetch of 编辑框1
    std::string title = "歌名";
    std::string category = "类别";
    bool picture = false;  // the cover was fetched and shown
};
// Names the case in test listings instead of dumping its bytes.
inline void PrintTo(const SampleCase& c, std::ostream* os) { *os << "site " << c.site; }

std::vector<SampleCase> Cases() {
    using namespace hosts;
    return {
        {0, {{By::Plain, DjyeyePicture, "/user/bf/46210.jpg"}}, "夜店舞曲 慢摇串烧", "慢摇舞曲", true},
        {1, {{By::Plain, DjhaihaiPicture, "/xingxiang/38721.jpg"}}, "酒吧串烧 嗨到爆 - dj嗨嗨网", "中文串烧", true},
        {2, {{By::Plain, DjshuijingPicture, "/avatars/55120.jpg"}}, "伤感中文慢摇", "水晶dj网", true},
        {3, {}, "全中文慢摇串烧", "DJ要听舞曲网", false},
        {4, {{By::Plain, YaotouSite, "/upload/xingxiang/7766.jpg"}}, "劲爆摇头串烧", "摇头舞曲", true},
        {5, {{By::Object, QingfengPage, "/play/144459.html"},
             {By::Object, QingfengMedia, "/mp4/2017/08/144459_f3a9.mp4", "", kPhoneAgent}}},
        {6, {{By::Object, HunyinSite, "/play/2238.html"}}},
        {7, {{By::Object, YuleSite, "/downShow.asp?id=317885"}}},
        {8, {{By::Object, MeipaiSite, "/square/13"}}},
        {9, {{By::Session, IkPicture, "/i/c.php"},
             {By::Session, IkSite, "/play/26015.html"},
             {By::Session, IkSite, "/_sys_vw.vhtml?js=yes"},
             {By::Session, IkSite, "/play/26015.html"}}},
        {10, {{By::Inet, KuaishouSite, "/photo/5219/3xhq8fz"}}},
        {11, {{By::Object, YySite, "/play/id_1001.html"}}},
        {12, {{By::Inet, XiaohaSite, "/v/ZqHh5kT.html"}}},
        {13, {{By::Inet, MiaopaiSite, "/show/Ab3dEf__.htm"}}},
        {14, {{By::Object, WeilukeSite, "/mobile/index/show/qs/YklkPTQ0NDY1NzY="}}},
        {15, {{By::Object, WeiboSite, "/tv/v/F1a2b3c", std::string("SUB=") + WeiboSubCookie}}},
        {16, {{By::Object, BudejieSite, "/detail-25932175.html"}}},
        {17, {{By::Inet, ToutiaoSite, "/a6423357218765128194/"}, {By::Inet, ToutiaoVideoApi, ""}}},
        {18, {{By::Inet, BilibiliApi,
               "/playurl?callback=cb&aid=8901585&page=1&platform=html5&quality=1&vtype=mp4&type=jsonp"
               "&cb=cb&_=1488534177835"}}},
        {19, {{By::Inet, PeiyinxiuSite, "/m/127706"}}},
    };
}

class SampleSites : public SiteTest, public ::testing::WithParamInterface<SampleCase> {};

TEST_P(SampleSites, ParsesTheSamplePage) {
    const SampleCase& c = GetParam();
    const demo::Sample& sample = demo::Samples()[static_cast<size_t>(c.site)];
    ASSERT_EQ(sample.site, c.site);

    auto run = ParseSite(c.site, sample.input);

    EXPECT_EQ(run->Result(), sample.expected);
    EXPECT_EQ(run->Label("透明标签1"), c.title);
    EXPECT_EQ(run->Label("透明标签2"), c.category);
    if (c.picture) {
        EXPECT_EQ(run->form.Picture().str(), Media("cover.jpg"));
    } else {
        EXPECT_TRUE(run->form.PictureIsDefault());
    }
    EXPECT_FALSE(run->desktop.ExitCode());
    EXPECT_EQ(run->desktop.Messages().size(), c.site == 17 ? 1u : 0u);

    // The notice, then the page of 编辑框1 through the session client (a
    // bare code or an address without scheme is no address to it and goes
    // nowhere), then the rule's own requests.
    std::vector<Sent> sent = {{By::Inet, hosts::UpdateBlog, hosts::UpdatePagePath}};
    if (sample.input.rfind("http://", 0) == 0) {
        size_t slash = sample.input.find('/', 7);
        sent.push_back({By::Session, sample.input.substr(7, slash - 7), sample.input.substr(slash)});
    }
    sent.insert(sent.end(), c.sent.begin(), c.sent.end());
    auto rs = Requests();
    SCOPED_TRACE(Describe(rs));
    ASSERT_EQ(rs.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectSent(rs[i], sent[i]);
    }
}

std::string CaseName(const ::testing::TestParamInfo<SampleCase>& info) {
    return "Site" + std::to_string(info.param.site);
}

INSTANTIATE_TEST_SUITE_P(AllTwenty, SampleSites, ::testing::ValuesIn(Cases()), CaseName);

TEST_F(SiteTest, MeipaiFillsTheListWithDecodableTilesInPageOrder) {
    auto run = std::make_unique<RunRecord>();
    PrepareForm(*run, 8, demo::Samples()[8].input);
    run->form.SetText("编辑框2", "http://before/");
    Parse(*run);
    Parse(*run);  // the second run replaces the rows of the first

    const char* ids[] = {"770185343", "770212861", "770230519"};
    ASSERT_EQ(run->form.ListRows().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const auto& row = run->form.ListRows()[i];
        EXPECT_EQ(row[1].str(), ids[i]);
        EXPECT_EQ(DecodeListAddress(row[0]).str(), Http(hosts::MeipaiSite) + "/media/" + ids[i] + ".mp4");
        EXPECT_TRUE(row[2].empty());
    }
    // The block writes no address: the box keeps the previous run's.
    EXPECT_EQ(run->Result(), "http://before/");
}

TEST_F(SiteTest, QingfengStoresTheMediaInTheDownloadFolder) {
    auto run = ParseSite(5, "144459");
    const std::string path = downloads_ + "/144459.mp4";
    EXPECT_EQ(run->files, std::vector<std::string>{path});
    EXPECT_EQ(FileBytes(path), Media("sample.mp4"));

    // A second run overwrites the file and leaves nothing else behind.
    ParseSite(5, "144459");
    EXPECT_EQ(DownloadedFiles(), std::vector<std::string>{"144459.mp4"});
}

TEST_F(SiteTest, WeiboSendsItsCookieAndDecodesPercentsWithoutConversion) {
    // Marker in capitals, a UTF-8 percent sequence that must stay raw bytes.
    Serve(hosts::WeiboSite, "/tv/v/CAPS",
          "<div action-data=\"type=feedvideo&VIDEO_SRC=http%3A%2F%2Fweibo.com%2F%E8%A7%86.mp4\"></div>");
    auto run = ParseSite(15, Http(hosts::WeiboSite) + "/tv/v/CAPS");
    EXPECT_EQ(run->form.GetText("编辑框2").str(), "http://weibo.com/\xE8\xA7\x86.mp4");
    EXPECT_EQ(Requests().back().Header("Cookie"), std::string("SUB=") + hosts::WeiboSubCookie);
}

TEST_F(SiteTest, YulePercentDecodesUtf8IntoGbk) {
    auto run = ParseSite(7, "317885");
    // 舞曲 arrives as six UTF-8 bytes in percent form and leaves as four GBK bytes.
    EXPECT_EQ(run->form.GetText("编辑框2").str(), Gbk(demo::Samples()[7].expected).str());
    EXPECT_NE(run->form.GetText("编辑框2").str().find("\xCE\xE8\xC7\xFA"), std::string::npos);
}

}  // namespace
}  // namespace velmo::testing
