// The twenty sites. To change a site's markers or examples, change its entry
// here (and its sample folder, named by `samples`).
#include "sites/Sites.h"

#include <array>

#include "sites/ApiSites.h"
#include "sites/Hosts.h"
#include "sites/MusicSites.h"
#include "sites/VideoSites.h"

namespace velmo::sites {

namespace {

using namespace hosts;

Text Http(const char* host) { return Text("http://") + host; }

const std::array<Site, kSiteCount>& Table() {
    static const std::array<Site, kSiteCount> table = {{
        {.list = {.name = "dj耶耶网", .host = DjyeyeSite, .tail = " "},
         .hosts = {DjyeyeSite, DjyeyePicture, DjyeyeMedia},
         .help = {HelpGroup::Music, 1, "dj耶耶网格式：", "http://", DjyeyeSite, "/player/21999.htm"},
         .rule = MusicRow{.address = {"\"playurl\":\"", "\""}, .host = DjyeyeMedia, .path = "/",
                          .suffix = ".m4a", .pictureMarkers = Markers{"user/bf/", ".jpg"},
                          .pictureHost = DjyeyePicture, .picturePath = "/user/bf/", .pictureSuffix = ".jpg",
                          .title = {"<title>", "在线试听"}, .category = {"id=\"play_class\">", "</a>"}},
         .samples = "00-djyeye"},
        {.list = {.name = "dj嗨嗨网", .host = DjhaihaiSite},
         .hosts = {DjhaihaiSite, DjhaihaiPicture, DjhaihaiMix},
         .help = {HelpGroup::Music, 0, "dj嗨嗨网格式：", "http://", DjhaihaiSite, "/dance/play/349093.html"},
         .rule = MusicRow{.address = {"s_str+\"", "\""}, .host = DjhaihaiMix, .path = "/mix",
                          .pictureMarkers = Markers{"xingxiang/", ".jpg"}, .pictureHost = DjhaihaiPicture,
                          .picturePath = "/xingxiang/", .pictureSuffix = ".jpg", .title = {"<title>", "</title>"},
                          .category = {".html target=_blank>", "</a></dd>"}},
         .samples = "01-djhaihai"},
        {.list = {.name = "dj水晶网", .host = DjshuijingSite},
         .hosts = {DjshuijingSite, DjshuijingPicture, DjshuijingMediaCache},
         .help = {HelpGroup::Music, 2, "dj水晶网格式：", "http://", DjshuijingSite, "/m/113412/"},
         .rule = MusicRow{.address = {"file: '", "'"}, .host = DjshuijingMediaCache, .path = "/djmusic/",
                          .suffix = ".mp4", .pictureMarkers = Markers{"avatars/", ".jpg"},
                          .pictureHost = DjshuijingPicture, .picturePath = "/avatars/", .pictureSuffix = ".jpg",
                          .title = {"name: '", "'"}, .fixedCategory = "水晶dj网"},
         .samples = "02-djshuijing"},
        {.list = {.name = "要听舞曲网", .host = YaotingSite},
         .hosts = {YaotingSite, YaotingMedia},
         .help = {HelpGroup::Music, 4, "要听舞曲网格式：", "http://", YaotingSite, "/mp3/dj187808.html"},
         .rule = MusicRow{.address = {"var danceFilePath = \"", "\""}, .host = YaotingMedia, .path = "/",
                          .title = {"<title>", "</title>"}, .fixedCategory = "DJ要听舞曲网"},
         .samples = "03-yaoting"},
        // 编辑框2 is S followed by A; P carries its own extension.
        {.list = {.name = "DJ摇头站", .host = YaotouSite},
         .hosts = {YaotouSite},
         .help = {HelpGroup::Music, 3, "DJ摇头站格式：", "http://", YaotouSite, "/dj200233.html"},
         .rule = MusicRow{.address = {"var righturl=\"", "\""}, .prefixMarkers = Markers{"var s_bstr='", "';"},
                          .pictureMarkers = Markers{"xingxiang/", "\""}, .pictureHost = YaotouSite,
                          .picturePath = "/upload/xingxiang/", .title = {"<title>", "|"},
                          .category = {"target=_blank>", "</a>"}},
         .samples = "04-yaotou"},
        {.list = {.name = "清风dj网", .host = QingfengPage},
         .hosts = {QingfengPage, QingfengMedia},
         .help = {HelpGroup::Music, 6, "清风dj网格式：", nullptr, nullptr, "144459"},
         .rule = SiteBlock(QingfengBlock),
         .samples = "05-qingfeng"},
        {.list = {.name = "DJ混音舞曲网", .host = HunyinSite},
         .hosts = {HunyinSite, HunyinMedia},
         .help = {HelpGroup::Music, 7, "DJ混音舞曲网格式：", "http://", HunyinSite, "/p/30834.html"},
         .rule = SiteBlock(HunyinBlock),
         .samples = "06-hunyin"},
        {.list = {.name = "dj娱乐网", .host = YuleSite},
         .hosts = {YuleSite},
         .help = {HelpGroup::Music, 5, "dj娱乐网格式：", nullptr, nullptr, "317885"},
         .rule = SiteBlock(YuleBlock),
         .samples = "07-yule"},
        {.list = {.name = "美拍视频", .host = MeipaiSite},
         .hosts = {MeipaiSite},
         .help = {HelpGroup::Video, 2, "美拍格式：", "http://", MeipaiSite, "/media/685869793"},
         .rule = SiteBlock(MeipaiBlock),
         .samples = "08-meipai"},
        {.list = {.name = "ik深港dj网", .host = IkSite},
         .hosts = {IkSite, IkPicture},
         .help = {HelpGroup::Music, 8, "ik深港dj网格式：", "http://", IkSite, "/mp3-dj/ik123_10698.html"},
         .rule = SiteBlock(IkBlock),
         .samples = "09-ik123"},
        {.list = {.name = "快手视频", .host = KuaishouSite},
         .hosts = {KuaishouSite},
         .help = {HelpGroup::Video, 3, "快手格式：", "https://", KuaishouSite, "/photo/307877782/1822200804"},
         .rule = VideoRow{.client = PageClient::Inet, .left = "<video src=\"", .right = "\""},
         .samples = "10-kuaishou"},
        {.list = {.name = "YY神曲", .host = YySite},
         .hosts = {YySite},
         .help = {HelpGroup::Video, 6, "YY神曲格式：", "http://", YySite, "/play/id_1134094401301923854.html"},
         .rule = VideoRow{.client = PageClient::Object, .left = "worksUrl:\"", .right = "\","},
         .samples = "11-yy"},
        // Its share links go through the weibo share service.
        {.list = {.name = "小哈秀", .host = XiaohaSite},
         .hosts = {XiaohaSite, ShareService, MiaopaiStream},
         .help = {HelpGroup::Video, 5, "小哈秀格式：", "http://", XiaohaSite, "/v/PATgLpiDaEakLkdRmhYnGg__.html"},
         .rule = VideoRow{.client = PageClient::Inet,
                          .left = Text("href=\"") + Http(ShareService) + "/send/?webid=weixin&url=https://" + XiaohaVideo + "/v/",
                          .right = ".html&", .prefixControl = controls::StreamPrefix5, .suffix = ".mp4"},
         .samples = "12-xiaokaxiu"},
        {.list = {.name = "秒拍", .host = MiaopaiSite},
         .hosts = {MiaopaiSite, MiaopaiStream},
         .help = {HelpGroup::Video, 4, "秒拍视式：", "http://", MiaopaiSite, "/show/RBJuABknSgyRM9JN-RpKUg__.htm"},
         .rule = VideoRow{.client = PageClient::Inet, .left = Text("&url=") + Http(MiaopaiSite) + "/show/",
                          .right = ".htm&", .prefixControl = controls::StreamPrefix6, .suffix = ".mp4"},
         .samples = "13-miaopai"},
        // The code goes onto the path as typed, without percent-encoding.
        {.list = {.name = "微录客", .host = WeilukeSite, .gap = "  "},
         .hosts = {WeilukeSite},
         .help = {HelpGroup::Video, 9, "微录客格式：", nullptr, nullptr, "YklkPTQ0NDY1NzY="},
         .rule = VideoRow{.client = PageClient::Object, .pagePrefix = Http(WeilukeSite) + "/mobile/index/show/qs/",
                          .left = "createPlayer('", .right = ".mp4',_autoPlay);\r", .suffix = ".mp4"},
         .samples = "14-weiluke"},
        {.list = {.name = "新浪微博", .host = WeiboSite},
         .hosts = {WeiboSite},
         .help = {HelpGroup::Video, 7, "新浪微博格式：", "http://", WeiboSite, "/tv/v/ExWCmetBa?from=vfun"},
         .rule = SiteBlock(WeiboBlock),
         .samples = "15-weibo"},
        {.list = {.name = "百思不得姐", .host = BudejieSite},
         .hosts = {BudejieSite},
         .help = {HelpGroup::Video, 8, "百思不得姐格式:", "http://", BudejieSite, "/detail-23478281.html"},
         .rule = VideoRow{.client = PageClient::Object, .left = "data-mp4=\"", .right = ".mp4\">", .suffix = ".mp4"},
         .samples = "16-budejie"},
        {.list = {.name = "今日头条", .host = ToutiaoSite},
         .hosts = {ToutiaoSite, ToutiaoVideoApi},
         .help = {HelpGroup::Video, 0, "今日头条格式：", "http://", ToutiaoSite, "/a6393513476757389569/"},
         .rule = SiteBlock(HeadlineVideoAddress),
         .samples = "17-toutiao"},
        {.list = {.name = "B站", .host = BilibiliSite},
         .hosts = {BilibiliSite, BilibiliApi},
         .help = {HelpGroup::Video, 10, "B站格式：", "http://", BilibiliSite, "/video/av8901585/"},
         .rule = SiteBlock(BilibiliBlock),
         .samples = "18-bilibili"},
        {.list = {.name = "配音秀", .host = PeiyinxiuSite},
         .hosts = {PeiyinxiuSite},
         .help = {HelpGroup::Video, 1, "配音秀格式：", "http://", PeiyinxiuSite, "/m/30990769"},
         .rule = VideoRow{.client = PageClient::Inet, .left = "lmurl: '", .right = "',"},
         .samples = "19-peiyinxiu"},
    }};
    return table;
}

}  // namespace

std::span<const Site> Registry() { return Table(); }

const Site& SiteAt(int index) { return Table().at(static_cast<size_t>(index)); }

}  // namespace velmo::sites
