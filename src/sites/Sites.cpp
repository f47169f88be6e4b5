// The registry: the built-in site files, read once, and the user's override
// files over them; the lookup of a site by its address.
#include "sites/Sites.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "base/Ascii.h"
#include "sites/Environment.h"
#include "sites/SiteFile.h"

namespace velmo {

// Each is defined beside its block's code, pairing the block with the keys its site file must
// hold.
extern const CodeSite kQingfengCode;
extern const CodeSite kMeipaiCode;
extern const CodeSite kIkCode;
extern const CodeSite kHeadlineCode;

// Only the four code-site indices map to a CodeSite; any other value, in range or not, gives null.
const CodeSite* CodeSiteOf(int index) {
    switch (index) {
        case sites::kQingfengSite: return &kQingfengCode;
        case sites::kMeipaiSite: return &kMeipaiCode;
        case sites::kIkSite: return &kIkCode;
        case sites::kHeadlineSite: return &kHeadlineCode;
        default: return nullptr;
    }
}

}  // namespace velmo

namespace velmo::sites {

namespace {

namespace fs = std::filesystem;

// An override file larger than this is refused unread.
constexpr std::uintmax_t kMaxOverrideBytes = 1 << 20;

using Table = std::array<Site, kSiteCount>;

// The built-in files, read once. They are checked by the tests; a fault
// here is a fault of the build.
const Table& BuiltIn() {
    // Loaded on the first call only; a count mismatch or a faulty file throws std::logic_error,
    // and a throwing initializer lets the next call try again.
    static const Table table = [] {
        Table t;
        const auto files = BuiltInFiles();
        if (files.size() != static_cast<size_t>(kSiteCount))
            throw std::logic_error("the build carries " + std::to_string(files.size()) + " site files");
        for (int i = 0; i < kSiteCount; ++i) {
            SiteLoad load = LoadSiteFile(i, files[static_cast<size_t>(i)]);
            if (!load.site) throw std::logic_error("built-in site file: " + load.errors.front());
            t[static_cast<size_t>(i)] = std::move(*load.site);
        }
        return t;
    }();
    return table;
}

// The registry in effect: the built-in one until overrides are loaded.
Table& Effective() {
    // Copied from the built-in table on first use; LoadOverrides replaces it whole, and every
    // lookup in this file reads it.
    static Table table = BuiltIn();
    return table;
}

// The site an override file's name gives: "NN.toml" or "NN-anything.toml".
std::optional<int> OverrideIndex(const std::string& name) {
    // At least seven characters, two leading digits and a ".toml" end: "05.toml" gives 5 and
    // "17-x.toml" gives 17, while "5.toml" and "051.toml" give nothing; 20 to 99 pass here and are
    // refused by LoadOverrides.
    if (name.size() < 7 || !std::isdigit(static_cast<unsigned char>(name[0])) ||
        !std::isdigit(static_cast<unsigned char>(name[1])) || name.substr(name.size() - 5) != ".toml")
        return std::nullopt;
    if (name.size() != 7 && name[2] != '-') return std::nullopt;
    return (name[0] - '0') * 10 + (name[1] - '0');
}

}  // namespace

std::span<const Site> Registry() { return Effective(); }

const Site& SiteAt(int index) { return Effective().at(static_cast<size_t>(index)); }

// std::get throws std::bad_variant_access when the site's rule is not a CodeRule.
const RuleValues& CodeValues(int index) { return std::get<CodeRule>(SiteAt(index).rule).values; }

std::string OverrideFolder() {
    if (std::string dir = EnvOrEmpty("VELMO_SITES_DIR"); !dir.empty()) return dir;
    // $XDG_CONFIG_HOME counts only when it is absolute; a relative value falls through to the home
    // folder.
    if (std::string xdg = EnvOrEmpty("XDG_CONFIG_HOME"); !xdg.empty() && xdg.front() == '/')
        return xdg + "/velmo/sites";
    return EnvOrEmpty("HOME") + "/.config/velmo/sites";
}

std::vector<std::string> LoadOverrides() { return LoadOverrides(OverrideFolder()); }

std::vector<std::string> LoadOverrides(const std::string& folder) {
    std::vector<std::string> errors;
    // Each call starts again from the built-in files, so overrides from an earlier call, or from
    // files since removed, do not stay.
    Table table = BuiltIn();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        Effective() = std::move(table);
        return errors;
    }
    // The files by name, so that the first of two for one site wins.
    std::map<std::string, fs::path> files;
    // An error while listing stops the walk and is reported below, but the files already gathered
    // are still applied.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // std::map orders by name and "-" sorts before ".", so "05-a.toml" is handled before
        // "05.toml" and wins site 5; "05.toml" is then reported as already overridden.
        if (OverrideIndex(name)) files[name] = it->path();
    }
    if (ec) errors.push_back(folder + ": " + ec.message());
    std::array<std::string, kSiteCount> taken;
    for (const auto& [name, path] : files) {
        const std::string shown = path.string();
        const int index = *OverrideIndex(name);
        if (index >= kSiteCount) {
            errors.push_back(shown + ": there is no site " + std::to_string(index) + " (sites are 00 to " +
                             std::to_string(kSiteCount - 1) + ")");
            continue;
        }
        if (!taken[static_cast<size_t>(index)].empty()) {
            errors.push_back(shown + ": site " + std::to_string(index) + " is overridden by " +
                             taken[static_cast<size_t>(index)] + " already");
            continue;
        }
        // The site is claimed before the file is checked, so a file that then fails still shuts
        // out later files for its site, which stays built-in.
        taken[static_cast<size_t>(index)] = shown;
        if (!fs::is_regular_file(path, ec)) {
            errors.push_back(shown + ": not a file");
            continue;
        }
        const std::uintmax_t size = fs::file_size(path, ec);
        if (ec || size > kMaxOverrideBytes) {
            errors.push_back(shown + (ec ? ": " + ec.message() : ": larger than 1 MiB"));
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        std::string text(static_cast<size_t>(size), '\0');
        if (!in || !in.read(text.data(), static_cast<std::streamsize>(size))) {
            errors.push_back(shown + ": cannot read: " + std::strerror(errno));
            continue;
        }
        // The override is read over the site's built-in text; the entry changes only when a site
        // comes back, and the load's errors are added either way.
        SiteLoad load = LoadSiteFile(index, BuiltInFiles()[static_cast<size_t>(index)], &shown, text);
        if (load.site) table[static_cast<size_t>(index)] = std::move(*load.site);
        errors.insert(errors.end(), load.errors.begin(), load.errors.end());
    }
    Effective() = std::move(table);
    return errors;
}

int WhichSite(std::string_view input) {
    std::string_view rest = input;
    // Surrounding blanks are what a paste often brings along.
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) rest.remove_prefix(1);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.remove_suffix(1);
    // A scheme is letters, digits, "+", "-" and "." before "://".
    if (const size_t scheme = rest.find("://"); scheme != std::string_view::npos && scheme > 0 &&
        std::isalpha(static_cast<unsigned char>(rest.front())) &&
        std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(scheme), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        }))
        rest.remove_prefix(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    rest = rest.substr(0, rest.find(':'));
    if (rest.empty() || rest.find('.') == std::string_view::npos) return -1;
    const std::string host = AsciiLower(rest);
    for (const Site& site : Registry()) {
        for (const std::string& listed : site.pageHosts) {
            std::string domain = AsciiLower(listed);
            if (domain.rfind("www.", 0) == 0) domain.erase(0, 4);
            // The "." before the suffix keeps "xvideo.test" from matching "video.test"; sites are
            // tried in registry order and the first match wins.
            if (host == domain ||
                (host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
                 host[host.size() - domain.size() - 1] == '.'))
                return site.index;
        }
    }
    return -1;
}

Text StartText(std::string_view control) {
    // The first site in registry order that names the control gives its text.
    for (const Site& site : Registry()) {
        auto it = site.startTexts.find(control);
        if (it != site.startTexts.end()) return it->second;
    }
    return Text();
}

}  // namespace velmo::sites
