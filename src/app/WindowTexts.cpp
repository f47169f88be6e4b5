// The window's fixed texts, built from the site registry.
#include "app/WindowTexts.h"

#include <algorithm>
#include <string>

#include "base/CodePage.h"
#include "platform/Controls.h"
#include "sites/Sites.h"

namespace velmo::app {

namespace {

constexpr const char* kCrLf = "\r\n";

std::string EntryText(const sites::HelpExample& e) { return e.label + e.example; }

// The group's entries in their places, an empty line between entries.
std::string JoinEntries(sites::HelpGroup group) {
    std::vector<const sites::HelpExample*> entries;
    for (const sites::Site& site : sites::Registry())
        if (site.help.group == group) entries.push_back(&site.help);
    std::sort(entries.begin(), entries.end(),
              [](const auto* a, const auto* b) { return a->position < b->position; });
    std::string out;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out += std::string(kCrLf) + kCrLf;
        out += EntryText(*entries[i]);
    }
    return out;
}

}  // namespace

Text SiteItemText(int index) {
    if (index < 0 || index >= kSiteCount) return Text();
    const sites::ListItem& item = sites::SiteAt(index).list;
    return Gbk(item.name + item.gap + item.host + item.tail);
}

std::vector<Text> SiteItemTexts() {
    std::vector<Text> items;
    for (int i = 0; i < kSiteCount; ++i) items.push_back(SiteItemText(i));
    return items;
}

// The list's text before anything is picked: the first site's item, its
// name written in capitals as the window always showed it.
Text SiteListContentText() { return Gbk("DJ耶耶网 " + sites::SiteAt(0).list.host); }

Text HelpText() {
    // The video block ends its last line, two empty lines follow, then the
    // heading line, an empty line, and the music block; no line break at the end.
    std::string text = JoinEntries(sites::HelpGroup::Video);
    text += std::string(kCrLf) + kCrLf + kCrLf;
    text += "以下音乐网格式" + std::string(26, '.');
    text += std::string(kCrLf) + kCrLf;
    text += JoinEntries(sites::HelpGroup::Music);
    return Gbk(text);
}

Text NoticeText() {
    return Gbk(
        "温馨提示：清风dj默认下载，可能会出现软件未响应，卡死的现象，请耐心等待解析下载完成即可。\r\n\r\n"
        "部分歌曲可能无法在线播放，直接下载即可。\r\n\r\n"
        "下载方式，打开视频地址右键保存视频到桌面即可\r\n"
        "当前版本V1.5 ，深港dj下载需要自己转换格式");
}

Text StreamPrefixText() { return sites::StartText(controls::StreamPrefix5); }

Text SiteFileProblemsText(const std::vector<std::string>& problems) {
    std::string text = "这些站点文件有误，其站点仍用内置规则：";
    for (const std::string& line : problems) text += kCrLf + line;
    return Gbk(text);
}

Text SiteFileProblemsCaption() { return Gbk("站点文件"); }

}  // namespace velmo::app
