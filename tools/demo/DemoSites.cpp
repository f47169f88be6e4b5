// The sample pages, APIs and media of the demo. Every host comes from the
// program's host table; the pages carry the markers the rules look for, in
// the character set each site uses (GBK with a gb2312 meta tag, or UTF-8).
#include "DemoSites.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>

#include "base/CodePage.h"
#include "script/JiamiEncoder.h"
#include "sites/Hosts.h"
#include "sites/Sites.h"
#include "text/Codecs.h"
#include "text/ListAddress.h"
#include "text/TextOps.h"

namespace velmo::demo {

namespace h = velmo::hosts;

namespace {

std::string Http(const char* host) { return std::string("http://") + host; }

std::string Base64(std::string_view in) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += abc[v >> 18];
        out += abc[(v >> 12) & 63];
        out += abc[(v >> 6) & 63];
        out += abc[v & 63];
    }
    if (i < in.size()) {
        unsigned v = (unsigned char)in[i] << 16;
        if (i + 1 < in.size()) v |= (unsigned char)in[i + 1] << 8;
        out += abc[v >> 18];
        out += abc[(v >> 12) & 63];
        out += i + 1 < in.size() ? abc[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

RawResponse Html(std::string body, const char* charset = "utf-8") {
    RawResponse r;
    r.contentType = std::string("text/html; charset=") + charset;
    r.body = std::move(body);
    return r;
}

// A page written in UTF-8 here and served in GBK, as the Chinese sites do.
RawResponse GbkHtml(std::string_view utf8) { return Html(Gbk(utf8).str(), "gb2312"); }

RawResponse NotFound() {
    RawResponse r;
    r.status = 404;
    r.body = "<html><body><h1>404 Not Found</h1></body></html>";
    return r;
}

// ---- the sample inputs and the values the pages carry -------------------

const char* const kQingfengKey = "vvvdj_qf";
const char* const kQingfengPlain = "2017/08/144459_f3a9";
const char* const kToutiaoVideo = "v02004130000bbo5tmlr2c7omcl82c00";
const char* const kMeipaiIds[3] = {"770185343", "770212861", "770230519"};

std::string MeipaiVideoAddress(const char* id) {
    return Http(h::MeipaiSite) + "/media/" + id + ".mp4";
}

// ---- pages ----------------------------------------------------------------

std::string DjyeyePage() {
    return std::string(
               "<!DOCTYPE html><html><head>"
               "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
               "<title>夜店舞曲 慢摇串烧在线试听 - dj耶耶网</title></head><body>\n"
               "<div class=\"play_info\"><img src=\"") +
           Http(h::DjyeyePicture) +
           "/user/bf/46210.jpg\" alt=\"cover\">\n"
           "<p>分类：<a href=\"/list/1.html\" id=\"play_class\">慢摇舞曲</a></p></div>\n"
           "<script>var song = {\"id\":46210,\"playurl\":\"2017/06/46210\",\"title\":\"夜店舞曲\"};"
           "</script>\n</body></html>\n";
}

std::string DjhaihaiPage() {
    return std::string(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
               "<title>酒吧串烧 嗨到爆 - dj嗨嗨网</title></head><body>\n"
               "<dl><dt><img src=\"") +
           Http(h::DjhaihaiPicture) +
           "/xingxiang/38721.jpg\"></dt>\n"
           "<dd>分类：<a href=/list/3.html target=_blank>中文串烧</a></dd></dl>\n"
           "<script>var s_str=\"" +
           Http(h::DjhaihaiMix) + "/mix\"; var danceurl=s_str+\"/2017/38721.mp3\";</script>\n"
                                  "</body></html>\n";
}

std::string DjshuijingPage() {
    return std::string(
               "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
               "<title>dj水晶网</title></head><body>\n<img src=\"") +
           Http(h::DjshuijingPicture) +
           "/avatars/55120.jpg\">\n"
           "<script>jwplayer(\"player\").setup({ name: '伤感中文慢摇', file: 'music/2017/55120', "
           "width: 480 });</script>\n</body></html>\n";
}

std::string YaotingPage() {
    return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
           "<title>全中文慢摇串烧</title></head><body>\n"
           "<script type=\"text/javascript\">var danceId = 1088; "
           "var danceFilePath = \"dance/2017/1088.mp3\";</script>\n</body></html>\n";
}

std::string YaotouPage() {
    return std::string(
               "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
               "<title>劲爆摇头串烧|DJ摇头站</title></head><body>\n"
               "<div class=\"info\"><a href=\"/list/2.html\" target=_blank>摇头舞曲</a>\n"
               "<img src=\"/upload/xingxiang/7766.jpg\"></div>\n"
               "<script>var s_bstr='") +
           Http(h::YaotouSite) +
           "/music/';\nvar righturl=\"2017/7766.mp3\";</script>\n</body></html>\n";
}

std::string QingfengPage() {
    std::string enc = JiamiEncode(Text(kQingfengPlain), Text(kQingfengKey)).str();
    return std::string(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>清风dj网</title></head>"
               "<body>\n<script type=\"text/javascript\">var x = new Player();\n"
               "x.O000O0OO0O0OO('") +
           enc + "','" + kQingfengKey + "','144459');</script>\n</body></html>\n";
}

std::string HunyinPage() {
    return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
           "</head><body>\r\n<script language=\"javascript\">\r\n"
           "var Dj95_id=\"2238\";\r\nvar Dj95_wma=\"/2017/2238.mp4\";\r\n</script>\r\n</body></html>\r\n";
}

std::string YulePage() {
    return std::string("<html><head><meta charset=\"utf-8\"></head><body>\n<audio controls>"
                       "<source src=\"") +
           Http(h::YuleSite) +
           "/music/%E8%88%9E%E6%9B%B2317885.mp3\" type=\"audio/mpeg\"></audio>\n</body></html>\n";
}

std::string MeipaiPage() {
    std::string page =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>美拍-热门</title></head><body>\n"
        "<ul id=\"mediasList\">\n";
    const char* titles[3] = {"跳舞的小猫", "海边日落", "街头吉他"};
    for (int i = 0; i < 3; ++i) {
        page += std::string("<li class=\"pr no-select loading  J_media_list_item\" data-id=\"") +
                kMeipaiIds[i] + "\" data-video=\"" +
                EncodeListAddress(MeipaiVideoAddress(kMeipaiIds[i]), i) + "\">\n" +
                "  <img src=\"" + Http(h::MeipaiSite) + "/media/" + kMeipaiIds[i] +
                ".jpg\" alt=\"" + titles[i] + "\">\n  <p class=\"feed-desc\">" + titles[i] +
                "</p>\n</li>\n";
    }
    return page + "</ul>\n</body></html>\n";
}

std::string IkPage() {
    return "<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
           "<TITLE>DJ小鱼儿 - 夜店串烧 - ik123深港DJ</TITLE><meta name=\"keywords\" "
           "content=\"DJ小鱼儿 - 夜店串烧\" /><meta name=\"description\" content=\"ik123深港DJ舞曲网\" />"
           "</HEAD><BODY>\n<script>var id=26015;var furl=\"26015/dj_xiaoyuer.flv\";</script>\n"
           "</BODY></HTML>\n";
}

std::string UtfPage(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head><body>\n" + body + "\n</body></html>\n";
}

}  // namespace

// ---- samples ----------------------------------------------------------------

const std::vector<Sample>& Samples() {
    static const std::vector<Sample> samples = {
        {0, Http(h::DjyeyeSite) + "/play/46210.html", Http(h::DjyeyeMedia) + "/2017/06/46210.m4a"},
        {1, Http(h::DjhaihaiSite) + "/dance/play/id/38721.html", Http(h::DjhaihaiMix) + "/mix/2017/38721.mp3"},
        {2, Http(h::DjshuijingSite) + "/play/55120.html",
         Http(h::DjshuijingMediaCache) + "/djmusic/music/2017/55120.mp4"},
        {3, Http(h::YaotingSite) + "/play/1088.html", Http(h::YaotingMedia) + "/dance/2017/1088.mp3"},
        {4, Http(h::YaotouSite) + "/play/7766.html", Http(h::YaotouSite) + "/music/2017/7766.mp3"},
        {5, "144459", Http(h::QingfengMedia) + "/mp4/" + kQingfengPlain + ".mp4"},
        {6, Http(h::HunyinSite) + "/play/2238.html", Http(h::HunyinMedia) + ":81/mp4/2017/2238.mp4"},
        {7, "317885", Http(h::YuleSite) + "/music/舞曲317885.mp3"},
        {8, Http(h::MeipaiSite) + "/square/13", ""},
        {9, std::string(h::IkSite) + "/play/26015.html",
         Http(h::IkSite) + "/mp3/2017/26015/dj_xiaoyuer.ik?vsid=8f2a61c0&name=" + h::IkNameTag + "\r\n\r\n"},
        {10, Http(h::KuaishouSite) + "/photo/5219/3xhq8fz", Http(h::KuaishouSite) + "/upic/2017/3xhq8fz.mp4"},
        {11, Http(h::YySite) + "/play/id_1001.html", Http(h::YySite) + "/works/1001.mp4"},
        {12, Http(h::XiaohaSite) + "/v/ZqHh5kT.html", Http(h::MiaopaiStream) + "/stream/ZqHh5kT.mp4"},
        {13, Http(h::MiaopaiSite) + "/show/Ab3dEf__.htm", Http(h::MiaopaiStream) + "/stream/Ab3dEf__.mp4"},
        {14, "YklkPTQ0NDY1NzY=", Http(h::WeilukeSite) + "/video/444657.mp4"},
        {15, Http(h::WeiboSite) + "/tv/v/F1a2b3c", Http(h::WeiboSite) + "/media/F1a2b3c.mp4?label=mp4_hd"},
        {16, Http(h::BudejieSite) + "/detail-25932175.html", Http(h::BudejieSite) + "/video/25932175.mp4"},
        {17, Http(h::ToutiaoSite) + "/a6423357218765128194/",
         Http(h::ToutiaoSite) + "/media/" + kToutiaoVideo + ".mp4"},
        {18, Http(h::BilibiliSite) + "/video/av8901585/", Http(h::BilibiliSite) + "/media/av8901585.mp4"},
        {19, Http(h::PeiyinxiuSite) + "/m/127706", Http(h::PeiyinxiuSite) + "/media/127706.mp4"},
    };
    return samples;
}

std::string EncodeListAddress(const std::string& address, int seed) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const std::string clean = Base64(address);
    const int n = static_cast<int>(clean.size());
    // d1 >= 5 keeps the decimal header value at four hexadecimal digits.
    const int d1 = 5 + seed % 5, d2 = 2 + seed % 3, d3 = 4 + seed % 4, d4 = 1 + seed % 3;
    char header[8];
    std::snprintf(header, sizeof header, "%04X", d1 * 1000 + d2 * 100 + d3 * 10 + d4);
    std::string reversed(header, 4);
    std::reverse(reversed.begin(), reversed.end());
    // Junk runs must not occur again after their place, or decoding would
    // remove those bytes too: try junk until the value decodes back.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string junk1, junk2;
        for (int i = 0; i < d2; ++i) junk1 += abc[(seed * 31 + attempt * 7 + i * 13) % 62];
        for (int i = 0; i < d4; ++i) junk2 += abc[(seed * 17 + attempt * 11 + i * 5 + 3) % 62];
        std::string body = clean.substr(0, n - d3) + junk2 + clean.substr(n - d3);
        body = body.substr(0, d1) + junk1 + body.substr(d1);
        std::string value = reversed + body;
        if (DecodeListAddress(Text(value)).str() == address) return value;
    }
    return reversed + clean;
}

// ---- media -------------------------------------------------------------------

MediaFiles MediaFiles::Load(const std::string& folder) {
    MediaFiles m;
    m.mp4 = ReadFile(folder + "/sample.mp4");
    m.m4a = ReadFile(folder + "/sample.m4a");
    m.mp3 = ReadFile(folder + "/sample.mp3");
    m.flv = ReadFile(folder + "/sample.flv");
    m.jpg = ReadFile(folder + "/cover.jpg");
    return m;
}

// ---- the server -------------------------------------------------------------

DemoSites::DemoSites(MediaFiles media) : media_(std::move(media)) {}

void DemoSites::SetVersions(std::string latest, std::string history) {
    std::lock_guard lock(mutex_);
    latest_ = std::move(latest);
    history_ = std::move(history);
}

void DemoSites::SetNoticeAvailable(bool available) {
    std::lock_guard lock(mutex_);
    noticeAvailable_ = available;
}

void DemoSites::Override(const std::string& host, const std::string& path, RawResponse r) {
    std::lock_guard lock(mutex_);
    overrides_[{host, path}] = std::move(r);
}

void DemoSites::ClearOverrides() {
    std::lock_guard lock(mutex_);
    overrides_.clear();
}

RawResponse DemoSites::Answer(const RawRequest& req) {
    {
        std::lock_guard lock(mutex_);
        auto it = overrides_.find({req.HostName(), req.path});
        if (it != overrides_.end()) return it->second;
    }
    if (req.HostName() == h::UpdateBlog) return Notice(req);
    if (auto m = Media(req)) return *m;
    return Page(req);
}

RawResponse DemoSites::Notice(const RawRequest& req) {
    std::lock_guard lock(mutex_);
    const std::string path = h::UpdatePagePath;
    if (!noticeAvailable_ || (req.path != path && req.path != path + "/")) return NotFound();
    return GbkHtml(
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
        "<title>Velmo 更新公告</title></head><body>\n"
        "<div class=\"blog-body\"><p>Velmo视频音乐解析下载 更新公告</p>\n"
        "<div class=\"ver\">最新版本：" + latest_ + "</div>\n"
        "<div class=\"ver\">历史版本：" + history_ + "</div>\n</div></body></html>\n");
}

std::optional<RawResponse> DemoSites::Media(const RawRequest& req) {
    auto ends = [&](const char* ext) {
        std::string_view p = req.path, e = ext;
        return p.size() >= e.size() && p.substr(p.size() - e.size()) == e;
    };
    RawResponse r;
    if (ends(".mp4")) r.contentType = "video/mp4", r.body = media_.mp4;
    else if (ends(".m4a")) r.contentType = "audio/mp4", r.body = media_.m4a;
    else if (ends(".mp3") || ends(".ik")) r.contentType = "audio/mpeg", r.body = media_.mp3;
    else if (ends(".flv")) r.contentType = "video/x-flv", r.body = media_.flv;
    else if (ends(".jpg")) r.contentType = "image/jpeg", r.body = media_.jpg;
    else return std::nullopt;
    // Known hosts only: anything else is a miss like on the real web.
    for (const sites::Site& s : sites::Registry())
        for (std::string_view host : s.hosts)
            if (req.HostName() == host) return r;
    return NotFound();
}

RawResponse DemoSites::Page(const RawRequest& req) {
    const std::string host = req.HostName();
    const std::string& p = req.path;
    using Route = std::function<std::optional<RawResponse>()>;
    const std::map<std::string, Route> routes = {
        {h::DjyeyeSite, [&]() -> std::optional<RawResponse> {
             if (p == "/play/46210.html") return GbkHtml(DjyeyePage());
             return std::nullopt;
         }},
        {h::DjhaihaiSite, [&]() -> std::optional<RawResponse> {
             if (p == "/dance/play/id/38721.html") return Html(DjhaihaiPage());
             return std::nullopt;
         }},
        {h::DjshuijingSite, [&]() -> std::optional<RawResponse> {
             if (p == "/play/55120.html") return GbkHtml(DjshuijingPage());
             return std::nullopt;
         }},
        {h::YaotingSite, [&]() -> std::optional<RawResponse> {
             if (p == "/play/1088.html") return GbkHtml(YaotingPage());
             return std::nullopt;
         }},
        {h::YaotouSite, [&]() -> std::optional<RawResponse> {
             if (p == "/play/7766.html") return GbkHtml(YaotouPage());
             return std::nullopt;
         }},
        {h::QingfengPage, [&]() -> std::optional<RawResponse> {
             if (p == "/play/144459.html") return Html(QingfengPage());
             return std::nullopt;
         }},
        {h::HunyinSite, [&]() -> std::optional<RawResponse> {
             if (p == "/play/2238.html") return GbkHtml(HunyinPage());
             return std::nullopt;
         }},
        {h::YuleSite, [&]() -> std::optional<RawResponse> {
             if (p == "/downShow.asp" && req.QueryValue("id") == "317885") return Html(YulePage());
             return std::nullopt;
         }},
        {h::MeipaiSite, [&]() -> std::optional<RawResponse> {
             if (p == "/square/13") return Html(MeipaiPage());
             return std::nullopt;
         }},
        {h::IkPicture, [&]() -> std::optional<RawResponse> {
             if (p == "/i/c.php")
                 return Html(std::string("var ik123=\"mp3/2017/\"; var ikdj=\"") + h::IkSite + "\";",
                             "gb2312");
             return std::nullopt;
         }},
        {h::IkSite, [&]() -> std::optional<RawResponse> {
             if (p == "/play/26015.html") return GbkHtml(IkPage());
             if (p == "/_sys_vw.vhtml" && req.QueryValue("js") == "yes")
                 return Html("var VW_VSID=\"8f2a61c0\";", "gb2312");
             return std::nullopt;
         }},
        {h::KuaishouSite, [&]() -> std::optional<RawResponse> {
             if (p == "/photo/5219/3xhq8fz")
                 return Html(UtfPage("快手", "<div class=\"player\"><video src=\"" + Http(h::KuaishouSite) +
                                                  "/upic/2017/3xhq8fz.mp4\" poster=\"/upic/3xhq8fz.jpg\" "
                                                  "controls></video></div>"));
             return std::nullopt;
         }},
        {h::YySite, [&]() -> std::optional<RawResponse> {
             if (p == "/play/id_1001.html")
                 return Html(UtfPage("YY神曲", "<script>var songInfo = {songId:1001,worksUrl:\"" +
                                                   Http(h::YySite) + "/works/1001.mp4\",title:\"神曲\"};</script>"));
             return std::nullopt;
         }},
        {h::XiaohaSite, [&]() -> std::optional<RawResponse> {
             if (p == "/v/ZqHh5kT.html")
                 return Html(UtfPage("小咖秀", std::string("<a class=\"share-weibo\" href=\"") +
                                                    Http(h::ShareService) + "/send/?webid=weixin&url=https://" +
                                                    h::XiaohaVideo + "/v/ZqHh5kT.html&title=" +
                                                    "%E5%B0%8F%E5%92%96%E7%A7%80\">分享</a>"));
             return std::nullopt;
         }},
        {h::MiaopaiSite, [&]() -> std::optional<RawResponse> {
             if (p == "/show/Ab3dEf__.htm")
                 return Html(UtfPage("秒拍", std::string("<a href=\"") + Http(h::ShareService) +
                                                 "/share/share.php?title=miaopai&url=" + Http(h::MiaopaiSite) +
                                                 "/show/Ab3dEf__.htm&pic=x\">微博</a>"));
             return std::nullopt;
         }},
        {h::WeilukeSite, [&]() -> std::optional<RawResponse> {
             if (p == "/mobile/index/show/qs/YklkPTQ0NDY1NzY=")
                 return Html(UtfPage("微录客", "<script>\r\ncreatePlayer('" + Http(h::WeilukeSite) +
                                                    "/video/444657.mp4',_autoPlay);\r\n</script>"));
             return std::nullopt;
         }},
        {h::WeiboSite, [&]() -> std::optional<RawResponse> {
             if (p != "/tv/v/F1a2b3c") return std::nullopt;
             // Without its SUB cookie the site sends visitors elsewhere.
             if (req.Header("Cookie").find("SUB=") == std::string::npos)
                 return Html(UtfPage("Sina Visitor System", "<p>visitor</p>"));
             return Html(UtfPage("微博视频",
                                 "<div class=\"weibo_player\" action-data=\"type=feedvideo&objectid=1034:F1a2b3c"
                                 "&video_src=http%3A%2F%2Fweibo.com%2Fmedia%2FF1a2b3c.mp4%3Flabel%3Dmp4_hd\">"
                                 "</div>"));
         }},
        {h::BudejieSite, [&]() -> std::optional<RawResponse> {
             if (p == "/detail-25932175.html")
                 return Html(UtfPage("百思不得姐", "<div class=\"j-video\" data-mp4=\"" + Http(h::BudejieSite) +
                                                       "/video/25932175.mp4\"></div>"));
             return std::nullopt;
         }},
        {h::ToutiaoSite, [&]() -> std::optional<RawResponse> {
             if (p == "/a6423357218765128194/")
                 return Html(UtfPage("今日头条", std::string("<script>var tt_video = {videoid:'") +
                                                     kToutiaoVideo + "', vid: 1};</script>"));
             return std::nullopt;
         }},
        {h::ToutiaoVideoApi, [&]() -> std::optional<RawResponse> {
             const std::string prefix = "/video/urls/v/1/toutiao/mp4/";
             if (p.rfind(prefix, 0) != 0) return std::nullopt;
             std::string id = p.substr(prefix.size());
             std::string r = req.QueryValue("r");
             std::string signedPath = p + "?r=" + r;
             std::string expected = std::to_string(TextCrc32(Text(signedPath)));
             std::string callback = req.QueryValue("callback");
             if (r.size() != 16 || req.QueryValue("s") != expected)
                 return Html(callback + "({\"code\":2,\"message\":\"error signature\"})", "utf-8");
             if (id.empty()) return Html(callback + "({\"code\":1,\"message\":\"video not found\"})", "utf-8");
             std::string media = Base64(Http(h::ToutiaoSite) + "/media/" + id + ".mp4");
             return Html(callback + "({\"code\":0,\"data\":{\"video_id\":\"" + id +
                             "\",\"video_list\":{\"video_1\":{\"definition\":\"360p\",\"main_url\":\"" + media +
                             "\"}}}})",
                         "utf-8");
         }},
        {h::BilibiliSite, [&]() -> std::optional<RawResponse> {
             if (p.rfind("/video/av", 0) == 0) return Html(UtfPage("哔哩哔哩", "<div id=\"bofqi\"></div>"));
             return std::nullopt;
         }},
        {h::BilibiliApi, [&]() -> std::optional<RawResponse> {
             if (p != "/playurl") return std::nullopt;
             std::string aid = req.QueryValue("aid");
             std::string cb = req.QueryValue("cb");
             if (aid.empty() || aid.find_first_not_of("0123456789") != std::string::npos)
                 return Html(cb + "({\"code\":-404,\"message\":\"not found\"})", "utf-8");
             return Html(cb + "({\"from\":\"local\",\"format\":\"mp4\",\"durl\":[{\"order\":1,"
                              "\"length\":2000,\"url\":\"http:\\/\\/" + h::BilibiliSite + "\\/media\\/av" + aid +
                             ".mp4\",\"backup_url\":[]}]})",
                         "utf-8");
         }},
        {h::PeiyinxiuSite, [&]() -> std::optional<RawResponse> {
             if (p == "/m/127706")
                 return Html(UtfPage("配音秀", "<script>var player = {lmurl: '" + Http(h::PeiyinxiuSite) +
                                                   "/media/127706.mp4', title: '配音'};</script>"));
             return std::nullopt;
         }},
    };
    auto it = routes.find(host);
    if (it != routes.end())
        if (auto r = it->second()) return *r;
    return NotFound();
}

DemoServer::DemoServer(const std::string& mediaFolder) : sites_(MediaFiles::Load(mediaFolder)) {}

bool DemoServer::Start(int port) {
    try {
        server_ = std::make_unique<test::RawHttpServer>(
            [this](const RawRequest& req) { return ToReply(req, sites_.Answer(req)); }, nullptr, port);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace velmo::demo
