// The three shapes a site rule takes, as read from its site file: a music
// row (everything read from the page the frame fetched), a page rule (one
// fetch, one pair of markers and a few steps around them), or a block of
// code that reads its constants from the file.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/Text.h"
#include "sites/SiteBlocks.h"

namespace velmo {

// A pair of markers, in the charset of the text they are looked for in.
struct Markers {
    Text left, right;
};

// A text with placeholders: "http://h/{input}.html". Literal parts are GBK;
// "{{" and "}}" stand for braces.
class Template {
public:
    Template() = default;
    // From the file's UTF-8 text; the names are checked by the loader.
    static Template Parse(std::string_view utf8);
    // The placeholders named, in order.
    std::vector<std::string> Names() const;
    // Filled in: each placeholder replaced by value(name).
    Text Fill(const std::function<Text(std::string_view name)>& value) const;
    // Filled with the empty text everywhere.
    Text Empty() const;
    bool IsEmpty() const { return pieces_.empty(); }
    // The text as the file wrote it (UTF-8).
    const std::string& Source() const { return source_; }

private:
    struct Piece {
        bool placeholder;
        std::string name;  // placeholder name
        Text text;         // literal text
    };
    std::vector<Piece> pieces_;
    std::string source_;
};

struct MusicRow {
    Markers address;                 // {address}
    std::optional<Markers> prefix;   // {prefix}, read after title and category
    Template result;                 // 编辑框2
    std::optional<Markers> picture;  // {picture}; no picture when absent
    Template pictureAddress;
    Markers title;
    // The category between markers, or a fixed text when categoryText is set.
    std::optional<Markers> category;
    std::optional<Text> categoryText;
};

enum class PageClient { Inet, Object };
enum class Decode { None, PercentGbk, PercentUtf8, RemoveBackslashes };

struct PageRule {
    PageClient client = PageClient::Object;
    // {code}: from the input, made to end with inputEnd first, between
    // inputMarkers.
    std::optional<Text> inputEnd;
    std::optional<Markers> inputMarkers;
    Template page;                // {input}, {code}
    std::optional<Text> cookie;   // sent as the request's cookies
    bool decodePage = false;      // the page is UTF-8, read as GBK text
    Markers markers;              // {found}
    bool ignoreCase = false;
    Decode decode = Decode::None;
    Template result;              // {found}, {编辑框5}, {编辑框6}
};

// A code site's constants, by key.
class RuleValues {
public:
    using Value = std::variant<Text, Markers, Template, int64_t>;
    void Set(std::string key, Value v) { values_[std::move(key)] = std::move(v); }
    const Text& TextOf(std::string_view key) const { return Get<Text>(key); }
    const Markers& MarkersOf(std::string_view key) const { return Get<Markers>(key); }
    const Template& TemplateOf(std::string_view key) const { return Get<Template>(key); }
    int64_t NumberOf(std::string_view key) const { return Get<int64_t>(key); }

private:
    template <class T>
    const T& Get(std::string_view key) const {
        auto it = values_.find(key);
        static const T none{};
        return it != values_.end() && std::holds_alternative<T>(it->second) ? std::get<T>(it->second) : none;
    }
    std::map<std::string, Value, std::less<>> values_;
};

using SiteBlock = BlockOutcome (*)(ParseRun&, const RuleValues&);

struct CodeRule {
    SiteBlock block = nullptr;
    RuleValues values;
};

using SiteRule = std::variant<MusicRow, PageRule, CodeRule>;

// What a code site's file holds besides the common keys: each key of its
// rule table, all required, and what kind of value it is.
enum class ValueKind {
    Text,     // any text (a message, a separator)
    Header,   // a header value: one line
    Markers,  // a pair of markers
    Pattern,  // a regular expression with at least two groups
    Request,  // an http or https address template
    Template, // a text template
    Count,    // a number from 1 to 64
};
struct ValueSpec {
    std::string_view key;
    ValueKind kind;
    std::vector<std::string_view> placeholders = {};
};
struct CodeSite {
    SiteBlock block;
    std::vector<ValueSpec> values;
};
// The code of site `index`, or null for a site without code.
const CodeSite* CodeSiteOf(int index);

// The text between the markers, told to the run's trace.
Text Between(ParseRun& run, const Text& text, const Markers& m, bool ignoreCase = false);

// Each shape run on the run's form; a block says whether the frame goes on.
void RunMusicRow(ParseRun& run, const MusicRow& row);
void RunPageRule(ParseRun& run, const PageRule& rule);
BlockOutcome RunSiteRule(ParseRun& run, const SiteRule& rule);

}  // namespace velmo
