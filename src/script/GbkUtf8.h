// GBK <-> UTF-8 conversion for the pattern and script engines, with a map
// from every UTF-8 byte offset back to the GBK byte offset it came from, so
// that matches found in the UTF-8 copy of a subject are cut out of the
// original GBK bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::script {

struct MappedUtf8 {
    std::string utf8;
    // gbkOffset[i] is the GBK offset of the character that UTF-8 byte i
    // belongs to; gbkOffset[utf8.size()] is the GBK length.
    std::vector<int32_t> gbkOffset;
};

// Converts character by character. A byte or pair that is not a GBK
// character becomes U+FFFD, one per byte, so every input byte is accounted
// for and the result is always valid UTF-8.
MappedUtf8 MapGbkToUtf8(std::string_view gbk);
std::string GbkToUtf8(std::string_view gbk);

// Duktape hands out strings in its internal form (CESU-8: a character
// outside the BMP as two encoded surrogates). Rewrites that as standard
// UTF-8; a lone surrogate becomes '?'.
std::string Utf8FromCesu8(std::string_view cesu);

}  // namespace velmo::script
