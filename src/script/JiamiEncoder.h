// The encoding that the 清风dj网 pages apply to a media address: the inverse
// of the function jiami in the stored site script. Used by the demo site and
// the tests to produce page arguments that the script decodes.
#pragma once

#include "base/Text.h"

namespace velmo {

// The first argument `a` of jiami(a, key) that decodes to `plain`: Base64
// of the UTF-8 bytes of plain, each XORed with the position byte
// ((i * 7 + 3) & 255) and with the UTF-8 bytes of key taken in turn.
Text JiamiEncode(const Text& plain, const Text& key);

}  // namespace velmo
