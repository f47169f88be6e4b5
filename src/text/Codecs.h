// Small codecs the site rules need: percent decoding, UTF-8 to GBK,
// hexadecimal, the program's own Base64 decoder, CRC-32 and random digits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Text.h"

namespace velmo {

// How a "%" is read.
enum class PercentEscapes {
    // Every "%" and the two characters after it make one byte, the reading
    // the site rules rely on: a digit missing at the end counts 0, a
    // character that is no hex digit garbles the byte, and a 0 byte is left
    // out.
    EveryPercent,
    // Only "%" and two hex digits (either case) make a byte, a 0 byte too;
    // anything else stays as it is.
    ValidOnly,
};
std::string PercentDecodeBytes(std::string_view s, PercentEscapes escapes);
// The rules' decoder (EveryPercent); with utf8 the result is then read as
// UTF-8 and converted to GBK.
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
