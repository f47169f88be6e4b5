// Small codecs the site rules need: percent decoding, UTF-8 to GBK,
// hexadecimal, the program's own Base64 decoder, CRC-32 and random digits.
#pragma once

#include <cstdint>

#include "base/Text.h"

namespace velmo {

// The value of one hexadecimal digit, either case; -1 for any other character.
int HexDigit(char c);

Text PercentDecode(const Text& t, bool utf8 = false);
Text Utf8ToGbk(const Text& t);
int64_t HexToInt(const Text& t);
// Lets the window process pending messages (through the platform pump hook)
// while it works: after every kBase64PumpGroups groups of four characters and
// after the last group.
constexpr int kBase64PumpGroups = 1024;
Bytes Base64Decode(const Text& t, bool StripTrailingZeros = false);
int32_t TextCrc32(const Text& t);
int RandomInt(int low, int high);
Text RandomDigits(int count, int kind);

}  // namespace velmo
