// The cached-media lookup both engines use: the URL cache enumerated first
// to last, the first entry included, for the entry whose source address is
// exactly the given one.
#pragma once

#include "base/Text.h"

namespace velmo::player {

// The whole content of the cached file for url; empty when no entry matches
// or the file cannot be read.
Bytes FindCachedFile(const Text& url);

}  // namespace velmo::player
