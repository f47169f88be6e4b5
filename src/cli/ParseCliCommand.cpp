// velmo-cli parse: runs the parse command on an in-memory form exactly as
// the window's button does (update gate included, nothing played), prints
// message boxes to stderr as they come and the resulting controls at the end.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Batch.h"
#include "base/Ascii.h"
#include "cli/CliSupport.h"
#include "cli/ParseRunner.h"
#include "base/CodePage.h"
#include "platform/Controls.h"
#include "platform/HttpTransport.h"
#include "sites/ParseCommand.h"
#include "sites/ParseRun.h"
#include "sites/PictureDigest.h"
#include "sites/Sites.h"

namespace velmo::cli {

namespace {

// "--set 编辑框5=http://x/" presets a control; the name is UTF-8 as in the
// window, the text goes through the common argument rules.
void ApplySet(MemoryForm& form, const std::string& item, const CommonOptions& o) {
    // Only the first '=' splits the item, so the text may itself hold '=': "编辑框5=a=b" presets
    // control "编辑框5" with the text "a=b".
    size_t eq = item.find('=');
    // A missing '=' and an empty control name ("=x") are both usage errors. An empty text
    // ("编辑框5=") is allowed.
    if (eq == std::string::npos || eq == 0)
        throw UsageError("--set needs CONTROL=TEXT, got '" + item + "'");
    form.SetText(item.substr(0, eq), ArgText(item.substr(eq + 1), o));
}

// The form holds GBK, so the text is turned into UTF-8 before it is quoted as a JSON string.
std::string JsonText(const Text& t) { return JsonString(Utf8FromGbk(t.view())); }

// Set once by TraceRuns and read by every later RunParse, so in a batch each line is traced.
bool tracing = false;

// Page texts are in it: nothing may steer the terminal.
void TraceLine(const std::string& line) { std::fprintf(stderr, "trace: %s\n", TerminalText(line).c_str()); }

// The form the parse writes to, telling the trace of every control it sets.
class TracedForm : public Form {
public:
    // Holds the wrapped form by reference, so that form must outlive this one. Reads and calls
    // that change nothing pass straight through.
    explicit TracedForm(Form& form) : form_(form) {}
    Text GetText(std::string_view control) override { return form_.GetText(control); }
    // A control set to the text it holds already is left out: the frame's
    // empty checks set the same three controls again and again.
    void SetText(std::string_view control, const Text& text) override {
        // The old text is read before the set, because afterwards the two would always be equal.
        const bool same = form_.GetText(control) == text;
        form_.SetText(control, text);
        if (!same) TraceLine("set " + std::string(control) + " = " + ParseRun::TraceText(text));
    }
    void AppendText(std::string_view control, const Text& text) override {
        form_.AppendText(control, text);
        TraceLine("append " + std::string(control) + " += " + ParseRun::TraceText(text));
    }
    void SetPicture(const Bytes& image) override {
        form_.SetPicture(image);
        // The set is always passed on, but an image equal to the last one traced is not traced
        // again.
        if (picture_ && *picture_ == image) return;
        picture_ = image;
        TraceLine("set " + std::string(controls::Picture) + " = " + std::to_string(image.size()) + " bytes");
    }
    int ComboIndex() override { return form_.ComboIndex(); }
    void ListClear() override {
        form_.ListClear();
        TraceLine("clear " + std::string(controls::List));
    }
    // Adding a row is not traced. The cell sets that fill it are.
    int ListAppendItem() override { return form_.ListAppendItem(); }
    void ListSetCell(int item, int column, const Text& text) override {
        form_.ListSetCell(item, column, text);
        // The form counts rows and columns from 0, and the trace counts them from 1: item 0,
        // column 2 is shown as "row 1 column 3".
        TraceLine("set " + std::string(controls::List) + " row " + std::to_string(item + 1) + " column " +
                  std::to_string(column + 1) + " = " + ParseRun::TraceText(text));
    }
    int ListCurrentIndex() override { return form_.ListCurrentIndex(); }
    Text ListCellText(int item, int column) override { return form_.ListCellText(item, column); }

private:
    Form& form_;
    std::optional<Bytes> picture_;
};

// Installed by TraceRuns as the HTTP observer, so it sees every request of the run, failed ones
// included.
void TraceRequest(const HttpRequest& r, const HttpResponse& resp, uint64_t bytes) {
    std::string address = std::string(r.https ? "https://" : "http://") + r.host;
    if (r.port && r.port != (r.https ? 443 : 80)) address += ":" + std::to_string(r.port);
    address += r.path;
    std::string outcome = resp.failure == HttpFailure::None
                              ? std::to_string(resp.status) + ", " + std::to_string(bytes) + " bytes"
                              : "failed (" + (resp.error.empty() ? std::string("no answer") : resp.error) + ")";
    TraceLine("request " + r.verb + " " + address + ": " + outcome);
}

// The keys are the window's control names. 编辑框2 also appears as hex, so bytes that do not convert
// cleanly to UTF-8 can still be compared exactly.
std::string Json(ParseResult& r) {
    MemoryForm& f = r.form;
    std::string s = "{\n";
    s += "  \"编辑框2\": " + JsonText(f.GetText(controls::Result)) + ",\n";
    s += "  \"编辑框2_hex\": " + JsonString(HexOf(f.GetText(controls::Result).view())) + ",\n";
    s += "  \"透明标签1\": " + JsonText(f.GetText(controls::Title)) + ",\n";
    s += "  \"透明标签2\": " + JsonText(f.GetText(controls::Category)) + ",\n";
    // The picture is given as its default flag, its size and its SHA-256, never as its content.
    s += "  \"图片框1\": {\"default\": " + std::string(f.PictureIsDefault() ? "true" : "false") +
         ", \"bytes\": " + std::to_string(f.Picture().size()) + ", \"sha256\": " +
         JsonString(Sha256Hex(f.Picture())) + "},\n";
    s += "  \"超级列表框1\": [";
    for (size_t i = 0; i < f.ListRows().size(); ++i) {
        const auto& row = f.ListRows()[i];
        // Each row is read as exactly three cells, in column order.
        s += std::string(i ? ", " : "") + "[" + JsonText(row[0]) + ", " + JsonText(row[1]) + ", " +
             JsonText(row[2]) + "]";
    }
    s += "],\n  \"messages\": [";
    const auto& msgs = r.desktop.Messages();
    for (size_t i = 0; i < msgs.size(); ++i)
        s += std::string(i ? ", " : "") + "{\"caption\": " + JsonText(msgs[i].caption) +
             ", \"text\": " + JsonText(msgs[i].text) + "}";
    s += "],\n  \"opened\": [";
    const auto& opened = r.desktop.Opened();
    for (size_t i = 0; i < opened.size(); ++i) s += std::string(i ? ", " : "") + JsonText(opened[i]);
    s += "],\n  \"files\": [";
    for (size_t i = 0; i < r.files.size(); ++i) s += std::string(i ? ", " : "") + JsonString(r.files[i]);
    // Without a recorded exit code the value is null, not 0.
    s += "],\n  \"exit_code\": " +
         (r.desktop.ExitCode() ? std::to_string(*r.desktop.ExitCode()) : std::string("null")) + "\n}\n";
    return s;
}

void PrintPlain(ParseResult& r) {
    MemoryForm& f = r.form;
    // On a terminal a page's text is escaped; into a pipe it goes as it is.
    auto shown = [](const Text& t) { return ShownOnStdout(Utf8FromGbk(t.view())); };
    auto line = [&shown](const char* name, const Text& t) { std::printf("%s: %s\n", name, shown(t).c_str()); };
    line(controls::Result, f.GetText(controls::Result));
    line(controls::Title, f.GetText(controls::Title));
    line(controls::Category, f.GetText(controls::Category));
    // These values do not come from the page, so they are printed without the terminal escaping.
    std::printf("图片框1: %s, %zu bytes\n", f.PictureIsDefault() ? "default" : "set", f.Picture().size());
    for (const auto& row : f.ListRows())
        std::printf("超级列表框1: %s | %s | %s\n", shown(row[0]).c_str(), shown(row[1]).c_str(), shown(row[2]).c_str());
    for (const auto& o : r.desktop.Opened()) line("opened", o);
    for (const auto& file : r.files) std::printf("file: %s\n", file.c_str());
    // The line appears only when the run ended the program, which is when the command exits 3.
    if (r.desktop.ExitCode()) std::printf("exit_code: %d\n", *r.desktop.ExitCode());
}

int ParseCmd(Args& args) {
    std::optional<int> site = args.IntOption("--site");
    std::optional<std::string> batch = args.Option("--batch");
    std::vector<std::string> sets = args.Options("--set");
    if (args.Flag("--trace")) TraceRuns();
    CommonOptions o = args.Common();
    // A batch takes no positional argument. Otherwise exactly one INPUT is required.
    std::vector<std::string> pos = args.Positionals(batch ? 0 : 1, batch ? 0 : 1);
    if (batch) {
        if (site) throw UsageError("--batch takes the site from each line");
        // Every batch line gets the same --set presets. Its site comes from the line, or else from
        // its address.
        return RunBatch(*batch, o, [&](std::optional<int> lineSite, const Text& input) {
            ParseResult r;
            RunParse(r, SiteFor(lineSite, input), input, sets, o);
            // In a batch, a run that ended the program becomes a failed line with status 3 instead
            // of a printed result.
            if (r.desktop.ExitCode()) throw RunFailure("the update gate ended the program", kExitEnded);
            return ParseJson(r, JsonLayout::OneLine);
        });
    }

    ParseResult r;
    const Text input = ArgText(pos[0], o);
    int chosen = 0;
    // Only the site lookup is caught here, so its message goes to stderr and its status becomes
    // the exit status. An out-of-range --site is thrown later by RunParse as a usage error.
    try {
        chosen = SiteFor(site, input);
    } catch (const RunFailure& f) {
        std::fprintf(stderr, "velmo-cli parse: %s\n", TerminalText(f.what()).c_str());
        return f.status;
    }
    RunParse(r, chosen, input, sets, o);
    if (o.json) std::fputs(Json(r).c_str(), stdout);
    else PrintPlain(r);
    // The result is printed even when the run ended the program. Only the exit status tells the
    // two cases apart.
    return r.desktop.ExitCode() ? kExitEnded : 0;
}

CommandRegistrar reg("parse",
                     "  parse [--site N] [--set CONTROL=TEXT]... [--trace] [--json] INPUT\n"
                     "  parse --batch FILE [--set CONTROL=TEXT]... [--trace]\n"
                     "      run the parse command for site N (0-19) on INPUT (the text of 编辑框1)\n"
                     "      as the window's button does; without --site the site the address\n"
                     "      belongs to (velmo-cli sites which). --set presets a control (e.g.\n"
                     "      编辑框5). --trace writes each request, marker and control set to stderr.\n"
                     "      Exit status 0 when the run completed, 3 when it ended the program, 2\n"
                     "      when the site cannot be told. --batch runs one \"SITE<TAB>INPUT\" or\n"
                     "      \"INPUT\" per line of FILE (- for stdin; blank\n"
                     "      lines and # comments skipped) and prints one JSON object per line with\n"
                     "      its \"line\" number, or {\"line\",\"error\",\"status\"} for a line that failed;\n"
                     "      exit status 0 only when every line succeeded, else 1.",
                     &ParseCmd);

}  // namespace

void CheckSiteNumber(int site) {
    if (site < 0 || site >= sites::kSiteCount)
        throw UsageError("--site takes a number from 0 to " + std::to_string(sites::kSiteCount - 1) + ", got " +
                         std::to_string(site));
}

void RunParse(ParseResult& r, int site, const Text& input, const std::vector<std::string>& sets,
              const CommonOptions& o) {
    CheckSiteNumber(site);
    PresetStartTexts(r.form);
    for (const std::string& item : sets) ApplySet(r.form, item, o);
    r.form.SetText(controls::Address, input);
    r.form.SetComboIndex(site);
    // Messages are printed the moment the run shows them, so they appear on stderr before the
    // result.
    r.desktop.onMessage = [](const RecordingDesktop::Message& m) {
        // A page's text: nothing in it may steer the terminal.
        std::fprintf(stderr, "[%s] %s\n", TerminalText(Utf8FromGbk(m.caption.view())).c_str(),
                     TerminalText(Utf8FromGbk(m.text.view())).c_str());
    };

    ParseHooks hooks;  // no player: nothing is played
    // The paths are collected in the order the run writes them, and JSON and plain output list
    // them in that order.
    hooks.FileWritten = [&r](const std::string& path) { r.files.push_back(path); };
    // Without tracing, the run writes to the form directly, with no wrapper and no trace hook.
    if (!tracing) {
        ParseCommand(r.form, r.desktop, hooks);
        return;
    }
    hooks.Trace = TraceLine;
    TraceLine("site " + std::to_string(site) + " " + sites::SiteAt(site).list.name + " (" +
              sites::SiteAt(site).source + ")");
    // The wrapper lives only for this call, and everything it passes on lands in r.form.
    TracedForm traced(r.form);
    ParseCommand(traced, r.desktop, hooks);
}

int SiteFor(const std::optional<int>& site, const Text& input) {
    // A given site is returned without a range check. RunParse checks it.
    if (site) return *site;
    const int found = sites::WhichSite(input.view());
    if (found < 0)
        throw RunFailure("cannot tell the site of " + Utf8FromGbk(input.view()) +
                             "; name it with --site N (velmo-cli sites list)",
                         kExitNoSite);
    return found;
}

// Tracing has two parts: the flag, which makes each later parse wrap its form and trace its
// markers, and the HTTP observer, which traces requests. Nothing shown here turns either off.
void TraceRuns() {
    tracing = true;
    SetHttpObserver(TraceRequest);
}

std::string ParseJson(ParseResult& r, JsonLayout layout) {
    std::string s = Json(r);
    if (layout == JsonLayout::Indented) return s;
    // Strings in it carry their line breaks escaped, so every raw line
    // break and the indent after it is layout.
    std::string flat;
    // Each raw '\n' is dropped along with the spaces right after it, while spaces inside a line
    // stay. "{\n  \"a\": 1,\n  \"b\"" becomes "{\"a\": 1,\"b\"".
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\n') {
            flat += s[i];
            continue;
        }
        while (i + 1 < s.size() && s[i + 1] == ' ') ++i;
    }
    return flat;
}

}  // namespace velmo::cli
