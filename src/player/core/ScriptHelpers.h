// The small scripted steps of play-source resolution, done natively: the
// tovk payload decoder (Base64 over the stored alphabet, then JavaScript's
// unescape), JavaScript's encodeURIComponent, and the live-channel hex form.
// Every text is an argument here, never a piece of script source, so a quote
// or a backslash in an address is only data.
#pragma once

#include <string>

#include "base/Text.h"

namespace velmo::player {

// The stored alphabet: the character at position n stands for the value n.
inline constexpr const char* kTovkAlphabet =
    "kR7mT2vXa9LqZ0cWn4HbJ8yEd1PsG6uKf3NtB5oChiMrVgYeSlAjDwFxIpUzOQ/+";
// The suffix of the channel hex form.
inline constexpr const char* kChannelHexSuffix = "QWPLMZRTXKBYHD47";

// Base64 with the stored alphabet: trailing "=" ignored, groups of four give
// three bytes, a last group of two or three gives one or two, a last single
// character nothing. A character outside the alphabet counts as 0.
std::string TovkBase64Decode(const Text& payload);

// The payload when any byte is not an ASCII letter, a digit or "="; otherwise
// unescape() of its decoded bytes (each byte one character), as GBK.
Text DecodeTovkPayload(const Text& payload);

// JavaScript's unescape over a GBK text: %XX and %uXXXX become characters,
// any other "%" stays; the result as GBK.
Text JsUnescape(const Text& t);
// The same over UTF-16 code units.
std::u16string JsUnescapeUnits(const std::u16string& units);

// JavaScript's encodeURIComponent of the text's characters (the percent form
// of their UTF-8 bytes, A-Z a-z 0-9 - _ . ! ~ * ' ( ) kept).
Text EncodeURIComponent(const Text& t);

// Two upper-case hex digits per character (the low byte of its code), then
// the stored suffix.
Text TYJIa(const Text& channel);

// UTF-16 code units to GBK: a lone surrogate or a character GBK lacks
// becomes "?"; the text ends at a zero unit.
Text UnitsToGbk(const std::u16string& units);

}  // namespace velmo::player
