// A URL cache of our own: the responses the page clients are asked to keep
// as files, each under its source address, in a private folder that lives
// as long as the program, is bounded in size and is removed at exit. The
// player's cached-media lookup enumerates it first/next.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"

namespace velmo {

struct UrlCacheEntry {
    Text SourceUrl;         // the address the response came from
    std::string LocalFile;  // the full path of the file holding the body
    uint64_t Size = 0;      // bytes in the file
};

// Stores a response body under its address, replacing an older entry for
// the same address and evicting the oldest entries to stay within the limit.
// Returns the local file, or "" when it was not stored (larger than the
// limit, or the folder cannot be written).
std::string UrlCacheStore(const Text& url, std::string_view body);

// The folder (created on first use), the size limit and the bytes held.
std::string UrlCacheDirectory();
uint64_t UrlCacheLimit();
void SetUrlCacheLimit(uint64_t bytes);  // default 512 MiB; applies to later stores
uint64_t UrlCacheBytes();
// Removes every entry and its file.
void UrlCacheClear();

// Removes the cache folders left behind by processes that are gone (killed
// before they could remove their own): in every place this cache puts its
// folders, or in the one folder `parent`. Folders of running processes,
// names of any other form, and links are left alone. Returns the count removed.
size_t RemoveAbandonedUrlCaches();
size_t RemoveAbandonedUrlCaches(const std::string& parent);

// First/next enumeration over the entries as they were when First was
// called, oldest first. Entries removed meanwhile are skipped.
class UrlCacheFind {
public:
    bool First(UrlCacheEntry& entry);
    bool Next(UrlCacheEntry& entry);

private:
    std::vector<UrlCacheEntry> snapshot_;
    size_t next_ = 0;
};

}  // namespace velmo
