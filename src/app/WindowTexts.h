// The fixed texts of the main window, as GBK: the site list items, the help
// text of 编辑框3, the notice of 编辑框7 and the initial text of the hidden
// boxes 编辑框5/编辑框6. Sites and host names come from the site registry.
#pragma once

#include <string>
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

// The start text of 编辑框5 and 编辑框6 as the site files give it: the
// stream server's address prefix.
Text StreamPrefixText();

// The message box shown at start-up when override site files are bad: a
// line saying those sites keep their built-in rules, then one line per
// fault ("PATH:LINE:COLUMN: message"), and its caption.
Text SiteFileProblemsText(const std::vector<std::string>& problems);
Text SiteFileProblemsCaption();

}  // namespace velmo::app
