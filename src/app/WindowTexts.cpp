// The window's fixed texts, built from the host table.
#include "app/WindowTexts.h"

#include <string>

#include "platform/CodePage.h"
#include "sites/Hosts.h"

namespace velmo::app {

namespace {

struct HelpEntry {
    const char* label;   // UTF-8, ends with its colon
    const char* scheme;  // null when the example is a bare code
    const char* host;
    const char* pathOrCode;
};

const HelpEntry kVideoHelp[] = {
    {"今日头条格式：", "http://", hosts::ToutiaoSite, "/a6393513476757389569/"},
    {"配音秀格式：", "http://", hosts::PeiyinxiuSite, "/m/30990769"},
    {"美拍格式：", "http://", hosts::MeipaiSite, "/media/685869793"},
    {"快手格式：", "https://", hosts::KuaishouSite, "/photo/307877782/1822200804"},
    {"秒拍视式：", "http://", hosts::MiaopaiSite, "/show/RBJuABknSgyRM9JN-RpKUg__.htm"},
    {"小哈秀格式：", "http://", hosts::XiaohaSite, "/v/PATgLpiDaEakLkdRmhYnGg__.html"},
    {"YY神曲格式：", "http://", hosts::YySite, "/play/id_1134094401301923854.html"},
    {"新浪微博格式：", "http://", hosts::WeiboSite, "/tv/v/ExWCmetBa?from=vfun"},
    {"百思不得姐格式:", "http://", hosts::BudejieSite, "/detail-23478281.html"},
    {"微录客格式：", nullptr, nullptr, "YklkPTQ0NDY1NzY="},
    {"B站格式：", "http://", hosts::BilibiliSite, "/video/av8901585/"},
};

const HelpEntry kMusicHelp[] = {
    {"dj嗨嗨网格式：", "http://", hosts::DjhaihaiSite, "/dance/play/349093.html"},
    {"dj耶耶网格式：", "http://", hosts::DjyeyeSite, "/player/21999.htm"},
    {"dj水晶网格式：", "http://", hosts::DjshuijingSite, "/m/113412/"},
    {"DJ摇头站格式：", "http://", hosts::YaotouSite, "/dj200233.html"},
    {"要听舞曲网格式：", "http://", hosts::YaotingSite, "/mp3/dj187808.html"},
    {"dj娱乐网格式：", nullptr, nullptr, "317885"},
    {"清风dj网格式：", nullptr, nullptr, "144459"},
    {"DJ混音舞曲网格式：", "http://", hosts::HunyinSite, "/p/30834.html"},
    {"ik深港dj网格式：", "http://", hosts::IkSite, "/mp3-dj/ik123_10698.html"},
};

constexpr const char* kCrLf = "\r\n";

std::string EntryText(const HelpEntry& e) {
    std::string s = e.label;
    if (e.scheme) s += std::string(e.scheme) + e.host;
    return s + e.pathOrCode;
}

template <size_t N>
std::string JoinEntries(const HelpEntry (&entries)[N]) {
    std::string out;
    for (size_t i = 0; i < N; ++i) {
        if (i > 0) out += std::string(kCrLf) + kCrLf;  // an empty line between entries
        out += EntryText(entries[i]);
    }
    return out;
}

}  // namespace

Text SiteItemText(int index) {
    if (index < 0 || index >= kSiteCount) return Text();
    const hosts::SiteEntry& site = hosts::kSites[index];
    std::string item = site.name;
    item += index == 14 ? "  " : " ";
    item += site.host;
    if (index == 0) item += " ";
    return Gbk(item);
}

std::vector<Text> SiteItemTexts() {
    std::vector<Text> items;
    for (int i = 0; i < kSiteCount; ++i) items.push_back(SiteItemText(i));
    return items;
}

Text SiteListContentText() { return Gbk(std::string("DJ耶耶网 ") + hosts::DjyeyeSite); }

Text HelpText() {
    // The video block ends its last line, two empty lines follow, then the
    // heading line, an empty line, and the music block; no line break at the end.
    std::string text = JoinEntries(kVideoHelp);
    text += std::string(kCrLf) + kCrLf + kCrLf;
    text += "以下音乐网格式" + std::string(26, '.');
    text += std::string(kCrLf) + kCrLf;
    text += JoinEntries(kMusicHelp);
    return Gbk(text);
}

Text NoticeText() {
    return Gbk(
        "温馨提示：清风dj默认下载，可能会出现软件未响应，卡死的现象，请耐心等待解析下载完成即可。\r\n\r\n"
        "部分歌曲可能无法在线播放，直接下载即可。\r\n\r\n"
        "下载方式，打开视频地址右键保存视频到桌面即可\r\n"
        "当前版本V1.5 ，深港dj下载需要自己转换格式");
}

Text StreamPrefixText() { return Gbk(std::string("http://") + hosts::MiaopaiStream + "/stream/"); }

}  // namespace velmo::app
