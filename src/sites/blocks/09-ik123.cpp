// Site 9, ik深港dj网: four session fetches (the key page, the play page, the
// session page and the play page again), joined with "|" and split again.
// Every constant comes from sites/09-ik123/site.toml.
#include "net/Clients.h"
#include "platform/Controls.h"
#include "sites/SiteRules.h"
#include "text/TextOps.h"

namespace velmo {

namespace {

// Chains four session fetches and returns "t|title|media"; if the run ends after any fetch, it
// returns empty text at once.
Text IkSiteAddress(ParseRun& run, const RuleValues& v, const Text& t) {
    Text c = HttpSessionFetch(v.TemplateOf("keys").Empty());
    if (ParseRun::Ended()) return {};
    Text host = Between(run, c, v.MarkersOf("media_host"));
    Text folder = Between(run, c, v.MarkersOf("media_folder"));

    Text p = HttpSessionFetch(t);
    if (ParseRun::Ended()) return {};
    Text f = Between(run, p, v.MarkersOf("file"));

    // The session template draws only on media_host, so every placeholder is filled with host.
    Text q = HttpSessionFetch(v.TemplateOf("session").Fill([&](std::string_view) { return host; }));
    if (ParseRun::Ended()) return {};
    Text s = Between(run, q, v.MarkersOf("session_id"));

    // Placeholders other than media_host, media_folder and file take the session id, which covers
    // session_id.
    Text media = v.TemplateOf("media").Fill([&](std::string_view name) {
        if (name == "media_host") return host;
        if (name == "media_folder") return folder;
        return name == "file" ? f : s;
    });

    // The title comes from a second fetch of the play page, made after the session page, not from
    // p.
    Text p2 = HttpSessionFetch(t);
    if (ParseRun::Ended()) return {};
    Text title = Between(run, p2, v.MarkersOf("title"));
    return t + "|" + title + "|" + media;
}

BlockOutcome IkBlock(ParseRun& run, const RuleValues& v) {
    run.SetResult(Text());
    Text t = run.Input();
    // Empty input only shows the message and lets the run go on, unlike every other path, which
    // ends it.
    if (t.empty()) {
        run.Show({v.TextOf("empty_input"), messages::DefaultCaption()});
        return BlockOutcome::Continue;
    }
    // The scheme test is exact: "https://" or "HTTP://" get "http://" too.
    if (TextLeft(t, 7) != Text("http://")) t = Text("http://") + t;
    // Only input whose domain, cut out by the domain markers, equals domain_label is decoded;
    // anything else ends the run with no output.
    if (Between(run, t, v.MarkersOf("domain")) == v.TextOf("domain_label")) {
        Text r = IkSiteAddress(run, v, t);
        if (ParseRun::Ended()) return BlockOutcome::EndRun;
        ValueList<Text> parts = SplitText(r, "|");
        Text media = parts.size() >= 3 ? parts[2] : Text();
        run.form.AppendText(controls::Result, media + "\r\n\r\n");
    }
    // Recognised or not, the run ends with this block.
    return BlockOutcome::EndRun;
}

}  // namespace

// The lists after session and media name the values their templates are filled from.
extern const CodeSite kIkCode{IkBlock,
                              {{"empty_input", ValueKind::Text},
                               {"domain", ValueKind::Markers},
                               {"domain_label", ValueKind::Text},
                               {"keys", ValueKind::Request},
                               {"media_host", ValueKind::Markers},
                               {"media_folder", ValueKind::Markers},
                               {"file", ValueKind::Markers},
                               {"session", ValueKind::Request, {"media_host"}},
                               {"session_id", ValueKind::Markers},
                               {"media", ValueKind::Template, {"media_host", "media_folder", "file", "session_id"}},
                               {"title", ValueKind::Markers}}};

}  // namespace velmo
