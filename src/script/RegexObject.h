// A regular-expression object over PCRE2: case ignored, multiline and
// global by default, 1-based match and group indexes, reads that never fail
// (an empty value where there is nothing to read). Each object, copies
// included, holds the thread's component initialisation (platform/Components.h)
// while it lives; RegexCreate fails when the pattern engine is switched off.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/Text.h"
#include "platform/Components.h"

namespace velmo {

class RegexObject {
public:
    // Copies share pattern and matches and keep their own copy of the subject.
    bool RegexCreate(const Text& pattern, const Text& subject, bool caseSensitive = false,
                     bool multiline = true, bool global = true, bool quoteMarker = false);
    Text RegexPattern() const;
    Text RegexReplace(const Text& replacement) const;
    int MatchCount() const;
    Text MatchText(int index, int* position = nullptr) const;
    Text SubMatchText(int index, int group, int* position = nullptr) const;
    int SubMatchCount() const;

    struct State;  // compiled pattern and match collection (shared by copies)

private:
    ComponentScope components_;  // released after the pattern and matches
    std::shared_ptr<State> state_;
    Text subject_;
};

// Why the pattern (GBK) does not compile as RegexCreate compiles it by
// default, or nothing when it does; then *groups gets its number of groups.
std::optional<std::string> RegexCompileError(const Text& pattern, int* groups = nullptr);

}  // namespace velmo
