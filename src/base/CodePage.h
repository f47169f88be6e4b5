// Code-page conversion over glibc iconv: GBK (the Windows code page 936
// table, CP936) is the program's inner encoding; UTF-8 is what the terminal,
// Qt, PCRE2 and Duktape speak.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Text.h"

namespace velmo {

// Converts bytes from one iconv charset to another. Each invalid byte of the
// source becomes '?' (the Windows default character), and so does a
// character the target lacks (from UTF-8: one '?' per UTF-16 unit), so a
// conversion never fails half-way. Returns nothing
// when iconv does not know one of the charset names.
std::optional<std::string> ConvertCharset(std::string_view in, const char* from, const char* to);

// Length of the well-formed UTF-8 sequence at p[0..n), or 0 when the bytes
// there are not one; *bad then gets the length of the maximal ill-formed part.
size_t Utf8SequenceLength(const unsigned char* p, size_t n, size_t* bad);

// Whether all of s is well-formed UTF-8 (the empty string is).
bool IsUtf8(std::string_view s);

// Appends the UTF-8 bytes of one code point. Surrogates and values past
// U+10FFFF are the caller's to refuse: they are encoded as they come.
void AppendUtf8(std::string& out, char32_t c);

// UTF-8 -> GBK text (stops at the first zero character).
Text GbkFromUtf8(std::string_view utf8);
// GBK -> UTF-8.
std::string Utf8FromGbk(std::string_view gbk);

// A GBK text from a UTF-8 literal in our sources: Gbk("解析出错！！！").
inline Text Gbk(std::string_view utf8) { return GbkFromUtf8(utf8); }

}  // namespace velmo
