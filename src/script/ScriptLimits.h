// The bounds every script engine runs within.
#pragma once

#include <cstddef>

namespace velmo::script_limits {

// Memory one engine may hold (its heap, strings and objects together).
inline constexpr size_t kMemoryCap = 64u * 1024 * 1024;
// The Timeout property's initial value, in milliseconds.
inline constexpr int kDefaultTimeoutMs = 10'000;
// No call runs longer than this, whatever Timeout says: a Timeout of -1 (no
// limit), 0, or anything larger all stop here.
inline constexpr int kHardCeilingMs = 60'000;
// How long a built-in running natively past the deadline may go on
// allocating before its allocations are refused.
inline constexpr int kNativeGraceMs = 100;
// Time left to finalizers when an engine is torn down or reset, and to the
// conversion of a thrown value into its message.
inline constexpr int kTeardownMs = 1'000;

}  // namespace velmo::script_limits
