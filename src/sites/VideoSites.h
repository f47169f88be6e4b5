// The site blocks of the short-video sites 8, 10-16 and 19.
#pragma once

#include "sites/SiteBlocks.h"

namespace velmo {

void MeipaiBlock(ParseRun& run);  // 8: fills 超级列表框1
void WeiboBlock(ParseRun& run);   // 15
// 10-14, 16 and 19, each one row of a table; false for any other index.
bool RunVideoSiteRow(ParseRun& run, int site);

}  // namespace velmo
