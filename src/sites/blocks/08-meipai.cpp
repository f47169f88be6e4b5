// Site 8, 美拍视频: a list page. Every tile's id and encoded video address go
// into the video list through the run's regular-expression object; the
// pattern comes from sites/08-meipai/site.toml.
#include "base/CodePage.h"
#include "net/Clients.h"
#include "sites/SiteRules.h"
#include "text/Codecs.h"
#include "text/TextOps.h"

namespace velmo {

namespace {

BlockOutcome MeipaiBlock(ParseRun& run, const RuleValues& v) {
    run.form.ListClear();
    Text page = Utf8ToGbk(ToText(HttpObjectFetch(run.Input())));
    const Text& pattern = v.TextOf("pattern");
    run.regex.RegexCreate(pattern, page);
    int n = run.regex.MatchCount();
    // The line is built only when a trace listens.
    if (run.hooks.Trace)
        run.Trace("pattern " + run.TraceText(pattern) + ": " + (n ? std::to_string(n) + " matches" : std::string("nothing")));
    // Group 1 is the id, group 2 the encoded video address.
    for (int i = 1; i <= n; ++i) {
        Text id = run.regex.SubMatchText(i, 1);
        Text video = run.regex.SubMatchText(i, 2);
        int item = run.form.ListAppendItem();
        run.form.ListSetCell(item, 0, video);
        run.form.ListSetCell(item, 1, id);
    }
    return BlockOutcome::Continue;
}

}  // namespace

extern const CodeSite kMeipaiCode{MeipaiBlock, {{"pattern", ValueKind::Pattern}}};

}  // namespace velmo
