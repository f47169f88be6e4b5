// Site 17, 今日头条: the page gives the video id; the video API wants its
// path and random digits signed with CRC-32 and answers with the address in
// Base64. Every constant comes from sites/17-toutiao/site.toml.
#include "net/Clients.h"
#include "sites/SiteRules.h"
#include "sites/Sites.h"
#include "text/Codecs.h"
#include "text/TextOps.h"

namespace velmo {

namespace {

Text RequestAddress(const RuleValues& v, const Text& videoId, const Text& r) {
    // The signature covers the path and r only, as a signed decimal number.
    Text signedPath = v.TemplateOf("signed").Fill([&](std::string_view name) { return name == "random" ? r : videoId; });
    Text s = ToText(static_cast<int>(TextCrc32(signedPath)));
    return v.TemplateOf("api").Fill([&](std::string_view name) { return name == "signed" ? signedPath : s; });
}

BlockOutcome HeadlineBlock(ParseRun& run, const RuleValues& v) {
    run.Show({v.TextOf("notice"), messages::DefaultCaption()});
    if (ParseRun::Ended()) return BlockOutcome::Continue;
    Text page = ToText(HttpInetFetch(run.Input()));
    Text videoId = Between(run, page, v.MarkersOf("video_id"));
    Text r = RandomDigits(static_cast<int>(v.NumberOf("random_digits")), 0);
    Text response = ToText(HttpInetFetch(RequestAddress(v, videoId, r)));
    Text m = Between(run, response, v.MarkersOf("address"));
    // No JSON unescaping: an escaped slash spoils its Base64 group.
    Bytes decoded = Base64Decode(m);
    if (ParseRun::Ended()) return BlockOutcome::Continue;
    run.SetResult(ToText(decoded));
    return BlockOutcome::Continue;
}

}  // namespace

Text HeadlineRequestAddress(const Text& videoId, const Text& r) {
    return RequestAddress(sites::CodeValues(sites::kHeadlineSite), videoId, r);
}

extern const CodeSite kHeadlineCode{HeadlineBlock,
                                    {{"notice", ValueKind::Text},
                                     {"video_id", ValueKind::Markers},
                                     {"random_digits", ValueKind::Count},
                                     {"signed", ValueKind::Template, {"video_id", "random"}},
                                     {"api", ValueKind::Request, {"signed", "signature"}},
                                     {"address", ValueKind::Markers}}};

}  // namespace velmo
