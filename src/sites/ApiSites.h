// The site blocks of sites 17 and 18, whose pages carry no media address.
#pragma once

#include "sites/SiteBlocks.h"

namespace velmo {

BlockOutcome HeadlineVideoAddress(ParseRun& run);  // 17
BlockOutcome BilibiliBlock(ParseRun& run);         // 18

}  // namespace velmo
