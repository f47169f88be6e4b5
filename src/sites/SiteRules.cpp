// Runs a site's rule, whatever its shape: the music row on the page the
// frame fetched, the page rule's fetch and steps, or the site's own code.
#include "sites/SiteRules.h"

#include "base/CodePage.h"
#include "net/Clients.h"
#include "platform/Controls.h"
#include "text/Codecs.h"
#include "text/TextOps.h"

namespace velmo {

namespace {

Bytes FetchPage(PageClient client, const Text& address, RequestOptions& o) {
    return client == PageClient::Inet ? HttpInetFetch(address, o) : HttpObjectFetch(address, o);
}

Text Decoded(Decode decode, const Text& x) {
    switch (decode) {
        case Decode::PercentGbk: return PercentDecode(x);
        case Decode::PercentUtf8: return PercentDecode(x, true);
        case Decode::RemoveBackslashes: return ReplaceText(x, "\\", Text(), 1, kAll, kCaseSensitive);
        case Decode::None: break;
    }
    return x;
}

}  // namespace

// ---- templates ---------------------------------------------------------------

Template Template::Parse(std::string_view utf8) {
    Template t;
    t.source_ = std::string(utf8);
    std::string literal;
    auto flush = [&] {
        if (!literal.empty()) t.pieces_.push_back({false, {}, Gbk(literal)});
        literal.clear();
    };
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if ((c == '{' || c == '}') && i + 1 < utf8.size() && utf8[i + 1] == c) {
            literal += c;
            ++i;
            continue;
        }
        if (c == '{') {
            const size_t end = utf8.find('}', i + 1);
            if (end != std::string_view::npos) {
                flush();
                t.pieces_.push_back({true, std::string(utf8.substr(i + 1, end - i - 1)), {}});
                i = end;
                continue;
            }
        }
        literal += c;
    }
    flush();
    return t;
}

std::vector<std::string> Template::Names() const {
    std::vector<std::string> names;
    for (const Piece& p : pieces_)
        if (p.placeholder) names.push_back(p.name);
    return names;
}

Text Template::Fill(const std::function<Text(std::string_view name)>& value) const {
    Text out;
    for (const Piece& p : pieces_) out += p.placeholder ? value(p.name) : p.text;
    return out;
}

Text Template::Empty() const {
    return Fill([](std::string_view) { return Text(); });
}

// ---- the shapes ----------------------------------------------------------------

Text Between(ParseRun& run, const Text& text, const Markers& m, bool ignoreCase) {
    Text found = TextBetween(text, m.left, m.right, 0, ignoreCase);
    run.TraceMarkers(m.left, m.right, found);
    return found;
}

void RunMusicRow(ParseRun& run, const MusicRow& row) {
    const Text& page = run.PageText;

    Text a = Between(run, page, row.address);
    if (row.picture) {
        Text p = Between(run, page, *row.picture);
        // Set even when P is empty or the fetch fails: the box shows what came.
        run.form.SetPicture(HttpReadFile(row.pictureAddress.Fill([&](std::string_view) { return p; })));
    }
    run.Set(controls::Title, Between(run, page, row.title));
    run.Set(controls::Category, row.categoryText ? *row.categoryText : Between(run, page, *row.category));

    Text prefix = row.prefix ? Between(run, page, *row.prefix) : Text();
    auto value = [&](std::string_view name) { return name == "prefix" ? prefix : a; };
    run.SetResult(row.result.Fill(value));
    // The comparison text is the address built from nothing found.
    ReportParseError(run, row.result.Empty());
}

void RunPageRule(ParseRun& run, const PageRule& rule) {
    Text code;
    if (rule.inputMarkers) {
        Text input = run.Input();
        if (rule.inputEnd && TextRight(input, TextLength(*rule.inputEnd)) != *rule.inputEnd) input += *rule.inputEnd;
        code = Between(run, input, *rule.inputMarkers);
    }
    const Text address = rule.page.Fill([&](std::string_view name) { return name == "code" ? code : run.Input(); });
    RequestOptions o;
    if (rule.cookie) o.Cookies = *rule.cookie;
    const Bytes body = FetchPage(rule.client, address, o);
    const Text page = rule.decodePage ? Utf8BytesToText(body) : ToText(body);
    Text x = Decoded(rule.decode, Between(run, page, rule.markers, rule.ignoreCase));
    run.SetResult(rule.result.Fill([&](std::string_view name) { return name == "found" ? x : run.Get(name); }));
}

BlockOutcome RunSiteRule(ParseRun& run, const SiteRule& rule) {
    if (const auto* row = std::get_if<MusicRow>(&rule)) {
        RunMusicRow(run, *row);
        return BlockOutcome::Continue;
    }
    if (const auto* page = std::get_if<PageRule>(&rule)) {
        RunPageRule(run, *page);
        return BlockOutcome::Continue;
    }
    const CodeRule& code = std::get<CodeRule>(rule);
    return code.block(run, code.values);
}

Text Utf8BytesToText(const Bytes& d) {
    if (d.empty()) return {};
    // A zero byte decodes to a zero character, where the text ends anyway, so
    // cutting first gives the same text. Utf8ToGbk turns each character that
    // code page 936 lacks into one default character, not one per byte.
    return Utf8ToGbk(ToText(d));
}

}  // namespace velmo
