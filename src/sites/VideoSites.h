// The site blocks of the short-video sites 8 and 15 (the others are rows).
#pragma once

#include "sites/SiteBlocks.h"

namespace velmo {

BlockOutcome MeipaiBlock(ParseRun& run);  // 8: fills 超级列表框1
BlockOutcome WeiboBlock(ParseRun& run);   // 15

}  // namespace velmo
