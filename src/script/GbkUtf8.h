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

// UTF-8 -> GBK, one character at a time: a character GBK lacks, an invalid
// byte and a lone surrogate each become one '?'. Also reads Duktape's
// internal form (CESU-8), where a character outside the BMP is two encoded
// surrogates. Stops at a zero character, as a Text does.
std::string Utf8ToGbk(std::string_view utf8);

}  // namespace velmo::script
