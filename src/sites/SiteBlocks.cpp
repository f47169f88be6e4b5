// The second dispatch's table: which block runs for each of sites 5-19.
#include "sites/ApiSites.h"
#include "sites/MusicSites.h"
#include "sites/SiteBlocks.h"
#include "sites/VideoSites.h"

namespace velmo {

BlockOutcome RunSiteBlock(ParseRun& run, int site) {
    switch (site) {
        case 5: QingfengBlock(run); break;
        case 6: HunyinBlock(run); break;
        case 7: YuleBlock(run); break;
        case 8: MeipaiBlock(run); break;
        case 9: return IkBlock(run);
        case 15: WeiboBlock(run); break;
        case 17: HeadlineVideoAddress(run); break;
        case 18: BilibiliBlock(run); break;
        default: RunVideoSiteRow(run, site); break;
    }
    return BlockOutcome::Continue;
}

}  // namespace velmo
