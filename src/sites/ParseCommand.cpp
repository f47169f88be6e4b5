// The parse command's frame: set-up, the update gate, the page fetch, the
// first dispatch, the passes of the second dispatch with their empty checks,
// and the shared steps ResetDisplay and ReportParseError. The rules and the
// two dispatch ranges come from the site registry.
#include "sites/ParseCommand.h"

#include "base/Ascii.h"
#include "net/Clients.h"
#include "base/CodePage.h"
#include "platform/Controls.h"
#include "platform/DefaultPicture.h"
#include "sites/Hosts.h"
#include "sites/ParseRun.h"
#include "sites/SiteBlocks.h"
#include "sites/UpdateGate.h"
#include "sites/Sites.h"
#include "text/TextOps.h"

namespace velmo {

namespace {

// Runs nest: the session client and the Base64 decoder let the window
// process a second click inside a run. When any of them ends the program,
// every run on the stack must unwind without touching anything further,
// and the exit routine must run only once. The state lives as long as the
// outermost run.
struct NestState {
    int depth = 0;
    bool ended = false;
};
thread_local NestState nest;

class NestScope {
public:
    NestScope() { ++nest.depth; }
    ~NestScope() {
        if (--nest.depth == 0) nest.ended = false;
    }
    NestScope(const NestScope&) = delete;
    NestScope& operator=(const NestScope&) = delete;
};

// The play step and the empty check that follows it; the frame has 21.
void PlayAndCheck(ParseRun& run) {
    if (run.hooks.PlayResult) {
        run.hooks.PlayResult(run.form);
        if (ParseRun::Ended()) return;
    }
    if (CompareText(run.form.GetText(controls::Result), Text()) == 0) ResetDisplay(run.form);
}

void RunFrame(ParseRun& run) {
    if (!UpdateGate(run)) return;

    RequestOptions get;
    get.Method = HttpMethod::Get;
    run.PageText = HttpSessionFetch(run.Input(), get);
    if (ParseRun::Ended()) return;

    // First dispatch: the index is read once and compared with each site of
    // the first range in turn.
    int index = run.form.ComboIndex();
    for (int site = sites::kFirstDispatch.first; site <= sites::kFirstDispatch.last; ++site) {
        if (index != site) continue;
        RunSiteRule(run, sites::SiteAt(site).rule);
        if (ParseRun::Ended()) return;
        PlayAndCheck(run);
        if (ParseRun::Ended()) return;
        break;
    }

    // Second dispatch: one pass per site of the second range, the index read
    // afresh at every test, so a selection changed by a nested run takes
    // effect here.
    for (int k = sites::kSecondDispatch.first; k <= sites::kSecondDispatch.last; ++k) {
        PlayAndCheck(run);
        if (ParseRun::Ended()) return;
        if (run.form.ComboIndex() != k) continue;
        BlockOutcome outcome = RunSiteRule(run, sites::SiteAt(k).rule);
        if (ParseRun::Ended() || outcome == BlockOutcome::EndRun) return;
    }
    PlayAndCheck(run);
}

}  // namespace

void ParseRun::EndProgram(int code) {
    // Marked before the call: the window's exit does not return.
    nest.ended = true;
    desktop.EndProgram(code);
}

bool ParseRun::Ended() { return nest.ended; }

namespace {

constexpr size_t kTraceTextBytes = 200;

// A text for the trace: quoted, on one line, UTF-8. Markers and pages are
// GBK or, for a site read as UTF-8, UTF-8 already; a long find is cut.
std::string TraceQuoted(const Text& t) {
    const std::string utf8 = IsUtf8(t.view()) ? t.str() : Utf8FromGbk(t.view());
    std::string out = "\"";
    size_t i = 0;
    for (; i < utf8.size() && out.size() < kTraceTextBytes; ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c == '"' || c == '\\') out += std::string("\\") + static_cast<char>(c);
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20) {
            out += "\\x";
            AppendHex(out, c);
        } else out += static_cast<char>(c);
    }
    // Cut at a character's start, never inside one.
    while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) out += utf8[i++];
    out += "\"";
    if (i < utf8.size()) out += "... (" + std::to_string(utf8.size()) + " bytes)";
    return out;
}

}  // namespace

std::string ParseRun::TraceText(const Text& t) { return TraceQuoted(t); }

void ParseRun::TraceMarkers(const Text& left, const Text& right, const Text& found) const {
    if (!hooks.Trace) return;
    hooks.Trace("markers " + TraceQuoted(left) + " " + TraceQuoted(right) + ": " +
                (found.empty() ? std::string("nothing") : TraceQuoted(found)));
}

ParseHooks& DefaultParseHooks() {
    static ParseHooks hooks;
    return hooks;
}

void ResetDisplay(Form& form) {
    form.SetPicture(DefaultPicture());
    form.SetText(controls::Title, Gbk("歌名"));
    form.SetText(controls::Category, Gbk("类别"));
}

void ReportParseError(ParseRun& run, const Text& comparison) {
    if (run.form.GetText(controls::Result) != comparison) return;
    run.Show(messages::ParseError());
    if (ParseRun::Ended()) return;
    run.SetResult(Text());
}

Text StreamServerPrefix() { return sites::StartText(controls::StreamPrefix5); }

void ParseCommand(Form& form, Desktop& desktop) {
    ParseCommand(form, desktop, DefaultParseHooks());
}

int ParseRunDepth() { return nest.depth; }

void ParseCommand(Form& form, Desktop& desktop, const ParseHooks& hooks) {
    // A click that arrives after a nested run ended the program does nothing,
    // and neither does one that would nest runs deeper than the bound.
    if (nest.ended || nest.depth >= kMaxParseRunDepth) return;
    NestScope scope;
    ParseRun run(form, desktop, hooks);  // creates the run's RegexObject
    RunFrame(run);
}

void PresetStartTexts(Form& form) {
    form.SetText(controls::StreamPrefix5, StreamServerPrefix());
    form.SetText(controls::StreamPrefix6, sites::StartText(controls::StreamPrefix6));
}

}  // namespace velmo
