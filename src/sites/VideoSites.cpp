// The short-video sites. Seven are one table row each (client, page
// address, markers, prefix and suffix); 美拍 (8) fills the video list
// through the run's regular-expression object and 新浪微博 (15) sends a
// cookie and decodes a UTF-8 page.
#include "sites/VideoSites.h"

#include "net/Clients.h"
#include "platform/CodePage.h"
#include "sites/Hosts.h"
#include "text/Codecs.h"
#include "text/TextOps.h"

namespace velmo {

namespace {

enum class Client { Inet, Object };

struct VideoSiteRow {
    int site;
    Client client;
    // The page address: 编辑框1 itself, or pagePrefix + 编辑框1 when set.
    Text pagePrefix;
    Text left, right;
    // 编辑框2 = (the text of prefixControl, when set) + X + suffix.
    const char* prefixControl;
    const char* suffix;
};

const std::vector<VideoSiteRow>& VideoSiteRows() {
    using namespace hosts;
    static const std::vector<VideoSiteRow> rows = {
        {10, Client::Inet, {}, "<video src=\"", "\"", nullptr, ""},
        {11, Client::Object, {}, "worksUrl:\"", "\",", nullptr, ""},
        {12, Client::Inet, {},
         Text("href=\"http://") + ShareService + "/send/?webid=weixin&url=https://" + XiaohaVideo + "/v/",
         ".html&", "编辑框5", ".mp4"},
        {13, Client::Inet, {}, Text("&url=http://") + MiaopaiSite + "/show/", ".htm&", "编辑框6", ".mp4"},
        // The code goes onto the path as typed, without percent-encoding.
        {14, Client::Object, Text("http://") + WeilukeSite + "/mobile/index/show/qs/",
         "createPlayer('", ".mp4',_autoPlay);\r", nullptr, ".mp4"},
        {16, Client::Object, {}, "data-mp4=\"", ".mp4\">", nullptr, ".mp4"},
        {19, Client::Inet, {}, "lmurl: '", "',", nullptr, ""},
    };
    return rows;
}

Text FetchPage(Client client, const Text& address) {
    return ToText(client == Client::Inet ? HttpInetFetch(address) : HttpObjectFetch(address));
}

}  // namespace

bool RunVideoSiteRow(ParseRun& run, int site) {
    for (const VideoSiteRow& row : VideoSiteRows()) {
        if (row.site != site) continue;
        Text page = FetchPage(row.client, row.pagePrefix + run.Input());
        Text x = TextBetween(page, row.left, row.right);
        Text prefix = row.prefixControl ? run.Get(row.prefixControl) : Text();
        run.SetResult(prefix + x + row.suffix);
        return true;
    }
    return false;
}

void MeipaiBlock(ParseRun& run) {
    run.form.ListClear();
    Text page = Utf8ToGbk(ToText(HttpObjectFetch(run.Input())));
    // One tile: the id, then the encoded video address, the tag's end, a
    // line feed and the two-space indent of the next line.
    run.regex.RegexCreate("\" data-id=\"(.*?)\" data-video=\"(.*?)\">\n  ", page);
    int n = run.regex.MatchCount();
    for (int i = 1; i <= n; ++i) {
        Text id = run.regex.SubMatchText(i, 1);
        Text video = run.regex.SubMatchText(i, 2);
        int item = run.form.ListAppendItem();
        run.form.ListSetCell(item, 0, video);
        run.form.ListSetCell(item, 1, id);
    }
}

Text Utf8BytesToText(const Bytes& d) {
    if (d.empty()) return {};
    // A zero byte decodes to a zero character, where the text ends anyway, so
    // cutting first gives the same text. Utf8ToGbk turns each character that
    // code page 936 lacks into one default character, not one per byte.
    return Utf8ToGbk(ToText(d));
}

void WeiboBlock(ParseRun& run) {
    RequestOptions o;
    o.Method = 0;
    o.Cookies = Text("SUB=") + hosts::WeiboSubCookie;
    Text page = Utf8BytesToText(HttpObjectFetch(run.Input(), o));
    Text x = TextBetween(page, "&video_src=", "\"", 0, true);
    run.SetResult(PercentDecode(x));
}

}  // namespace velmo
