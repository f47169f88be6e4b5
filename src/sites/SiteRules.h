// The three shapes a site rule takes: a row of the music table (sites whose
// page, fetched by the frame, holds everything), a row of the video table
// (one page fetch and one pair of markers), or a block of code for the rules
// that cannot be data.
#pragma once

#include <optional>
#include <variant>

#include "platform/Controls.h"
#include "sites/SiteBlocks.h"
#include "base/Text.h"

namespace velmo {

struct Markers {
    const char* left;  // UTF-8 in our sources, GBK on the page
    const char* right;
};

struct MusicRow {
    Markers address;  // the address part A
    // 编辑框2 = prefix + A + suffix. The prefix is "http://" + host + path,
    // or, when prefixMarkers is set, the text those markers enclose, which
    // is then taken after the title and category.
    const char* host = nullptr;
    const char* path = nullptr;
    std::optional<Markers> prefixMarkers = std::nullopt;
    const char* suffix = "";
    // The picture: P between the markers, fetched from "http://" + host +
    // path + P + suffix. No picture when pictureMarkers is absent.
    std::optional<Markers> pictureMarkers = std::nullopt;
    const char* pictureHost = nullptr;
    const char* picturePath = nullptr;
    const char* pictureSuffix = "";
    Markers title;
    // The category between markers, or a fixed text when fixedCategory is set.
    Markers category{nullptr, nullptr};
    const char* fixedCategory = nullptr;
};

enum class PageClient { Inet, Object };

struct VideoRow {
    PageClient client;
    // The page address: 编辑框1 itself, or pagePrefix + 编辑框1 when set.
    Text pagePrefix = {};
    Text left, right;
    // 编辑框2 = (the text of prefixControl, when set) + X + suffix.
    std::optional<ControlName> prefixControl = std::nullopt;
    const char* suffix = "";
};

using SiteBlock = BlockOutcome (*)(ParseRun&);

using SiteRule = std::variant<MusicRow, VideoRow, SiteBlock>;

// Each shape run on the run's form; a block says whether the frame goes on.
void RunMusicRow(ParseRun& run, const MusicRow& row);
void RunVideoRow(ParseRun& run, const VideoRow& row);
BlockOutcome RunSiteRule(ParseRun& run, const SiteRule& rule);

}  // namespace velmo
