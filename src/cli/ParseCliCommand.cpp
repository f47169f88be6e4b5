// velmo-cli parse: runs the parse command on an in-memory form exactly as
// the window's button does (update gate included, nothing played), prints
// message boxes to stderr as they come and the resulting controls at the end.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Batch.h"
#include "cli/CliSupport.h"
#include "cli/ParseRunner.h"
#include "base/CodePage.h"
#include "platform/Controls.h"
#include "sites/ParseCommand.h"
#include "sites/PictureDigest.h"
#include "sites/Sites.h"

namespace velmo::cli {

namespace {

// "--set 编辑框5=http://x/" presets a control; the name is UTF-8 as in the
// window, the text goes through the common argument rules.
void ApplySet(MemoryForm& form, const std::string& item, const CommonOptions& o) {
    size_t eq = item.find('=');
    if (eq == std::string::npos || eq == 0)
        throw UsageError("--set needs CONTROL=TEXT, got '" + item + "'");
    form.SetText(item.substr(0, eq), ArgText(item.substr(eq + 1), o));
}

std::string JsonText(const Text& t) { return JsonString(Utf8FromGbk(t.view())); }

std::string Json(ParseResult& r) {
    MemoryForm& f = r.form;
    std::string s = "{\n";
    s += "  \"编辑框2\": " + JsonText(f.GetText(controls::Result)) + ",\n";
    s += "  \"编辑框2_hex\": " + JsonString(HexOf(f.GetText(controls::Result).view())) + ",\n";
    s += "  \"透明标签1\": " + JsonText(f.GetText(controls::Title)) + ",\n";
    s += "  \"透明标签2\": " + JsonText(f.GetText(controls::Category)) + ",\n";
    s += "  \"图片框1\": {\"default\": " + std::string(f.PictureIsDefault() ? "true" : "false") +
         ", \"bytes\": " + std::to_string(f.Picture().size()) + ", \"sha256\": " +
         JsonString(Sha256Hex(f.Picture())) + "},\n";
    s += "  \"超级列表框1\": [";
    for (size_t i = 0; i < f.ListRows().size(); ++i) {
        const auto& row = f.ListRows()[i];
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
    std::printf("图片框1: %s, %zu bytes\n", f.PictureIsDefault() ? "default" : "set", f.Picture().size());
    for (const auto& row : f.ListRows())
        std::printf("超级列表框1: %s | %s | %s\n", shown(row[0]).c_str(), shown(row[1]).c_str(), shown(row[2]).c_str());
    for (const auto& o : r.desktop.Opened()) line("opened", o);
    for (const auto& file : r.files) std::printf("file: %s\n", file.c_str());
    if (r.desktop.ExitCode()) std::printf("exit_code: %d\n", *r.desktop.ExitCode());
}

int ParseCmd(Args& args) {
    std::optional<int> site = args.IntOption("--site");
    std::optional<std::string> batch = args.Option("--batch");
    std::vector<std::string> sets = args.Options("--set");
    CommonOptions o = args.Common();
    std::vector<std::string> pos = args.Positionals(batch ? 0 : 1, batch ? 0 : 1);
    if (batch) {
        if (site) throw UsageError("--batch takes the site from each line");
        return RunBatch(*batch, o, [&](int lineSite, const Text& input) {
            ParseResult r;
            RunParse(r, lineSite, input, sets, o);
            if (r.desktop.ExitCode()) throw RunFailure("the update gate ended the program", kExitEnded);
            return ParseJson(r, JsonLayout::OneLine);
        });
    }
    if (!site) throw UsageError("--site N is required");

    ParseResult r;
    RunParse(r, *site, ArgText(pos[0], o), sets, o);
    if (o.json) std::fputs(Json(r).c_str(), stdout);
    else PrintPlain(r);
    return r.desktop.ExitCode() ? kExitEnded : 0;
}

CommandRegistrar reg("parse",
                     "  parse --site N [--set CONTROL=TEXT]... [--json] INPUT\n"
                     "  parse --batch FILE [--set CONTROL=TEXT]...\n"
                     "      run the parse command for site N (0-19) on INPUT (the text of 编辑框1)\n"
                     "      as the window's button does; --set presets a control (e.g. 编辑框5).\n"
                     "      Exit status 0 when the run completed, 3 when it ended the program.\n"
                     "      --batch runs one \"SITE<TAB>INPUT\" per line of FILE (- for stdin; blank\n"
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
    r.form.SetText(controls::StreamPrefix5, StreamServerPrefix());
    r.form.SetText(controls::StreamPrefix6, sites::StartText(controls::StreamPrefix6));
    for (const std::string& item : sets) ApplySet(r.form, item, o);
    r.form.SetText(controls::Address, input);
    r.form.SetComboIndex(site);
    r.desktop.onMessage = [](const RecordingDesktop::Message& m) {
        // A page's text: nothing in it may steer the terminal.
        std::fprintf(stderr, "[%s] %s\n", TerminalText(Utf8FromGbk(m.caption.view())).c_str(),
                     TerminalText(Utf8FromGbk(m.text.view())).c_str());
    };

    ParseHooks hooks;  // no player: nothing is played
    hooks.FileWritten = [&r](const std::string& path) { r.files.push_back(path); };
    ParseCommand(r.form, r.desktop, hooks);
}

std::string ParseJson(ParseResult& r, JsonLayout layout) {
    std::string s = Json(r);
    if (layout == JsonLayout::Indented) return s;
    // Strings in it carry their line breaks escaped, so every raw line
    // break and the indent after it is layout.
    std::string flat;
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
