// RegexObject over PCRE2. The GBK subject is converted to UTF-8 for the
// engine; every match is stored as GBK byte offsets, so match and group
// texts are cut from the original subject bytes. The time budget of a run
// holds inside each search too: a callout at the start of the pattern looks
// at the clock whenever the engine tries a new starting position, and the
// match limit bounds the work at one position.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "script/RegexObject.h"

#include <pcre2.h>

#include <chrono>
#include <vector>

#include "platform/Components.h"
#include "script/GbkUtf8.h"
#include "script/RegexLimits.h"
#include "text/TextOps.h"

namespace velmo {

namespace {

struct CodeDeleter {
    void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
};
struct MatchContextDeleter {
    void operator()(pcre2_match_context* m) const { pcre2_match_context_free(m); }
};
struct CompileContextDeleter {
    void operator()(pcre2_compile_context* c) const { pcre2_compile_context_free(c); }
};

using CompiledCode = std::unique_ptr<pcre2_code, CodeDeleter>;
using CompileContext = std::unique_ptr<pcre2_compile_context, CompileContextDeleter>;

// The options of every compile, the search's and the site-file check's:
// JavaScript-like behaviour ("\w", "\d", "\b" stay ASCII (no UCP), "$"
// without multiline only at the very end, "\uhhhh" escapes, an unset back
// reference matches the empty text, "[]" and "[^]" allowed), with the letter
// case and multiline choices of RegexCreate.
uint32_t PatternOptions(bool caseSensitive, bool multiline) {
    uint32_t options =
        PCRE2_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALLOW_EMPTY_CLASS;
    if (!caseSensitive) options |= PCRE2_CASELESS;
    if (multiline) options |= PCRE2_MULTILINE;
    return options;
}

// The compile context of every compile: a dot stops at CR and LF, and in
// multiline mode "^" and "$" work at them; a pattern longer than the limit
// is refused. Null when out of memory.
CompileContext MakeCompileContext() {
    CompileContext cc(pcre2_compile_context_create(nullptr));
    if (!cc) return cc;
    pcre2_set_newline(cc.get(), PCRE2_NEWLINE_ANYCRLF);
    pcre2_set_max_pattern_length(cc.get(), regex_limits::kMaxPatternBytes);
    return cc;
}

// Compiles a UTF-8 pattern; null on failure, with the error code and the
// offset where it was found.
CompiledCode CompileUtf8(const std::string& source, uint32_t options, pcre2_compile_context* cc, int& error,
                         PCRE2_SIZE& errorAt) {
    return CompiledCode(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(), options, &error, &errorAt, cc));
}

// The number of capturing groups of a compiled pattern.
uint32_t CaptureCount(const pcre2_code* code) {
    uint32_t n = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &n);
    return n;
}

// The clock the callout watches, and how many callouts pass between looks.
struct SearchBudget {
    std::chrono::steady_clock::time_point deadline;
    uint32_t stride = 1;
    uint32_t calls = 0;
};

// Ends the search (PCRE2_ERROR_CALLOUT) once the run is out of time; until
// then the engine goes on as if there were no callout.
int BudgetCallout(pcre2_callout_block*, void* data) {
    auto* budget = static_cast<SearchBudget*>(data);
    if (++budget->calls % budget->stride != 0) return 0;
    return std::chrono::steady_clock::now() > budget->deadline ? PCRE2_ERROR_CALLOUT : 0;
}

// Callout number of our own guard, above any a pattern is likely to use.
constexpr const char* kGuardPrefix = "(?C255)(?:";
// "\E" ends a "\Q" quote left open at the end of the pattern, so the
// closing parenthesis is never taken literally; elsewhere it does nothing.
constexpr const char* kGuardSuffix = "\\E)";
// With callouts at every item (the fallback) the clock is read every so many.
constexpr uint32_t kAutoCalloutStride = 1024;
// Subjects from this size on are searched by machine code: below it,
// compiling the machine code costs more than it saves (a 1 KB page head).
constexpr size_t kMachineCodeFromBytes = 4096;

}  // namespace

// The options and pattern of the last RegexCreate, the compiled pattern and
// the match collection. Copies of a RegexObject share it.
struct RegexObject::State {
    Text pattern;
    bool ignoreCase = true;
    bool global = true;
    CompiledCode code;
    uint32_t calloutStride = 1;  // 1 with the start guard, more with callouts at every item
    bool executed = false;  // the match collection exists
    int groups = 0;
    // Per match: (groups + 1) pairs of GBK start/end offsets, -1 for a group
    // that took no part in the match.
    std::vector<int32_t> offsets;

    int Count() const {
        return executed ? static_cast<int>(offsets.size() / (2 * static_cast<size_t>(groups + 1))) : 0;
    }
    const int32_t* Match(int index1) const {
        if (index1 < 1 || index1 > Count()) return nullptr;
        return offsets.data() + static_cast<size_t>(index1 - 1) * 2 * static_cast<size_t>(groups + 1);
    }

    bool Compile(const Text& gbkPattern, bool caseSensitive, bool multiline);
    bool Execute(const Text& subject);
};

namespace {

size_t Utf8CharLength(const std::string& s, size_t at) {
    unsigned char b = static_cast<unsigned char>(s[at]);
    size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    return std::min(n, s.size() - at);
}

}  // namespace

bool RegexObject::State::Compile(const Text& gbkPattern, bool caseSensitive, bool multiline) {
    // The converted pattern is well-formed UTF-8: the engine need not check it.
    const uint32_t options = PatternOptions(caseSensitive, multiline) | PCRE2_NO_UTF_CHECK;
    CompileContext cc = MakeCompileContext();
    if (!cc) return false;
    std::string utf8 = script::GbkToUtf8(gbkPattern.view());
    auto compile = [&](const std::string& source, uint32_t extra) {
        int error = 0;
        PCRE2_SIZE errorAt = 0;
        return CompileUtf8(source, options | extra, cc.get(), error, errorAt);
    };
    // The pattern as written decides whether it is valid and how many groups
    // it has. It is then searched as "(?C255)(?:pattern\E)": the same
    // matches, plus a callout at each starting position. A pattern that does
    // not take that wrapping (a leading "(*...)" setting, a comment to the
    // end) is searched with a callout before every item instead.
    code = compile(utf8, 0);
    if (!code) return false;
    const uint32_t captures = CaptureCount(code.get());
    auto guarded = compile(kGuardPrefix + utf8 + kGuardSuffix, 0);
    if (guarded && CaptureCount(guarded.get()) == captures) {
        code = std::move(guarded);
        calloutStride = 1;
    } else {
        code = compile(utf8, PCRE2_AUTO_CALLOUT);
        if (!code) return false;
        calloutStride = kAutoCalloutStride;
    }
    groups = static_cast<int>(captures);
    return true;
}

// Collects the matches the way the component does: after an empty match the
// search goes on one character further. Any engine error (a match, depth or
// heap limit hit) or running out of the time or storage budget, between
// searches or inside one, fails the whole run and leaves no matches. A
// search that outgrows the machine code's stack is run again by the
// interpreter, whose frames live on the heap.
bool RegexObject::State::Execute(const Text& subject) {
    script::MappedUtf8 mapped = script::MapGbkToUtf8(subject.view());
    // Machine code when the system allows it; the interpreter otherwise.
    if (mapped.utf8.size() >= kMachineCodeFromBytes) pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> md(
        pcre2_match_data_create_from_pattern(code.get(), nullptr));
    std::unique_ptr<pcre2_match_context, MatchContextDeleter> mc(pcre2_match_context_create(nullptr));
    if (!md || !mc) return false;
    pcre2_set_match_limit(mc.get(), regex_limits::kMatchLimit);
    pcre2_set_depth_limit(mc.get(), regex_limits::kDepthLimit);
    pcre2_set_heap_limit(mc.get(), regex_limits::kHeapLimitKiB);

    const auto deadline = std::chrono::steady_clock::now() + regex_limits::kRunBudget;
    SearchBudget budget{deadline, calloutStride};
    pcre2_set_callout(mc.get(), BudgetCallout, &budget);
    const auto* subj = reinterpret_cast<PCRE2_SPTR>(mapped.utf8.data());
    const size_t len = mapped.utf8.size();
    const size_t pairs = static_cast<size_t>(groups) + 1;
    std::vector<int32_t> found;
    size_t start = 0;
    while (start <= len) {
        int rc = pcre2_match(code.get(), subj, len, start, PCRE2_NO_UTF_CHECK, md.get(), mc.get());
        if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
            rc = pcre2_match(code.get(), subj, len, start, PCRE2_NO_UTF_CHECK | PCRE2_NO_JIT, md.get(), mc.get());
        if (rc == PCRE2_ERROR_NOMATCH) break;
        if (rc < 0) return false;
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
        if (found.size() + 2 * pairs > regex_limits::kMaxStoredOffsets) return false;
        for (size_t g = 0; g < pairs; ++g) {
            bool set = g < static_cast<size_t>(rc) && ov[2 * g] != PCRE2_UNSET;
            found.push_back(set ? mapped.gbkOffset[ov[2 * g]] : -1);
            found.push_back(set ? mapped.gbkOffset[ov[2 * g + 1]] : -1);
        }
        if (!global) break;
        if (ov[1] > ov[0]) {
            start = ov[1];
        } else {
            if (ov[1] >= len) break;
            start = ov[1] + Utf8CharLength(mapped.utf8, ov[1]);
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
    }
    offsets = std::move(found);
    executed = true;
    return true;
}

bool RegexObject::RegexCreate(const Text& pattern, const Text& subject, bool caseSensitive, bool multiline,
                              bool global, bool quoteMarker) {
    state_.reset();
    if (!ComponentAvailable(Component::PatternEngine)) return false;
    state_ = std::make_shared<State>();
    State* state = state_.get();

    state->ignoreCase = !caseSensitive;
    state->global = global;
    state->pattern = quoteMarker ? ReplaceText(pattern, QuoteMarker, "\"", 1, kAll, kCaseSensitive) : pattern;
    subject_ = subject;
    if (!state->Compile(state->pattern, caseSensitive, multiline)) return false;
    return state->Execute(subject_);
}

Text RegexObject::RegexPattern() const { return state_ ? state_->pattern : Text(); }

// The component's replacement syntax: $$ a dollar sign, $& the match, $` the
// text before it, $' the text after it, $1..$99 a group (two digits when that
// group exists, else one); anything else is taken literally.
Text RegexObject::RegexReplace(const Text& replacement) const {
    if (!state_ || !state_->executed) return Text();
    const State& s = *state_;
    const std::string& subj = subject_.str();
    const std::string& rep = replacement.str();
    auto piece = [&](int32_t from, int32_t to) {
        return from < 0 ? std::string_view() : std::string_view(subj).substr(static_cast<size_t>(from),
                                                                            static_cast<size_t>(to - from));
    };
    std::string out;
    int32_t done = 0;
    for (int m = 1; m <= s.Count(); ++m) {
        const int32_t* g = s.Match(m);
        out += piece(done, g[0]);
        for (size_t i = 0; i < rep.size(); ++i) {
            if (rep[i] != '$' || i + 1 >= rep.size()) {
                out += rep[i];
                continue;
            }
            char c = rep[i + 1];
            if (c == '$') {
                out += '$';
                ++i;
            } else if (c == '&') {
                out += piece(g[0], g[1]);
                ++i;
            } else if (c == '`') {
                out += piece(0, g[0]);
                ++i;
            } else if (c == '\'') {
                out += piece(g[1], static_cast<int32_t>(subj.size()));
                ++i;
            } else if (c >= '0' && c <= '9') {
                int n = c - '0';
                size_t used = 1;
                if (i + 2 < rep.size() && rep[i + 2] >= '0' && rep[i + 2] <= '9') {
                    int two = n * 10 + (rep[i + 2] - '0');
                    if (two >= 1 && two <= s.groups) n = two, used = 2;
                }
                if (n < 1 || n > s.groups) {
                    out += '$';
                    continue;
                }
                out += piece(g[2 * n], g[2 * n + 1]);
                i += used;
            } else {
                out += '$';
            }
        }
        done = g[1];
    }
    out += piece(done, static_cast<int32_t>(subj.size()));
    return Text(std::move(out));
}

int RegexObject::MatchCount() const { return state_ ? state_->Count() : 0; }

namespace {

// Group 0 is the whole match. The position is where the text is found in the
// subject searching from the match's first byte, 0-based; -2 when it is not
// found or the match or group does not exist.
Text MatchPiece(const RegexObject::State* state, const Text& subject, int index, int group, int* position) {
    const int32_t* g = state ? state->Match(index) : nullptr;
    if (!g || group < 0 || group > state->groups) {
        if (position) *position = -2;
        return Text();
    }
    Text text;
    if (g[2 * group] >= 0)
        text = Text(subject.view().substr(static_cast<size_t>(g[2 * group]),
                                          static_cast<size_t>(g[2 * group + 1] - g[2 * group])));
    if (position) *position = FindText(subject, text, g[0] + 1, state->ignoreCase) - 1;
    return text;
}

}  // namespace

Text RegexObject::MatchText(int index, int* position) const {
    return MatchPiece(state_.get(), subject_, index, 0, position);
}

Text RegexObject::SubMatchText(int index, int group, int* position) const {
    if (group < 1) {
        if (position) *position = -2;
        return Text();
    }
    return MatchPiece(state_.get(), subject_, index, group, position);
}

int RegexObject::SubMatchCount() const {
    return state_ && state_->Count() > 0 ? state_->groups : 0;
}

std::optional<std::string> RegexCompileError(const Text& gbkPattern, int* groups) {
    // The options RegexCreate compiles with by default (case ignored,
    // multiline); the guard it wraps a pattern in changes neither.
    CompileContext cc = MakeCompileContext();
    if (!cc) return std::string("out of memory");
    const std::string utf8 = script::GbkToUtf8(gbkPattern.view());
    int error = 0;
    PCRE2_SIZE errorAt = 0;
    const uint32_t options = PatternOptions(/*caseSensitive=*/false, /*multiline=*/true);
    CompiledCode code = CompileUtf8(utf8, options, cc.get(), error, errorAt);
    if (!code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        return std::string(reinterpret_cast<const char*>(message)) + " at offset " + std::to_string(errorAt);
    }
    if (groups) *groups = static_cast<int>(CaptureCount(code.get()));
    return std::nullopt;
}

}  // namespace velmo
