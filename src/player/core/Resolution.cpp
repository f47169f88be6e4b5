// The resolution steps over the player's service table.
#include "player/core/Resolution.h"

#include "net/Clients.h"
#include "net/UrlCookies.h"
#include "player/core/AddressForms.h"
#include "player/core/PlayerHosts.h"
#include "player/core/ScriptHelpers.h"
#include "player/core/XmlHttp.h"
#include "text/Codecs.h"
#include "text/TextOps.h"

namespace velmo::player {

namespace {

// Every marker of the services is matched without regard to letter case.
Text Between(const Text& t, const Text& left, const Text& right) { return TextBetween(t, left, right, 0, kIgnoreCase); }

// The closing marker of every quoted value cut out below: a value runs from its opening marker to
// the next double quote.
const Text kQuote("\"");

}  // namespace

Text ServiceAddress(const char* host) { return Text("http://") + host; }

Text ResolveTy(Text& id, const std::optional<Text>& channelCode) {
    Text request, marker;
    if (IsWholeNumber(id)) {
        Text channel = Text("[chn]YI82382287|") + id + "|1|2000|" + hosts::ChannelSiteTag + "|tovk|flv[/chn]";
        // A channel code of 7 or more characters takes the place of the default first field;
        // shorter or absent codes keep it.
        if (channelCode && TextLength(*channelCode) >= 7)
            channel = ReplaceText(channel, "[chn]YI82382287|", Text("[chn]") + *channelCode + "|", 1, kAll, kCaseSensitive);
        request = ServiceAddress(hosts::LiveChannelHost) + "/playlive.php?" + TYJIa(channel);
        marker = "tovk://";
    } else {
        request = id;
        marker = "://";
    }
    const Text page = FetchText(request);
    id = Text("http://") + Between(page, marker, kQuote);
    return id + "/temp.flv";
}

// Answers shorter than 8 characters count as misses. Only SongSearchMmi writes back into song, so
// song changes only when the first two searches miss.
Text SearchSong(Text& song) {
    Text r = SongSearchXml(song);
    if (TextLength(r) < 8) r = SongSearchLinks(song);
    if (TextLength(r) < 8) r = SongSearchMmi(song);
    if (TextLength(r) < 8) return Text();
    return r;
}

Text SongSearchXml(const Text& song) {
    // 'title-singer' goes out as 'title$$singer$$$$', not percent-encoded.
    const Text q = ReplaceText(song, "-", "$$", 1, kAll, kCaseSensitive) + "$$$$";
    const Text page = FetchText(ServiceAddress(hosts::SongXmlHost) + "/x?op=12&count=1&title=" + q);
    const Text enc = Between(page, "<encode>", "</encode>");
    const Text dec = Between(page, "<decode>", "</decode>");
    // Drops from enc the tail that UrlFileName finds and appends dec in its place; with neither
    // tag present the result is empty.
    return TextLeft(enc, TextLength(enc) - TextLength(UrlFileName(enc, true))) + dec;
}

Text SongSearchLinks(const Text& song) {
    const Text page = FetchText(ServiceAddress(hosts::SongLinksHost) + "/api/links?query=" + EncodeURIComponent(song));
    // The mp3 entry is preferred. Its segment ends at the next "size", so the url cut from it
    // belongs to that entry.
    const Text seg = FindText(page, "postfix\":\"mp3") > 0 ? Between(page, "postfix\":\"mp3", "size")
                                                           : Between(page, "postfix\":\"wma", "size");
    return Between(seg, "url\":\"", kQuote);
}

Text SongSearchMmi(Text& song) {
    // Takes either "title-singer" or "title$$singer" and sends "title-singer" percent-encoded;
    // song holds that form until the result replaces it.
    song = EncodeURIComponent(ReplaceText(song, "$$", "-", 1, kAll, kCaseSensitive));
    const Text page =
        FetchText(ServiceAddress(hosts::SongMmiHost) + "/yueku/intro/musina_mmi_search.php?key=" + song);
    const Text u = ReplaceText(Between(page, "MP3_URL\":\"", kQuote), "\\/", "/", 1, kAll, kCaseSensitive);
    const Text page2 = FetchText(u);
    const Text r = Between(page2, "url=\"", kQuote);
    // Answers shorter than 16 characters are dropped, and song receives the same value that is
    // returned.
    song = TextLength(r) >= 16 ? r : Text();
    return song;
}

Text ResolveYyt(Text& id) {
    if (!IsWholeNumber(id)) {
        const Text page = FetchText(ServiceAddress(hosts::MusicVideoHost) +
                                    "/search/?videoSourceType=music_video&keyword=" + EncodeURIComponent(id));
        id = Between(page, "parent_per_", kQuote);  // the first video on the result page
    }
    const Bytes info =
        HttpReadFile(ServiceAddress(hosts::MusicVideoHost) + "/mvplayer/get-video-info?flex=true&videoId=" + id);
    const Text u = BytesBetween(info, "http://", ".flv");
    id = u;
    // More than 7 characters counts as an address; otherwise the middle, even an empty one, goes
    // to the player's own service.
    if (TextLength(u) > 7) return Text("http://") + u + ".flv";
    return ServiceAddress(hosts::PlayerServiceHost) + "/LIveUrl/YYt.Asp?" + u + ".flv";
}

Text ResolveJsonVideo(const Text& id) {
    const Text page = Utf8ToGbk(FetchText(ServiceAddress(hosts::VideoJsonHost) + "/json/" + id + "/"));
    const Text name = Between(page, "Subject\":\"", kQuote);
    const Text url = Between(page, "url\":\"", kQuote);
    if (TextLength(url) > 11) return url + "$|$" + name;
    return Text();
}

Text ResolveQqmv(Text& keywords) {
    const Text page = Utf8ToGbk(FetchText(ServiceAddress(hosts::VideoSearchHost) +
                                          "/fcgi-bin/search_c?ms_search_type=2&pagetype=3&ms_key=" +
                                          EncodeURIComponent(keywords)));
    keywords = page;
    const Text call = Between(page, "JumpSearch", ")");
    const Text name = Between(call, "','", "'");
    const Text id = Between(page, "playid=\"", kQuote);
    // The address is built even when no playid was found, so the result always holds "$|$".
    keywords = ServiceAddress(hosts::VideoFileHost) + "/243944493/" + id + ".flv";
    return keywords + "$|$" + name;
}

Text ResolveVid(Text& id) {
    if (FindText(ToLower(id), "?v=") > 0) id = Between(id + ".flv", "?v=", ".flv");
    const Text page = FetchText(ServiceAddress(hosts::VideoAddressHost) + "/geturl?vid=" + id);
    id = page;
    const Text u = Between(page, "<url>", "</url>");
    return TextLength(u) >= 13 ? u : Text();
}

}  // namespace velmo::player
