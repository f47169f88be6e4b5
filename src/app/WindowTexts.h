// The fixed texts of the main window, as GBK: the site list items, the help
// text of 编辑框3, the notice of 编辑框7 and the initial text of the hidden
// boxes 编辑框5/编辑框6. Sites and host names come from the site registry.
#pragma once

#include <vector>

#include "sites/Sites.h"
#include "base/Text.h"

namespace velmo::app {

inline constexpr int kSiteCount = sites::kSiteCount;

// Item i of 组合框1: the site name, one blank, the site's host. Item 0 has an
// extra blank at the end, item 14 two blanks between name and host.
Text SiteItemText(int index);
std::vector<Text> SiteItemTexts();

// The content text the form stores for 组合框1 (never shown by a drop-down list).
Text SiteListContentText();

// The help text of 编辑框3: one entry per site (label, example), separated by
// an empty line, video sites first, then a heading and the music sites.
Text HelpText();

// The notice of 编辑框7.
Text NoticeText();

// "http://" + the 秒拍 stream server + "/stream/".
Text StreamPrefixText();

}  // namespace velmo::app
