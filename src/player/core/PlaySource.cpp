// Play: the address forms in their order of precedence, the engine choice by
// scheme and extension, and the title.
#include "net/UrlCookies.h"
#include "player/core/AddressForms.h"
#include "player/core/PlayerHosts.h"
#include "player/core/PlayerObject.h"
#include "player/core/Resolution.h"
#include "player/core/ScriptHelpers.h"
#include "player/core/XmlHttp.h"
#include "text/TextOps.h"

namespace velmo::player {

namespace {

// A numeric item id goes to the address service; a tovk address is decoded.
void ResolveIdAndTovk(Text& address) {
    if (IsWholeNumber(address))
        address = FetchText(ServiceAddress(hosts::PlayerServiceHost) + "/Url.Asp?ID=" + address);
    if (ToLower(TextLeft(address, 7)) == Text("tovk://")) {
        if (TextRight(address, 1) == Text("/")) address = TextLeft(address, TextLength(address) - 1);
        address = DecodeTovkPayload(TextMid(address, 8, TextLength(address) - 7));
    }
}

// address "|" title: the title part replaces the one given, or fills it
// only when none is set yet.
enum class TitlePart { Replaces, FillsEmpty };

void SplitTitle(Text& address, Text& title, TitlePart use) {
    if (FindText(address, "|") <= 0) return;
    const ValueList<Text> parts = SplitText(address, "|");
    if (parts.size() <= 1) return;
    address = parts[0];
    if (use == TitlePart::Replaces || title.empty()) title = parts[1];
}

bool IsMovieExtension(const Text& ext) {
    for (const char* e : {"flv", "f4v", "mp4", "hlv"})
        if (ext == Text(e)) return true;
    return false;
}

Text Between(const Text& t, const Text& left, const Text& right) { return TextBetween(t, left, right, 0, kIgnoreCase); }

// The address in the form the engine choice reads: an item id or a tovk
// address resolved and a "|title" taken off, twice over (what one step
// gives may need the other), a live "hd@channel" as ty://channel, and an
// RTMP address written with another separator as connection "|" stream.
void NormaliseAddress(Text& address, Text& title) {
    ResolveIdAndTovk(address);
    SplitTitle(address, title, TitlePart::Replaces);
    ResolveIdAndTovk(address);
    SplitTitle(address, title, TitlePart::FillsEmpty);

    if (FindText(ToLower(address), "hd@") > 0) {
        const ValueList<Text> parts = SplitText(address, "@");
        if (parts.size() > 1) address = Text("ty://") + parts[1];
    }
    for (const char* separator : {"$", "@", "mp4:"}) {
        if (FindText(address, separator) <= 0) continue;
        const ValueList<Text> parts = SplitText(address, separator);
        if (parts.size() > 1) address = parts[0] + "|" + parts[1];
    }
}

// Opens what the address's form names in the engine that plays it: first
// by scheme or movie extension, then by the video sites' address shapes;
// anything else goes to the Media Player engine.
void OpenByForm(PlayerObject& player, Text& address, Text& title) {
    const Text scheme = UrlScheme(address);
    const Text ext = UrlExtension(address);
    const int skip = TextLength(scheme) + 3;
    const Text rest = TextMid(address, skip + 1, TextLength(address) - skip);

    if (scheme == Text("rtmp") || IsMovieExtension(ext)) {
        if (scheme == Text("rtmp")) title = UrlFileName(address, false);
        player.Open(address, true);
    } else if (scheme == Text("ty")) {
        address = rest;
        Text url = ResolveTy(address);
        player.Open(url, true);
    } else if (scheme == Text("mp3")) {
        address = rest;
        Text url = SearchSong(address);
        player.Open(url, false);
    } else if (scheme == Text("yyt")) {
        address = ReplaceText(ReplaceText(rest, "$$", "", 1, kAll, kCaseSensitive), "-", "", 1, kAll, kCaseSensitive);
        Text url = ResolveYyt(address);
        player.Open(url, true);
    } else if (FindText(address, hosts::VideoSiteADomain) > 0 && FindText(address, "/v_") > 0) {
        const ValueList<Text> parts = SplitText(ResolveJsonVideo(Between(address, "/v_", ".")), "$|$");
        // The data service knew nothing of the video: nothing is opened and
        // whatever plays goes on playing.
        if (!parts.empty()) {
            if (parts.size() > 1) title = parts[1];
            Text url = parts[0];
            player.Open(url, true);
        }
    } else if (scheme == Text("qqmv")) {
        address = rest;
        const ValueList<Text> parts = SplitText(ResolveQqmv(address), "$|$");
        title = parts.size() > 1 ? parts[1] : address;
        Text url = parts.empty() ? Text() : parts[0];
        player.Open(url, true);
    } else if (FindText(address, hosts::VideoSiteBDomain) > 0 && FindText(address, "?v=") > 0) {
        address = Between(address + ".flv", "?v=", ".flv");
        Text url = ResolveVid(address);
        player.Open(url, true);
    } else if (FindText(address, ".flv") > 0 || FindText(address, ".mp4") > 0) {
        player.Open(address, true);
    } else {
        player.Open(address, false);
    }
}


}  // namespace

void PlayerObject::Play(Text& address, Text& title) {
    NormaliseAddress(address, title);
    OpenByForm(*this, address, title);
    storedTitle_ = title;
}

}  // namespace velmo::player
