// The window's fixed texts, compared byte for byte in GBK.
#include <string>

#include <gtest/gtest.h>

#include "app/WindowTexts.h"
#include "base/CodePage.h"
#include "sites/Sites.h"
#include "support/SiteHosts.h"

namespace velmo::app {
namespace {

using std::string;

// Each entry is the site's display name, one blank and the host, with two exceptions: entry 0
// carries an extra blank after the host, and entry 14 puts two blanks before it.
TEST(WindowTexts, SiteItemsAreNameBlankHostWithTheTwoDeviations) {
    const auto items = SiteItemTexts();
    // There are twenty entries, one for each site index from 0 to 19. The loop below indexes
    // names[] and SiteAt with the same number, so the count and the order must agree.
    ASSERT_EQ(items.size(), 20u);
    // The four spot checks spell out both deviations and two ordinary entries literally, so a
    // mistake in the loop's rules below cannot hide them.
    EXPECT_EQ(items[0], Gbk(string("dj耶耶网 ") + hosts::DjyeyeSite + " "));
    EXPECT_EQ(items[1], Gbk(string("dj嗨嗨网 ") + hosts::DjhaihaiSite));
    EXPECT_EQ(items[14], Gbk(string("微录客  ") + hosts::WeilukeSite));
    EXPECT_EQ(items[19], Gbk(string("配音秀 ") + hosts::PeiyinxiuSite));
    const char* names[20] = {"dj耶耶网", "dj嗨嗨网", "dj水晶网", "要听舞曲网", "DJ摇头站", "清风dj网",
                             "DJ混音舞曲网", "dj娱乐网", "美拍视频", "ik深港dj网", "快手视频", "YY神曲",
                             "小哈秀", "秒拍", "微录客", "新浪微博", "百思不得姐", "今日头条", "B站", "配音秀"};
    for (int i = 0; i < 20; ++i) {
        // For example, i = 14 gives "微录客" + two blanks + host + nothing, and i = 0 gives "dj耶耶网" +
        // one blank + host + one blank.
        const string sep = i == 14 ? "  " : " ";
        const string tail = i == 0 ? " " : "";
        // Gbk converts the UTF-8 literal here, so the comparison is on GBK bytes. Streaming i into
        // the assertion names the failing index.
        EXPECT_EQ(items[i], Gbk(names[i] + sep + sites::SiteAt(i).list.host + tail)) << i;
    }
    // Indices outside 0..19 give an empty Text rather than failing.
    EXPECT_EQ(SiteItemText(-1), Text());
    EXPECT_EQ(SiteItemText(20), Text());
}

// The video sites come first. An extra blank line and a dotted heading follow, then the music
// sites. Every entry ends in a blank line except the last.
TEST(WindowTexts, HelpTextByteForByte) {
    const string h = "http://";
    // The hosts come from the shared constants, so only the paths and example numbers are fixed
    // here. The 快手 entry is the only one built on https.
    const string expected =
        "今日头条格式：" + h + hosts::ToutiaoSite + "/a6393513476757389569/\r\n\r\n"
        "配音秀格式：" + h + hosts::PeiyinxiuSite + "/m/30990769\r\n\r\n"
        "美拍格式：" + h + hosts::MeipaiSite + "/media/685869793\r\n\r\n"
        "快手格式：https://" + hosts::KuaishouSite + "/photo/307877782/1822200804\r\n\r\n"
        "秒拍视式：" + h + hosts::MiaopaiSite + "/show/RBJuABknSgyRM9JN-RpKUg__.htm\r\n\r\n"
        "小哈秀格式：" + h + hosts::XiaohaSite + "/v/PATgLpiDaEakLkdRmhYnGg__.html\r\n\r\n"
        "YY神曲格式：" + h + hosts::YySite + "/play/id_1134094401301923854.html\r\n\r\n"
        "新浪微博格式：" + h + hosts::WeiboSite + "/tv/v/ExWCmetBa?from=vfun\r\n\r\n"
        "百思不得姐格式:" + h + hosts::BudejieSite + "/detail-23478281.html\r\n\r\n"
        "微录客格式：YklkPTQ0NDY1NzY=\r\n\r\n"
        "B站格式：" + h + hosts::BilibiliSite + "/video/av8901585/\r\n\r\n\r\n"
        "以下音乐网格式..........................\r\n\r\n"
        "dj嗨嗨网格式：" + h + hosts::DjhaihaiSite + "/dance/play/349093.html\r\n\r\n"
        "dj耶耶网格式：" + h + hosts::DjyeyeSite + "/player/21999.htm\r\n\r\n"
        "dj水晶网格式：" + h + hosts::DjshuijingSite + "/m/113412/\r\n\r\n"
        "DJ摇头站格式：" + h + hosts::YaotouSite + "/dj200233.html\r\n\r\n"
        "要听舞曲网格式：" + h + hosts::YaotingSite + "/mp3/dj187808.html\r\n\r\n"
        "dj娱乐网格式：317885\r\n\r\n"
        "清风dj网格式：144459\r\n\r\n"
        "DJ混音舞曲网格式：" + h + hosts::HunyinSite + "/p/30834.html\r\n\r\n"
        "ik深港dj网格式：" + h + hosts::IkSite + "/mp3-dj/ik123_10698.html";
    const Text help = HelpText();
    EXPECT_EQ(help, Gbk(expected));
    // GBK through and through: the round trip loses nothing.
    EXPECT_EQ(Utf8FromGbk(help.view()), expected);
}

TEST(WindowTexts, NoticeAndStreamPrefixByteForByte) {
    EXPECT_EQ(NoticeText(),
              Gbk("温馨提示：清风dj默认下载，可能会出现软件未响应，卡死的现象，请耐心等待解析下载完成即可。"
                  "\r\n\r\n部分歌曲可能无法在线播放，直接下载即可。\r\n\r\n下载方式，打开视频地址右键保存视频到桌面即可"
                  "\r\n当前版本V1.5 ，深港dj下载需要自己转换格式"));
    // Checking the raw bytes does not lean on Gbk, so the comparison above cannot pass merely
    // because both sides share the same wrong conversion.
    EXPECT_EQ(NoticeText().view().substr(0, 4), "\xCE\xC2\xDC\xB0");  // 温馨 in GBK
    EXPECT_EQ(StreamPrefixText(), Text(string("http://") + hosts::MiaopaiStream + "/stream/"));
}

// The start-up box names every bad site file, one line each, in order.
TEST(WindowTexts, SiteFileProblemsListEveryLine) {
    // Each problem becomes its own line after the heading line. The lines are joined with CRLF,
    // and no CRLF follows the last one.
    const Text text = SiteFileProblemsText({"/c/03.toml:2:11: 'rule.address': a marker may not be empty",
                                            "/c/11.toml: site 11 is overridden by /c/11-a.toml already"});
    EXPECT_EQ(Utf8FromGbk(text.view()),
              "这些站点文件有误，其站点仍用内置规则：\r\n"
              "/c/03.toml:2:11: 'rule.address': a marker may not be empty\r\n"
              "/c/11.toml: site 11 is overridden by /c/11-a.toml already");
    // The caption is a text separate from the body.
    EXPECT_EQ(Utf8FromGbk(SiteFileProblemsCaption().view()), "站点文件");
}

}  // namespace
}  // namespace velmo::app
