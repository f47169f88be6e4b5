// Sites 0-4, the DJ music sites whose rule is pure data: one table row each
// (markers, address template, picture path, title and category) and one
// routine that runs a row on the page fetched by the frame.
#include <optional>

#include "net/Clients.h"
#include "platform/CodePage.h"
#include "sites/Hosts.h"
#include "sites/SiteBlocks.h"
#include "text/TextOps.h"

namespace velmo {

namespace {

struct Markers {
    const char* left;   // UTF-8 in our sources, GBK on the page
    const char* right;
};

struct DjSiteRow {
    Markers address;  // the address part A
    // 编辑框2 = prefix + A + suffix. The prefix is "http://" + host + path,
    // or, when prefixMarkers is set, the text those markers enclose (site 4),
    // which is then taken after the title and category.
    const char* host;
    const char* path;
    std::optional<Markers> prefixMarkers;
    const char* suffix;
    // The picture: P between the markers, fetched from "http://" + host +
    // path + P + suffix. No picture when pictureMarkers is absent.
    std::optional<Markers> pictureMarkers;
    const char* pictureHost;
    const char* picturePath;
    const char* pictureSuffix;
    Markers title;
    // The category between markers, or a fixed text when fixedCategory is set.
    Markers category;
    const char* fixedCategory;
};

const DjSiteRow kDjSites[5] = {
    // 0 dj耶耶网
    {{"\"playurl\":\"", "\""}, hosts::DjyeyeMedia, "/", std::nullopt, ".m4a",
     Markers{"user/bf/", ".jpg"}, hosts::DjyeyePicture, "/user/bf/", ".jpg",
     {"<title>", "在线试听"}, {"id=\"play_class\">", "</a>"}, nullptr},
    // 1 dj嗨嗨网
    {{"s_str+\"", "\""}, hosts::DjhaihaiMix, "/mix", std::nullopt, "",
     Markers{"xingxiang/", ".jpg"}, hosts::DjhaihaiPicture, "/xingxiang/", ".jpg",
     {"<title>", "</title>"}, {".html target=_blank>", "</a></dd>"}, nullptr},
    // 2 dj水晶网
    {{"file: '", "'"}, hosts::DjshuijingMediaCache, "/djmusic/", std::nullopt, ".mp4",
     Markers{"avatars/", ".jpg"}, hosts::DjshuijingPicture, "/avatars/", ".jpg",
     {"name: '", "'"}, {nullptr, nullptr}, "水晶dj网"},
    // 3 要听舞曲网
    {{"var danceFilePath = \"", "\""}, hosts::YaotingMedia, "/", std::nullopt, "",
     std::nullopt, nullptr, nullptr, nullptr,
     {"<title>", "</title>"}, {nullptr, nullptr}, "DJ要听舞曲网"},
    // 4 DJ摇头站: 编辑框2 is S followed by A; P carries its own extension.
    {{"var righturl=\"", "\""}, nullptr, nullptr, Markers{"var s_bstr='", "';"}, "",
     Markers{"xingxiang/", "\""}, hosts::YaotouSite, "/upload/xingxiang/", "",
     {"<title>", "|"}, {"target=_blank>", "</a>"}, nullptr},
};

Text Between(const Text& page, const Markers& m) {
    return TextBetween(page, Gbk(m.left), Gbk(m.right));
}

}  // namespace

void RunDjSiteBlock(ParseRun& run, int site) {
    const DjSiteRow& row = kDjSites[site];
    const Text& page = run.PageText;

    Text a = Between(page, row.address);
    if (row.pictureMarkers) {
        Text p = Between(page, *row.pictureMarkers);
        // Set even when P is empty or the fetch fails: the box shows what came.
        run.form.SetPicture(HttpReadFile(Text("http://") + row.pictureHost + row.picturePath + p +
                                         row.pictureSuffix));
    }
    run.Set("透明标签1", Between(page, row.title));
    run.Set("透明标签2", row.fixedCategory ? Gbk(row.fixedCategory) : Between(page, row.category));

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
