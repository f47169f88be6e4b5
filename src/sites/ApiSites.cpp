// Sites 17 (今日头条: a CRC-32-signed video API answering with a Base64
// address) and 18 (B站: the play-address API queried with the page's aid).
#include "net/Clients.h"
#include "sites/ApiSites.h"
#include "sites/Hosts.h"
#include "text/Codecs.h"
#include "text/TextOps.h"

namespace velmo {

namespace {
const char* const kHeadlinePath = "/video/urls/v/1/toutiao/mp4/";
}

Text HeadlineRequestAddress(const Text& videoId, const Text& r) {
    // The signature covers the path and r only, as a signed decimal number.
    Text signedPath = Text(kHeadlinePath) + videoId + "?r=" + r;
    Text s = ToText(static_cast<int>(TextCrc32(signedPath)));
    return Text("http://") + hosts::ToutiaoVideoApi + signedPath + "&s=" + s +
           "&callback=tt_playerfkhky";
}

BlockOutcome HeadlineVideoAddress(ParseRun& run) {
    run.Show(messages::HeadlineNotice());
    if (ParseRun::Ended()) return BlockOutcome::Continue;
    Text page = ToText(HttpInetFetch(run.Input()));
    Text videoId = TextBetween(page, "videoid:'", "'");
    Text response = ToText(HttpInetFetch(HeadlineRequestAddress(videoId, RandomDigits(16, 0))));
    Text m = TextBetween(response, "main_url\":\"", "\"");
    // No JSON unescaping: an escaped slash spoils its Base64 group.
    Bytes decoded = Base64Decode(m);
    if (ParseRun::Ended()) return BlockOutcome::Continue;
    run.SetResult(ToText(decoded));
    return BlockOutcome::Continue;
}

Text BilibiliVideoAddress(const Text& address) {
    Text a = address;
    if (TextRight(a, 1) != Text("/")) a += "/";
    Text aid = TextBetween(a, "av", "/");
    Text request = Text("http://") + hosts::BilibiliApi + "/playurl?callback=cb&aid=" + aid +
                   "&page=1&platform=html5&quality=1&vtype=mp4&type=jsonp&cb=cb&_=1488534177835";
    Text response = ToText(HttpInetFetch(request));
    Text u = TextBetween(response, "url\":\"", "\"");
    return ReplaceText(u, "\\", Text(), 1, kAll, kCaseSensitive);
}

BlockOutcome BilibiliBlock(ParseRun& run) {
    run.SetResult(BilibiliVideoAddress(run.Input()));
    return BlockOutcome::Continue;
}

}  // namespace velmo
