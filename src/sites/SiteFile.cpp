// The site file reader. A file is parsed with toml++; an override's keys
// replace the built-in file's keys of the same dotted path (tables merge,
// everything else is replaced whole); then every key of the result is
// checked against what its rule's shape takes, and the site is built. A
// fault is reported at the override's line and column when the key came
// from the override, and the site is then not built at all.
#include "sites/SiteFile.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

#include "base/CodePage.h"
#include "platform/Controls.h"
#include "script/RegexObject.h"

namespace velmo::sites {

namespace {

// Inclusive upper bounds: help.position is read from 0 to kMaxHelpPosition, and each Count value
// of a code rule from 1 to kMaxCount.
constexpr int kMaxHelpPosition = 99;
constexpr int64_t kMaxCount = 64;

// The placeholders each template of the two data shapes takes.
const std::vector<std::string_view> kMusicResult{"address"};
// With rule.prefix present the music result may also use {prefix}; RunMusicRow fills {prefix} with
// the text between the prefix markers and every other placeholder with the address found.
const std::vector<std::string_view> kMusicPrefixedResult{"address", "prefix"};
// The picture address takes only {picture}, which RunMusicRow fills with the text found between
// the picture markers.
const std::vector<std::string_view> kPicture{"picture"};
// A page address without input markers takes only {input}, the user's own input.
const std::vector<std::string_view> kPageAddress{"input"};
// With rule.input_markers the page address may also use {code}, the part of the input cut out by
// those markers.
const std::vector<std::string_view> kPageCodedAddress{"input", "code"};
// {found} is the decoded text between the page markers; the two stream prefix placeholders are
// filled by run.Get under their own names.
const std::vector<std::string_view> kPageResult{"found", controls::StreamPrefix5.utf8, controls::StreamPrefix6.utf8};

// Wraps a key for messages, e.g. rule.title becomes 'rule.title'.
std::string Quoted(std::string_view key) { return "'" + std::string(key) + "'"; }

// Puts every key of `over` into `into`: tables merge key by key, any other
// value (arrays included) replaces what was there.
void Merge(toml::table& into, const toml::table& over) {
    // Example: the built-in [rule] holds title and address, the override's [rule] holds title; the
    // merged [rule] keeps address and takes the override's title. An override's hosts list
    // replaces the built-in list rather than adding to it.
    for (auto&& [key, value] : over) {
        toml::node* mine = into.get(key);
        if (mine && mine->is_table() && value.is_table()) {
            // Recursion happens only when both sides are tables; a table over a non-table, or the
            // reverse, falls through and replaces.
            Merge(*mine->as_table(), *value.as_table());
            continue;
        }
        into.insert_or_assign(key, value);
    }
}

// Reads keys out of the merged table, remembering which were read, and
// collects the faults with the position of the key in the file it came from.
class Checker {
public:
    // over_ is null without an override; path_ is the file named in every message, and errors_ is
    // the caller's list that each fault is appended to.
    Checker(const toml::table& merged, const toml::table* over, std::string path, std::vector<std::string>& errors)
        : merged_(merged), over_(over), path_(std::move(path)), errors_(errors) {}

    void Fail(std::string_view key, const std::string& message) {
        // With an override the key's position is looked up only in the override, so a faulty key
        // that came from the built-in file has no node there and gets the 'PATH: message' form,
        // still naming the override.
        const toml::node* n = over_ ? over_->at_path(key).node() : merged_.at_path(key).node();
        if (n && n->source().begin.line > 0)
            errors_.push_back(path_ + ":" + std::to_string(n->source().begin.line) + ":" +
                              std::to_string(n->source().begin.column) + ": " + message);
        else
            errors_.push_back(path_ + ": " + message);
    }

    // Has only looks: a key tested with it alone is still reported as unknown by CheckUnknown
    // unless some reader also reads it.
    bool Has(std::string_view key) const { return static_cast<bool>(merged_.at_path(key)); }

    // The node at key, marked as read; a missing required key is a fault.
    const toml::node* Node(std::string_view key, bool required) {
        // Marked before the lookup, so a key of the wrong type is reported once for its type and
        // not again as unknown.
        used_.insert(std::string(key));
        const toml::node* n = merged_.at_path(key).node();
        if (!n && required) Fail(key, Quoted(key) + " is missing");
        return n;
    }

    // A table the file must (or may) have; its keys are checked one by one.
    const toml::table* Table(std::string_view key, bool required) {
        // A missing optional table gives null with no fault.
        const toml::node* n = merged_.at_path(key).node();
        if (!n) {
            if (required) Fail(key, "the table [" + std::string(key) + "] is missing");
            return nullptr;
        }
        // A non-table value is marked read so its one fault is its type, not also 'unknown key'.
        if (!n->is_table()) {
            used_.insert(std::string(key));
            Fail(key, Quoted(key) + " must be a table");
            return nullptr;
        }
        // A good table goes into tables_, not used_: CheckUnknown then walks into it and checks
        // each key inside.
        tables_.insert(std::string(key));
        return n->as_table();
    }

    std::optional<std::string> String(std::string_view key, bool required = true) {
        const toml::node* n = Node(key, required);
        if (!n) return std::nullopt;
        if (!n->is_string()) {
            Fail(key, Quoted(key) + " must be a text");
            return std::nullopt;
        }
        const std::string& s = n->as_string()->get();
        // A zero character anywhere in the text is a fault, so no value carries one into the site.
        if (s.find('\0') != std::string::npos) {
            Fail(key, Quoted(key) + " holds a zero character");
            return std::nullopt;
        }
        return s;
    }

    std::optional<std::string> NonEmpty(std::string_view key, bool required = true) {
        auto s = String(key, required);
        // An absent optional key gives nullopt without a fault; only a present empty text fails.
        if (s && s->empty()) {
            Fail(key, Quoted(key) + " may not be empty");
            return std::nullopt;
        }
        return s;
    }

    // A text the program holds as GBK: every character must have a GBK form.
    std::optional<Text> Gbk(std::string_view key, const std::string& utf8) {
        // Round trip: the text is converted to GBK and back, and a character GBK lacks does not
        // come back as it was, so the two UTF-8 texts differ.
        Text t = GbkFromUtf8(utf8);
        if (Utf8FromGbk(t.view()) != utf8) {
            Fail(key, Quoted(key) + " holds a character that GBK lacks");
            return std::nullopt;
        }
        return t;
    }

    std::optional<Text> GbkText(std::string_view key, bool required = true) {
        auto s = String(key, required);
        if (!s) return std::nullopt;
        return Gbk(key, *s);
    }

    // A header value: one line.
    std::optional<Text> HeaderText(std::string_view key, bool required = true) {
        auto t = GbkText(key, required);
        if (t && t->str().find_first_of("\r\n") != std::string::npos) {
            Fail(key, Quoted(key) + " must be one line");
            return std::nullopt;
        }
        return t;
    }

    std::optional<std::string> Choice(std::string_view key, std::initializer_list<std::string_view> allowed,
                                      bool required = true) {
        auto s = String(key, required);
        if (!s) return std::nullopt;
        if (std::find(allowed.begin(), allowed.end(), *s) == allowed.end()) {
            std::string list;
            // Message example: 'charset' must be one of "gbk", "utf-8".
            for (std::string_view a : allowed) list += (list.empty() ? "\"" : ", \"") + std::string(a) + "\"";
            Fail(key, Quoted(key) + " must be one of " + list);
            return std::nullopt;
        }
        return s;
    }

    std::optional<int64_t> Integer(std::string_view key, int64_t low, int64_t high, bool required = true) {
        const toml::node* n = Node(key, required);
        if (!n) return std::nullopt;
        // Bounds are inclusive; a float such as 3.0, a text, or a number out of range all get the
        // same message.
        if (!n->is_integer() || n->as_integer()->get() < low || n->as_integer()->get() > high) {
            Fail(key, Quoted(key) + " must be a whole number from " + std::to_string(low) + " to " +
                          std::to_string(high));
            return std::nullopt;
        }
        return n->as_integer()->get();
    }

    // An absent key reads as false; a wrong type also yields false but records a fault, which
    // alone is enough for LoadSiteFile to drop the site.
    bool Boolean(std::string_view key) {
        const toml::node* n = Node(key, false);
        if (!n) return false;
        if (!n->is_boolean()) {
            Fail(key, Quoted(key) + " must be true or false");
            return false;
        }
        return n->as_boolean()->get();
    }

    std::optional<std::string> Host(std::string_view key, const std::string& value) {
        if (!IsHostName(value)) {
            Fail(key, Quoted(key) + ": \"" + value + "\" is no host name");
            return std::nullopt;
        }
        return value;
    }

    std::optional<std::vector<std::string>> Hosts(std::string_view key) {
        const toml::node* n = Node(key, true);
        if (!n) return std::nullopt;
        const toml::array* a = n->as_array();
        if (!a) {
            Fail(key, Quoted(key) + " must be a list of host names");
            return std::nullopt;
        }
        std::vector<std::string> hosts;
        bool good = true;
        // Every item is checked, so all bad items are reported in one load; each is named by
        // index, e.g. hosts[2], which at_path resolves to the item itself. An empty list passes as
        // no hosts.
        for (size_t i = 0; i < a->size(); ++i) {
            const std::string at = std::string(key) + "[" + std::to_string(i) + "]";
            const toml::node& item = *a->get(i);
            if (!item.is_string()) {
                Fail(at, Quoted(at) + " must be a host name");
                good = false;
            } else if (Host(at, item.as_string()->get())) {
                hosts.push_back(item.as_string()->get());
            } else {
                good = false;
            }
        }
        if (!good) return std::nullopt;
        return hosts;
    }

    // A pair of markers, converted to GBK or kept as UTF-8.
    std::optional<Markers> Pair(std::string_view key, bool gbk, bool required = true) {
        const toml::node* n = Node(key, required);
        if (!n) return std::nullopt;
        const toml::array* a = n->as_array();
        // Exactly two strings are taken; a longer list, a table or a single text fails.
        if (!a || a->size() != 2 || !a->get(0)->is_string() || !a->get(1)->is_string()) {
            Fail(key, Quoted(key) + " must be a pair of markers: [\"left\", \"right\"]");
            return std::nullopt;
        }
        const std::string& left = a->get(0)->as_string()->get();
        const std::string& right = a->get(1)->as_string()->get();
        if (left.empty() || right.empty()) {
            Fail(key, Quoted(key) + ": a marker may not be empty");
            return std::nullopt;
        }
        if (left.find('\0') != std::string::npos || right.find('\0') != std::string::npos) {
            Fail(key, Quoted(key) + " holds a zero character");
            return std::nullopt;
        }
        if (!gbk) return Markers{Text(left), Text(right)};
        // The right marker is converted only when the left one succeeded, so one pair yields at
        // most one GBK fault.
        auto l = Gbk(key, left);
        auto r = l ? Gbk(key, right) : std::nullopt;
        if (!r) return std::nullopt;
        return Markers{*l, *r};
    }

    // A template whose placeholders are all among `known`; a request is an
    // http or https address (or starts with the user's own address).
    std::optional<Template> Filled(std::string_view key, const std::vector<std::string_view>& known, bool request,
                                   bool required = true) {
        auto s = String(key, required);
        if (!s) return std::nullopt;
        if (!Gbk(key, *s)) return std::nullopt;
        // Scans for an unclosed "{", skipping "{{" as an escaped brace. Example: "a{{b" passes and
        // parses to the literal "a{b", while "x/{input" fails; Template::Parse itself would keep
        // such a lone brace as literal text.
        for (size_t i = 0; i < s->size(); ++i) {
            if ((*s)[i] != '{') continue;
            if (i + 1 < s->size() && (*s)[i + 1] == '{') {
                ++i;
                continue;
            }
            if (s->find('}', i) == std::string::npos) {
                Fail(key, Quoted(key) + ": a \"{\" without its \"}\" (write \"{{\" for a brace)");
                return std::nullopt;
            }
        }
        // Only the first unknown name is reported. Example: "{adress}" where the known list is
        // {address} gives "unknown placeholder {adress} (known: {address})".
        Template t = Template::Parse(*s);
        for (const std::string& name : t.Names()) {
            if (std::find(known.begin(), known.end(), name) != known.end()) continue;
            std::string list;
            for (std::string_view k : known) list += (list.empty() ? "{" : ", {") + std::string(k) + "}";
            Fail(key, Quoted(key) + ": unknown placeholder {" + name + "}" +
                          (known.empty() ? " (it takes none)" : " (known: " + list + ")"));
            return std::nullopt;
        }
        // The address check runs on the raw UTF-8 text, after the placeholders are known to be
        // good.
        if (request && !RequestAddress(key, *s)) return std::nullopt;
        return t;
    }

private:
    // The scheme must be http or https and the host, where the file writes
    // it, a host name; a template may instead start with the user's own
    // address, which the page clients take only as http or https anyway.
    bool RequestAddress(std::string_view key, const std::string& s) {
        // A template starting with {input} is accepted whatever follows.
        if (s.rfind("{input}", 0) == 0) return true;
        size_t at = 0;
        if (s.rfind("http://", 0) == 0) at = 7;
        else if (s.rfind("https://", 0) == 0) at = 8;
        else {
            Fail(key, Quoted(key) + " must be an http:// or https:// address");
            return false;
        }
        const size_t end = s.find_first_of("/?#{", at);
        std::string host = s.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (host.empty() && end != std::string::npos && s[end] == '{') return true;  // the host is filled in
        const size_t colon = host.find(':');
        // A port must be one to five digits; e.g. "a.b:8080" then checks "a.b" as the host, while
        // "a.b:" and "a.b:x1" fail.
        if (colon != std::string::npos) {
            const std::string port = host.substr(colon + 1);
            if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) {
                Fail(key, Quoted(key) + ": \"" + host + "\" is no host name");
                return false;
            }
            host.resize(colon);
        }
        return Host(key, host).has_value();
    }

public:
    // Every key of the merged table that nothing read is unknown.
    void CheckUnknown(const toml::table& t, const std::string& prefix) {
        // Keys are named by full dotted path, e.g. list.host. A read key is skipped, an opened
        // table is walked into, and anything else, including a table no reader opened, is an
        // unknown key.
        for (auto&& [k, v] : t) {
            const std::string full = prefix.empty() ? std::string(k.str()) : prefix + "." + std::string(k.str());
            if (used_.count(full)) continue;
            if (v.is_table() && tables_.count(full)) {
                CheckUnknown(*v.as_table(), full);
                continue;
            }
            FailAtKey(prefix, k, "unknown key " + Quoted(full));
        }
    }

    // A fault of a key itself, reported where the override writes the key.
    void FailAtKey(const std::string& prefix, const toml::key& key, const std::string& message) {
        const toml::table* t = nullptr;
        // The key is looked for in the override's table at prefix, so the message points where the
        // override writes it; a key only the built-in file has gets no position.
        if (over_) t = prefix.empty() ? over_ : over_->at_path(prefix).as_table();
        else t = prefix.empty() ? &merged_ : merged_.at_path(prefix).as_table();
        auto it = t ? t->find(key.str()) : toml::table::const_iterator{};
        if (t && it != t->end() && it->first.source().begin.line > 0) {
            const toml::source_position at = it->first.source().begin;
            errors_.push_back(path_ + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " + message);
            return;
        }
        errors_.push_back(path_ + ": " + message);
    }

    // For keys a reader settles without reading them, such as both category keys when the row is
    // rejected.
    void MarkRead(std::string key) { used_.insert(std::move(key)); }

private:
    const toml::table& merged_;
    const toml::table* over_;
    std::string path_;
    std::vector<std::string>& errors_;
    std::set<std::string> used_;
    std::set<std::string> tables_;
};

std::optional<MusicRow> ReadMusicRow(Checker& c) {
    MusicRow row;
    // The session client hands the page over as GBK text.
    auto address = c.Pair("rule.address", true);
    // rule.prefix is optional, and its presence decides whether the result may use {prefix}.
    auto prefix = c.Has("rule.prefix") ? c.Pair("rule.prefix", true) : std::nullopt;
    auto result = c.Filled("rule.result", prefix ? kMusicPrefixedResult : kMusicResult, false);
    auto picture = c.Has("rule.picture") ? c.Pair("rule.picture", true) : std::nullopt;
    std::optional<Template> pictureAddress;
    // rule.picture_address is read, and required, only with rule.picture; given alone it is a
    // fault.
    if (c.Has("rule.picture")) pictureAddress = c.Filled("rule.picture_address", kPicture, true);
    else if (c.Has("rule.picture_address")) c.Fail("rule.picture_address", "'rule.picture_address' needs 'rule.picture'");
    auto title = c.Pair("rule.title", true);
    const bool hasCategory = c.Has("rule.category"), hasText = c.Has("rule.category_text");
    // Both keys or neither is a fault; both are marked read so neither is also called unknown. The
    // message sits at rule.category_text when both are given, and at the [rule] table when neither
    // is.
    if (hasCategory == hasText) {
        c.MarkRead("rule.category");
        c.MarkRead("rule.category_text");
        c.Fail(hasCategory ? "rule.category_text" : "rule",
               "the rule takes one of 'rule.category' (markers) and 'rule.category_text' (a fixed text)");
        return std::nullopt;
    }
    if (hasCategory) row.category = c.Pair("rule.category", true);
    else row.categoryText = c.GbkText("rule.category_text");
    // Earlier reads each reported their own fault; a present optional key that failed, such as a
    // bad rule.prefix, also rejects the row here.
    if (!address || !result || !title || (c.Has("rule.prefix") && !prefix) ||
        (c.Has("rule.picture") && (!picture || !pictureAddress)) || (!row.category && !row.categoryText))
        return std::nullopt;
    row.address = *address;
    row.prefix = prefix;
    row.result = *result;
    row.picture = picture;
    if (pictureAddress) row.pictureAddress = *pictureAddress;
    row.title = *title;
    return row;
}

std::optional<PageRule> ReadPageRule(Checker& c, bool utf8Site) {
    PageRule rule;
    bool good = true;
    // Each step runs even after an earlier fault, and good collects the results, so all faults of
    // the rule are reported together.
    auto client = c.Choice("rule.client", {"inet", "object"});
    // A failed choice leaves the client as Object, but good is already false so the rule is
    // dropped.
    rule.client = client && *client == "inet" ? PageClient::Inet : PageClient::Object;
    good &= client.has_value();
    // rule.input_end is read only alongside rule.input_markers; without them it is never read and
    // is reported as an unknown key.
    if (c.Has("rule.input_markers")) {
        rule.inputMarkers = c.Pair("rule.input_markers", true);
        good &= rule.inputMarkers.has_value();
        if (c.Has("rule.input_end")) {
            rule.inputEnd = c.GbkText("rule.input_end");
            good &= rule.inputEnd.has_value();
        }
    }
    // {code} is allowed only when input markers were given.
    auto page = c.Filled("rule.page", rule.inputMarkers ? kPageCodedAddress : kPageAddress, true);
    good &= page.has_value();
    if (c.Has("rule.cookie")) {
        rule.cookie = c.HeaderText("rule.cookie");
        good &= rule.cookie.has_value();
    }
    // Read before the markers, because it decides their encoding.
    rule.decodePage = c.Boolean("rule.decode_page");
    // Markers are looked for in the page as it comes, or in its GBK text.
    auto markers = c.Pair("rule.markers", !utf8Site || rule.decodePage);
    good &= markers.has_value();
    rule.ignoreCase = c.Boolean("rule.ignore_case");
    // An absent rule.decode or "none" leaves rule.decode as PageRule sets it; a nullopt equals
    // none of the names.
    if (c.Has("rule.decode")) {
        auto decode = c.Choice("rule.decode", {"none", "percent-gbk", "percent-utf8", "remove-backslashes"});
        good &= decode.has_value();
        if (decode == "percent-gbk") rule.decode = Decode::PercentGbk;
        if (decode == "percent-utf8") rule.decode = Decode::PercentUtf8;
        if (decode == "remove-backslashes") rule.decode = Decode::RemoveBackslashes;
    }
    auto result = c.Filled("rule.result", kPageResult, false);
    good &= result.has_value();
    if (!good) return std::nullopt;
    rule.page = *page;
    rule.markers = *markers;
    rule.result = *result;
    return rule;
}

std::optional<CodeRule> ReadCodeRule(Checker& c, const CodeSite& code, bool utf8Site) {
    // The site's code lists its values; each is read from rule.X and stored under the bare name X.
    CodeRule rule{code.block, {}};
    bool good = true;
    for (const ValueSpec& spec : code.values) {
        const std::string key = "rule." + std::string(spec.key);
        switch (spec.kind) {
            case ValueKind::Text:
                if (auto t = c.GbkText(key)) rule.values.Set(std::string(spec.key), *t);
                else good = false;
                break;
            case ValueKind::Header:
                if (auto t = c.HeaderText(key)) rule.values.Set(std::string(spec.key), *t);
                else good = false;
                break;
            case ValueKind::Markers:
                // Markers stay UTF-8 on a UTF-8 site; code rules have no decode_page to change
                // that.
                if (auto m = c.Pair(key, !utf8Site)) rule.values.Set(std::string(spec.key), *m);
                else good = false;
                break;
            case ValueKind::Request:
            case ValueKind::Template:
                if (auto t = c.Filled(key, spec.placeholders, spec.kind == ValueKind::Request))
                    rule.values.Set(std::string(spec.key), *t);
                else good = false;
                break;
            case ValueKind::Count:
                if (auto n = c.Integer(key, 1, kMaxCount)) rule.values.Set(std::string(spec.key), *n);
                else good = false;
                break;
            // A pattern must be non-empty, have a GBK form, compile, and have at least two capture
            // groups; a text from RegexCompileError is its compile error, and groups receives the
            // group count.
            case ValueKind::Pattern: {
                auto p = c.NonEmpty(key);
                std::optional<Text> t = p ? c.Gbk(key, *p) : std::nullopt;
                int groups = 0;
                std::optional<std::string> error = t ? RegexCompileError(*t, &groups) : std::nullopt;
                if (error) c.Fail(key, Quoted(key) + " does not compile: " + *error);
                else if (t && groups < 2) c.Fail(key, Quoted(key) + " needs two groups (the id, the video address)");
                if (t && !error && groups >= 2) rule.values.Set(std::string(spec.key), *t);
                else good = false;
                break;
            }
        }
    }
    if (!good) return std::nullopt;
    return rule;
}

// Stores a value that was read; false when there was none.
template <typename Optional, typename Into>
bool Take(Optional&& value, Into& into) {
    // The optional is forwarded, so a temporary's value is moved into place rather than copied.
    if (!value) return false;
    into = *std::forward<Optional>(value);
    return true;
}

// Each reader below fills its part of the site and says whether the part
// is good; a part that fails has told the checker why. They run in the
// order the file lists its tables, so the messages do too.

// The [list] table: the site's entry in the list box.
bool ReadListItem(Checker& c, ListItem& list) {
    if (!c.Table("list", true)) return false;
    bool good = true;
    // list.host must be non-empty and a host name; gap and tail, when present, may be any text,
    // empty included.
    auto host = c.NonEmpty("list.host");
    if (host && c.Host("list.host", *host)) list.host = *host;
    else good = false;
    if (c.Has("list.gap")) good &= Take(c.String("list.gap"), list.gap);
    if (c.Has("list.tail")) good &= Take(c.String("list.tail"), list.tail);
    return good;
}

// The [help] table: where the site's example stands in the help text.
bool ReadHelp(Checker& c, HelpExample& help) {
    if (!c.Table("help", true)) return false;
    // A failed group still leaves help.group as Video, with good false.
    auto group = c.Choice("help.group", {"video", "music"});
    bool good = group.has_value();
    help.group = group == "music" ? HelpGroup::Music : HelpGroup::Video;
    auto position = c.Integer("help.position", 0, kMaxHelpPosition);
    if (position) help.position = static_cast<int>(*position);
    else good = false;
    good &= Take(c.NonEmpty("help.label"), help.label);
    good &= Take(c.NonEmpty("help.example"), help.example);
    return good;
}

// The optional [start_text] table: the start texts of the hidden boxes the
// rule reads (other keys are left to the unknown-key check).
bool ReadStartTexts(Checker& c, std::map<std::string, Text, std::less<>>& texts) {
    // Only the two stream prefix keys are read; any other key here stays unread and is reported by
    // CheckUnknown.
    const toml::table* boxes = c.Table("start_text", false);
    if (!boxes) return true;
    bool good = true;
    for (auto&& [k, v] : *boxes) {
        const std::string key = "start_text." + std::string(k.str());
        if (k.str() != controls::StreamPrefix5.utf8 && k.str() != controls::StreamPrefix6.utf8) continue;
        if (auto t = c.GbkText(key)) texts[std::string(k.str())] = *t;
        else good = false;
    }
    return good;
}

// The [rule] table, of the kind it names; "code" only for a site whose
// rule is code.
std::optional<SiteRule> ReadRule(Checker& c, int index, bool utf8Site) {
    if (!c.Table("rule", true)) return std::nullopt;
    // CodeSiteOf gives null for a site without its own code, and "code" is then not offered.
    const CodeSite* code = CodeSiteOf(index);
    auto kind = code ? c.Choice("rule.kind", {"music", "page", "code"}) : c.Choice("rule.kind", {"music", "page"});
    // Each reader reads only its own shape's keys, so another shape's keys under [rule] are
    // reported as unknown.
    if (kind == "music") return ReadMusicRow(c);
    if (kind == "page") return ReadPageRule(c, utf8Site);
    if (kind == "code") return ReadCodeRule(c, *code, utf8Site);
    // Reached when the kind choice failed; its fault is already reported.
    return std::nullopt;
}

std::optional<Site> BuildSite(Checker& c, const toml::table& merged, int index, std::string_view folder) {
    Site site;
    site.index = index;
    site.folder = std::string(folder);
    // good &= still calls each reader after a failure, so one load reports every fault in the
    // file.
    bool good = Take(c.NonEmpty("name"), site.list.name);
    auto charset = c.Choice("charset", {"gbk", "utf-8"});
    good &= charset.has_value();
    // A failed charset is treated as GBK from here on.
    const bool utf8Site = charset == "utf-8";
    // page_hosts and hosts are both required lists.
    good &= Take(c.Hosts("page_hosts"), site.pageHosts);
    good &= Take(c.Hosts("hosts"), site.hosts);
    good &= ReadListItem(c, site.list);
    good &= ReadHelp(c, site.help);
    good &= ReadStartTexts(c, site.startTexts);
    good &= Take(ReadRule(c, index, utf8Site), site.rule);
    // Unknown keys are reported even when others failed: a misspelt key is
    // often the reason a required one is missing.
    c.CheckUnknown(merged, "");
    if (!good) return std::nullopt;
    return site;
}

}  // namespace

bool IsHostName(std::string_view host) {
    // Example: "a.b" passes; "a..b", "a.b." (empty last label), "-a.b" and "a_b.c" fail. 253 caps
    // the whole name, 63 each label.
    if (host.empty() || host.size() > 253) return false;
    size_t start = 0;
    while (true) {
        const size_t dot = host.find('.', start);
        const std::string_view label = host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char ch : label)
            if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '-')) return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

SiteLoad LoadSiteFile(int index, const BuiltInFile& builtIn, const std::string* overridePath,
                      std::string_view overrideText) {
    SiteLoad out;
    const std::string builtInPath = "sites/" + std::string(builtIn.folder) + "/site.toml";
    toml::table merged;
    // A parse failure of either file stops the load with its one message; nothing is merged or
    // checked.
    try {
        merged = toml::parse(builtIn.text, std::string_view(builtInPath));
    } catch (const toml::parse_error& e) {
        out.errors.push_back(builtInPath + ":" + std::to_string(e.source().begin.line) + ":" +
                             std::to_string(e.source().begin.column) + ": " + std::string(e.description()));
        return out;
    }
    toml::table over;
    if (overridePath) {
        try {
            over = toml::parse(overrideText, std::string_view(*overridePath));
        } catch (const toml::parse_error& e) {
            out.errors.push_back(*overridePath + ":" + std::to_string(e.source().begin.line) + ":" +
                                 std::to_string(e.source().begin.column) + ": " + std::string(e.description()));
            return out;
        }
        // Merging runs only after both files parsed.
        Merge(merged, over);
    }
    // Positions and the path in messages come from the override when one is given.
    Checker checker(merged, overridePath ? &over : nullptr, overridePath ? *overridePath : builtInPath, out.errors);
    out.site = BuildSite(checker, merged, index, builtIn.folder);
    // Any recorded fault drops the site, even one whose reader still returned a value.
    if (!out.errors.empty()) {
        out.site.reset();
        return out;
    }
    // With an override the site's text is the merged table written back out by toml++, holding the
    // keys of both files; without one, the built-in text is kept as it was.
    if (overridePath) {
        out.site->source = *overridePath;
        std::ostringstream text;
        text << toml::toml_formatter(merged) << "\n";
        out.site->text = text.str();
    } else {
        out.site->text = std::string(builtIn.text);
    }
    return out;
}

}  // namespace velmo::sites
