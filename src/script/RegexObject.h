// A regular-expression object over PCRE2 with the options and reads of the
// scripting-platform component it stands in for: case ignored, multiline and
// global by default, 1-based match and group indexes, reads that never fail.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/Text.h"

namespace velmo {

class RegexObject {
public:
    RegexObject();   // CoInitialize
    ~RegexObject();  // CoUninitialize
    RegexObject(const RegexObject& other);  // shares pattern and matches, copies the subject
    RegexObject& operator=(const RegexObject& other);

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
    std::shared_ptr<State> state_;
    Text subject_;
};

// Why the pattern (GBK) does not compile as RegexCreate compiles it by
// default, or nothing when it does; then *groups gets its number of groups.
std::optional<std::string> RegexCompileError(const Text& pattern, int* groups = nullptr);

}  // namespace velmo
