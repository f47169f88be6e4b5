// The web steps of play-source resolution: live channels, the three song
// searches, the music-video site, the two video sites and the video search.
// Each asks its service through FetchText (one through HttpReadFile) and
// cuts the answer with the markers the services are known by; an answer
// without them gives empty pieces. Arguments passed by reference receive the
// intermediate values the steps leave in them.
#pragma once

#include <optional>

#include "base/Text.h"

namespace velmo::player {

// "http://" + host.
Text ServiceAddress(const char* host);

// A numeric channel is asked of the live-channel service in its hex form;
// anything else is fetched as an address. The result is "http://", the
// text after the marker up to a double quote, and "/temp.flv".
Text ResolveTy(Text& id, const std::optional<Text>& channelCode = std::nullopt);

// The three song searches in order; the first answer of 8 or more
// characters, or empty.
Text SearchSong(Text& song);
Text SongSearchXml(const Text& song);
Text SongSearchLinks(const Text& song);
Text SongSearchMmi(Text& song);

// A music video by id, or by keywords through the site's search.
Text ResolveYyt(Text& id);
// Video site A's data for an id: address "$|$" title, or empty.
Text ResolveJsonVideo(const Text& id);
// The video search: address "$|$" title, always with an address.
Text ResolveQqmv(Text& keywords);
// Video site B's address service; empty when the answer holds no address.
Text ResolveVid(Text& id);

}  // namespace velmo::player
