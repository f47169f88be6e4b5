// Runs a site's rule, whatever its shape.
#include "sites/SiteRules.h"

namespace velmo {

BlockOutcome RunSiteRule(ParseRun& run, const SiteRule& rule) {
    if (const auto* row = std::get_if<MusicRow>(&rule)) {
        RunMusicRow(run, *row);
        return BlockOutcome::Continue;
    }
    if (const auto* row = std::get_if<VideoRow>(&rule)) {
        RunVideoRow(run, *row);
        return BlockOutcome::Continue;
    }
    return std::get<SiteBlock>(rule)(run);
}

}  // namespace velmo
