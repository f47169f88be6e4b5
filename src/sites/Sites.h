// The site registry: one entry per site, in the order of the site list, read
// from the site files (sites/NN-name/site.toml, built into the program) with
// the user's override files over them. An entry holds everything about its
// site the program knows: the list item, the hosts, the help example and the
// rule.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sites/SiteRules.h"

namespace velmo::sites {

inline constexpr int kSiteCount = 20;

// The sites whose rule is code of the program (src/sites/blocks), by index.
inline constexpr int kQingfengSite = 5;
inline constexpr int kMeipaiSite = 8;
inline constexpr int kIkSite = 9;
inline constexpr int kHeadlineSite = 17;

// The parse frame's two dispatches: the first compares the index with each
// site of the first range once; the second makes one pass per site of the
// second range, reading the index afresh each time.
struct SiteRange {
    int first, last;
};
inline constexpr SiteRange kFirstDispatch{0, 4};
inline constexpr SiteRange kSecondDispatch{5, kSiteCount - 1};

// An item of 组合框1: name + gap + host + tail (UTF-8).
struct ListItem {
    std::string name;
    std::string host;
    std::string gap = " ";
    std::string tail;
};

// Where the example stands in the help text of 编辑框3.
enum class HelpGroup { Video, Music };

// One help entry: label, then the example (UTF-8).
struct HelpExample {
    HelpGroup group = HelpGroup::Video;
    int position = 0;
    std::string label;
    std::string example;
};

struct Site {
    int index = 0;
    std::string folder;  // "05-qingfeng": its folder under sites/
    ListItem list;
    std::vector<std::string> hosts;      // every host the rule reaches
    std::vector<std::string> pageHosts;  // the hosts of the addresses users paste
    HelpExample help;
    // The start text of a hidden box the rule reads, by control name (GBK).
    std::map<std::string, Text, std::less<>> startTexts;
    SiteRule rule;
    std::string source = "built-in";  // or the path of the override file in effect
    std::string text;                 // the site file in effect, complete
};

// All twenty, index = the site list index.
std::span<const Site> Registry();
const Site& SiteAt(int index);
// The values of a code site's file (one of the four above).
const RuleValues& CodeValues(int index);

// The built-in site files as the build embedded them: folder name and text.
struct BuiltInFile {
    std::string_view folder;
    std::string_view text;
};
std::span<const BuiltInFile> BuiltInFiles();

// The folder of the user's override files: VELMO_SITES_DIR, else
// $XDG_CONFIG_HOME/velmo/sites, else ~/.config/velmo/sites.
std::string OverrideFolder();

// Makes the registry the built-in files with the override files of the
// folder over them: NN.toml or NN-anything.toml overrides site NN, key by
// key. A file with any fault leaves its site wholly built-in; each fault is
// one line "PATH:LINE:COLUMN: message" (or "PATH: message") of the result.
std::vector<std::string> LoadOverrides(const std::string& folder);
// The same for OverrideFolder().
std::vector<std::string> LoadOverrides();

// The site whose page hosts the address's host belongs to, or -1. The scheme
// is optional, the host compared without regard to case, a user part before
// "@" is not the host; a host matches a listed one when it is equal or ends
// in "." and it, a leading "www." of the listed host dropped first.
int WhichSite(std::string_view input);

// The start text of a hidden box (编辑框5, 编辑框6) from the site that names
// it; empty when none does.
Text StartText(std::string_view control);

}  // namespace velmo::sites
