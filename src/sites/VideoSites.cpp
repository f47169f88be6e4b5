// The short-video sites. Seven are one row each in the site registry
// (client, page address, markers, prefix and suffix), run here; 美拍 (8)
// fills the video list through the run's regular-expression object and
// 新浪微博 (15) sends a cookie and decodes a UTF-8 page.
#include "sites/VideoSites.h"

#include "net/Clients.h"
#include "base/CodePage.h"
#include "sites/Hosts.h"
#include "sites/SiteRules.h"
#include "text/Codecs.h"
#include "text/TextOps.h"

namespace velmo {

namespace {

Text FetchPage(PageClient client, const Text& address) {
    return ToText(client == PageClient::Inet ? HttpInetFetch(address) : HttpObjectFetch(address));
}

}  // namespace

void RunVideoRow(ParseRun& run, const VideoRow& row) {
    Text page = FetchPage(row.client, row.pagePrefix + run.Input());
    Text x = TextBetween(page, row.left, row.right);
    Text prefix = row.prefixControl ? run.Get(*row.prefixControl) : Text();
    run.SetResult(prefix + x + row.suffix);
}

BlockOutcome MeipaiBlock(ParseRun& run) {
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
    return BlockOutcome::Continue;
}

Text Utf8BytesToText(const Bytes& d) {
    if (d.empty()) return {};
    // A zero byte decodes to a zero character, where the text ends anyway, so
    // cutting first gives the same text. Utf8ToGbk turns each character that
    // code page 936 lacks into one default character, not one per byte.
    return Utf8ToGbk(ToText(d));
}

BlockOutcome WeiboBlock(ParseRun& run) {
    RequestOptions o;
    o.Method = HttpMethod::Get;
    o.Cookies = Text("SUB=") + hosts::WeiboSubCookie;
    Text page = Utf8BytesToText(HttpObjectFetch(run.Input(), o));
    Text x = TextBetween(page, "&video_src=", "\"", 0, kIgnoreCase);
    run.SetResult(PercentDecode(x));
    return BlockOutcome::Continue;
}

}  // namespace velmo
