// Cached-media lookup over our URL cache.
#include "player/engines/CachedFile.h"

#include <fstream>
#include <iterator>

#include "platform/UrlCache.h"

namespace velmo::player {

Bytes FindCachedFile(const Text& url) {
    UrlCacheFind find;
    UrlCacheEntry entry;
    // The search stops at the first entry equal to url; later entries with that address are never
    // read, even when this entry's file fails to open.
    for (bool more = find.First(entry); more; more = find.Next(entry)) {
        if (!(entry.SourceUrl == url)) continue;
        std::ifstream in(entry.LocalFile, std::ios::binary);
        if (!in) return Bytes();
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return Bytes();
        return Bytes(std::move(content));
    }
    return Bytes();
}

}  // namespace velmo::player
