// The bounds every RegexObject run works within, so that a hostile pattern
// or a huge subject ends as a failed run instead of a hang or a memory blow-up.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace velmo::regex_limits {

// PCRE2's count of backtracking steps at one starting position of a search.
inline constexpr uint32_t kMatchLimit = 10'000'000;
// Nesting of backtracking points within one search.
inline constexpr uint32_t kDepthLimit = 1'000'000;
// Heap PCRE2 may use for its backtracking frames, in KiB (64 MiB).
inline constexpr uint32_t kHeapLimitKiB = 64 * 1024;
// Wall-clock budget of the whole run (all searches of one RegexCreate). It is
// looked at between searches and, inside a search, at every starting
// position, so a search that is quadratic in the subject ends here too.
inline constexpr std::chrono::seconds kRunBudget{5};
// Stored match offsets (4 bytes each) across all matches: 64 MiB.
inline constexpr size_t kMaxStoredOffsets = 16 * 1024 * 1024;
// Longest pattern accepted, in UTF-8 bytes.
inline constexpr size_t kMaxPatternBytes = 64 * 1024;

}  // namespace velmo::regex_limits
