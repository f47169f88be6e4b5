// The site blocks of the DJ music sites 5, 6, 7 and 9.
#pragma once

#include "sites/SiteBlocks.h"

namespace velmo {

BlockOutcome QingfengBlock(ParseRun& run);  // 5
BlockOutcome HunyinBlock(ParseRun& run);    // 6
BlockOutcome YuleBlock(ParseRun& run);      // 7
BlockOutcome IkBlock(ParseRun& run);  // 9

// Site 5's media address from its play page (the page's script arguments
// run through the stored site script).
Text QingfengMediaAddress(const Text& page);

}  // namespace velmo
