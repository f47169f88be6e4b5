// The DJ music sites whose rule is pure data: one row each (markers,
// address template, picture path, title and category) in the site registry,
// and the routine that runs a row on the page fetched by the frame.

#include "net/Clients.h"
#include "base/CodePage.h"
#include "platform/Controls.h"
#include "sites/SiteRules.h"
#include "text/TextOps.h"

namespace velmo {

namespace {

Text Between(const Text& page, const Markers& m) {
    return TextBetween(page, Gbk(m.left), Gbk(m.right));
}

}  // namespace

void RunMusicRow(ParseRun& run, const MusicRow& row) {
    const Text& page = run.PageText;

    Text a = Between(page, row.address);
    if (row.pictureMarkers) {
        Text p = Between(page, *row.pictureMarkers);
        // Set even when P is empty or the fetch fails: the box shows what came.
        run.form.SetPicture(HttpReadFile(Text("http://") + row.pictureHost + row.picturePath + p +
                                         row.pictureSuffix));
    }
    run.Set(controls::Title, Between(page, row.title));
    run.Set(controls::Category, row.fixedCategory ? Gbk(row.fixedCategory) : Between(page, row.category));

    // The comparison text is the address built from an empty A; site 4,
    // whose prefix comes from the page, compares with the empty text.
    Text prefix, comparison;
    if (row.prefixMarkers) {
        prefix = Between(page, *row.prefixMarkers);
    } else {
        prefix = Text("http://") + row.host + row.path;
        comparison = prefix + row.suffix;
    }
    run.SetResult(prefix + a + row.suffix);
    ReportParseError(run, comparison);
}

}  // namespace velmo
