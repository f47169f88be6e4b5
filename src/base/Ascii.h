// ASCII helpers over byte strings: letter case, hexadecimal digits,
// blanks and comma-separated lists. Only the 26 ASCII letters change case, whatever the locale, so
// GBK and UTF-8 bytes above 0x7F pass through as they are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmo {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

// Equal but for the case of ASCII letters.
constexpr bool AsciiEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

constexpr bool AsciiStartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && AsciiEqualNoCase(s.substr(0, prefix.size()), prefix);
}

// The value of one hexadecimal digit, either case; -1 for any other character.
constexpr int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Appends a byte as two hexadecimal digits.
enum class HexLetters { Lower, Upper };
inline void AppendHex(std::string& out, unsigned char byte, HexLetters letters = HexLetters::Lower) {
    const char* digits = letters == HexLetters::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    out += digits[byte >> 4];
    out += digits[byte & 15];
}

// Each byte as two lower-case hexadecimal digits.
inline std::string HexOf(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) AppendHex(out, c);
    return out;
}

// s without the spaces and tabs at either end.
constexpr std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The items of a comma-separated list, each without its surrounding blanks
// (as TrimBlanks); empty items are left out.
inline std::vector<std::string_view> ListItems(std::string_view list) {
    std::vector<std::string_view> items;
    while (true) {
        const size_t comma = list.find(',');
        std::string_view item = TrimBlanks(list.substr(0, comma));
        if (!item.empty()) items.push_back(item);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return items;
}

}  // namespace velmo
