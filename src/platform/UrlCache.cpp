// The URL cache: an in-memory index over files in a private folder made with
// mkdtemp under the user's cache directory (or the temporary directory).
#include "platform/UrlCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace velmo {

namespace {

namespace fs = std::filesystem;

struct Cache {
    std::mutex mu;
    std::string dir;  // empty until first use
    bool dirFailed = false;
    uint64_t limit = uint64_t{512} << 20;
    uint64_t bytes = 0;
    uint64_t counter = 0;
    std::vector<UrlCacheEntry> entries;  // oldest first

    ~Cache() {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }

    // The folder, created with mode 0700 on first use.
    bool EnsureDir() {
        if (!dir.empty()) return true;
        if (dirFailed) return false;
        std::vector<std::string> bases;
        if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x == '/') bases.push_back(x);
        if (const char* h = std::getenv("HOME"); h && *h == '/') bases.push_back(std::string(h) + "/.cache");
        std::error_code ec;
        bases.push_back(fs::temp_directory_path(ec).string());
        for (const std::string& base : bases) {
            if (base.empty()) continue;
            std::string parent = base + "/velmo";
            ::mkdir(base.c_str(), 0700);
            ::mkdir(parent.c_str(), 0700);
            std::string tmpl = parent + "/urlcache-XXXXXX";
            if (::mkdtemp(tmpl.data())) {
                dir = tmpl;
                return true;
            }
        }
        dirFailed = true;
        return false;
    }

    void Remove(size_t i) {
        std::error_code ec;
        fs::remove(entries[i].LocalFile, ec);
        bytes -= entries[i].Size;
        entries.erase(entries.begin() + static_cast<long>(i));
    }
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

// A file name that keeps the address's last segment readable (the player
// looks at extensions) but carries only safe characters.
std::string LocalName(uint64_t n, const Text& url) {
    std::string_view u = url.view();
    size_t q = u.find_first_of("?#");
    if (q != std::string_view::npos) u = u.substr(0, q);
    size_t slash = u.find_last_of("/\\");
    if (slash != std::string_view::npos) u = u.substr(slash + 1);
    std::string name = std::to_string(n) + "_";
    for (unsigned char c : u.substr(0, 80))
        name += (std::isalnum(c) || c == '.' || c == '-' || c == '_') ? static_cast<char>(c) : '_';
    return name;
}

}  // namespace

std::string UrlCacheStore(const Text& url, std::string_view body) {
    Cache& c = TheCache();
    std::lock_guard<std::mutex> lock(c.mu);
    for (size_t i = 0; i < c.entries.size(); ++i)
        if (c.entries[i].SourceUrl == url) {
            c.Remove(i);
            break;
        }
    if (body.size() > c.limit || !c.EnsureDir()) return std::string();
    while (!c.entries.empty() && c.bytes + body.size() > c.limit) c.Remove(0);
    std::string path = c.dir + "/" + LocalName(++c.counter, url);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(body.data(), static_cast<std::streamsize>(body.size()));
        if (!out) {
            std::error_code ec;
            fs::remove(path, ec);
            return std::string();
        }
    }
    c.entries.push_back({url, path, body.size()});
    c.bytes += body.size();
    return path;
}

std::string UrlCacheDirectory() {
    Cache& c = TheCache();
    std::lock_guard<std::mutex> lock(c.mu);
    c.EnsureDir();
    return c.dir;
}

uint64_t UrlCacheLimit() {
    std::lock_guard<std::mutex> lock(TheCache().mu);
    return TheCache().limit;
}

void SetUrlCacheLimit(uint64_t bytes) {
    std::lock_guard<std::mutex> lock(TheCache().mu);
    TheCache().limit = bytes;
}

uint64_t UrlCacheBytes() {
    std::lock_guard<std::mutex> lock(TheCache().mu);
    return TheCache().bytes;
}

void UrlCacheClear() {
    Cache& c = TheCache();
    std::lock_guard<std::mutex> lock(c.mu);
    while (!c.entries.empty()) c.Remove(c.entries.size() - 1);
}

bool UrlCacheFind::First(UrlCacheEntry& entry) {
    {
        std::lock_guard<std::mutex> lock(TheCache().mu);
        snapshot_ = TheCache().entries;
    }
    next_ = 0;
    return Next(entry);
}

bool UrlCacheFind::Next(UrlCacheEntry& entry) {
    while (next_ < snapshot_.size()) {
        const UrlCacheEntry& e = snapshot_[next_++];
        std::error_code ec;
        if (!fs::exists(e.LocalFile, ec)) continue;
        entry = e;
        return true;
    }
    return false;
}

}  // namespace velmo
