// Base64 with the stored tovk alphabet: the inverse of the payload decoder,
// for making test addresses.
#pragma once

#include <string>

#include "player/core/ScriptHelpers.h"

namespace velmo::player::test {

enum class Padding { No, Yes };

// Packs each three input bytes into a 24-bit group and emits four 6-bit indices into the stored
// alphabet, highest bits first. A tail of one or two bytes becomes two or three characters.
inline std::string TovkEncode(Padding padding, const std::string& bytes) {
    const std::string alphabet = kTovkAlphabet;
    std::string out;
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned g = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += alphabet[(g >> s) & 63];
    }
    const size_t left = bytes.size() - i;
    if (left > 0) {
        unsigned g = static_cast<unsigned char>(bytes[i]) << 16;
        if (left == 2) g |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += alphabet[(g >> 18) & 63];
        out += alphabet[(g >> 12) & 63];
        if (left == 2) out += alphabet[(g >> 6) & 63];
        // With padding the length is always a multiple of four: five input bytes give four
        // characters, then three, then one '='.
        if (padding == Padding::Yes) out += left == 2 ? "=" : "==";
    }
    return out;
}

}  // namespace velmo::player::test
