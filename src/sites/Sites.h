// The site registry: one entry per site, in the order of the site list. An
// entry holds everything about its site the program and its tests know:
// the list item, the hosts it talks to, the help example, the rule and
// the folder of its sample.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "sites/SiteRules.h"

namespace velmo::sites {

inline constexpr int kSiteCount = 20;

// The parse frame's two dispatches: the first compares the index with each
// site of the first range once; the second makes one pass per site of the
// second range, reading the index afresh each time.
struct SiteRange {
    int first, last;
};
inline constexpr SiteRange kFirstDispatch{0, 4};
inline constexpr SiteRange kSecondDispatch{5, kSiteCount - 1};

// An item of 组合框1: name + gap + host + tail.
struct ListItem {
    const char* name;  // UTF-8
    const char* host;  // the site's own host
    const char* gap = " ";
    const char* tail = "";
};

// Where the example stands in the help text of 编辑框3.
enum class HelpGroup { Video, Music };

// One help entry: label, then scheme + host + pathOrCode (a bare code when
// scheme is null).
struct HelpExample {
    HelpGroup group;
    int position;        // the entry's place within its group
    const char* label;   // UTF-8, ends with its colon
    const char* scheme;  // null when the example is a bare code
    const char* host;
    const char* pathOrCode;
};

struct Site {
    ListItem list;
    std::vector<std::string_view> hosts;  // every host the rule reaches
    HelpExample help;
    SiteRule rule;
    // Its sample folder under sites/: the input, the expected
    // controls and requests, and the replies the demo serves.
    const char* samples = nullptr;
};

// All twenty, index = the site list index.
std::span<const Site> Registry();
const Site& SiteAt(int index);

}  // namespace velmo::sites
