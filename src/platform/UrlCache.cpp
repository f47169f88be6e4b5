// The URL cache: an in-memory index over files in a private folder made with
// mkdtemp under the user's cache directory (or the temporary directory). The
// folder is named "urlcache-<pid>-XXXXXX" after the process that owns it, so
// a later process can tell the folders of processes that died from the
// folders of those still running.
#include "platform/UrlCache.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

namespace velmo {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFolderPrefix = "urlcache-";

// Where the folders live: ".../velmo" under each base, in order of preference.
std::vector<std::string> CacheParents() {
    std::vector<std::string> bases;
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x == '/') bases.push_back(x);
    if (const char* h = std::getenv("HOME"); h && *h == '/') bases.push_back(std::string(h) + "/.cache");
    std::error_code ec;
    bases.push_back(fs::temp_directory_path(ec).string());
    std::vector<std::string> parents;
    for (const std::string& base : bases)
        if (!base.empty()) parents.push_back(base + "/velmo");
    return parents;
}

// The owner's pid in a folder name "urlcache-<pid>-XXXXXX"; nothing for any
// other name (folders of other programs, or of older versions of this one).
std::optional<pid_t> OwnerOf(std::string_view name) {
    if (name.substr(0, kFolderPrefix.size()) != kFolderPrefix) return std::nullopt;
    name.remove_prefix(kFolderPrefix.size());
    size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9 || name.size() - dash - 1 != 6) return std::nullopt;
    long long pid = 0;
    for (char c : name.substr(0, dash)) {
        if (c < '0' || c > '9') return std::nullopt;
        pid = pid * 10 + (c - '0');
    }
    for (char c : name.substr(dash + 1))
        if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
    if (pid <= 0) return std::nullopt;
    return static_cast<pid_t>(pid);
}

// A process with this pid exists (one of another user counts too).
bool ProcessExists(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Who besides us may write into a folder of ours.
enum class Writers { UsOnly, Anyone };

// A real folder (no symbolic link) owned by us; with Writers::UsOnly one that
// neither group nor others may write to.
bool IsOwnFolder(const std::string& path, Writers writers) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    return writers == Writers::Anyone || (st.st_mode & 022) == 0;
}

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
        RemoveAbandonedUrlCaches();
        for (const std::string& parent : CacheParents()) {
            ::mkdir(fs::path(parent).parent_path().c_str(), 0700);
            ::mkdir(parent.c_str(), 0700);
            std::string tmpl = parent + "/" + std::string(kFolderPrefix) + std::to_string(::getpid()) + "-XXXXXX";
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

size_t RemoveAbandonedUrlCaches(const std::string& parent) {
    // Only inside a folder of ours that nobody else may write to: no one can
    // swap an entry for a link between the checks and the removal.
    if (!IsOwnFolder(parent, Writers::UsOnly)) return 0;
    size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::optional<pid_t> owner = OwnerOf(name);
        if (!owner || ProcessExists(*owner)) continue;
        const std::string path = it->path().string();
        if (!IsOwnFolder(path, Writers::Anyone)) continue;  // a link, a file, or someone else's
        std::error_code rm;
        // remove_all deletes links themselves, never what they point to.
        if (fs::remove_all(path, rm) > 0 && !rm) ++removed;
    }
    return removed;
}

size_t RemoveAbandonedUrlCaches() {
    size_t removed = 0;
    for (const std::string& parent : CacheParents()) removed += RemoveAbandonedUrlCaches(parent);
    return removed;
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
