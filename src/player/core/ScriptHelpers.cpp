// The resolution's script steps as native code.
#include "player/core/ScriptHelpers.h"

#include <array>
#include <cstdint>

#include "base/CodePage.h"
#include "base/Ascii.h"

namespace velmo::player {

namespace {

// n hex digits of units starting at i, or -1.
int HexRun(const std::u16string& units, size_t i, int n) {
    // Fails when the run would pass the end, so a "%u" near the end of the text stays literal.
    if (i + static_cast<size_t>(n) > units.size()) return -1;
    int v = 0;
    for (int k = 0; k < n; ++k) {
        const char16_t u = units[i + static_cast<size_t>(k)];
        // Units of 0x80 and above are never hex digits, so non-ASCII digits fail the run.
        const int d = u < 0x80 ? HexDigit(static_cast<char>(u)) : -1;
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

// The characters of a GBK text as UTF-16 units, as a script engine sees
// them (a byte that is no GBK character arrives as "?").
std::u16string GbkToUnits(const Text& t) {
    // The text is converted to UTF-8 and read back by lead byte; a sequence cut off at the end
    // uses the bytes that remain.
    const std::string u8 = Utf8FromGbk(t.view());
    std::u16string units;
    for (size_t i = 0; i < u8.size();) {
        const unsigned char c = static_cast<unsigned char>(u8[i]);
        uint32_t cp;
        size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if (c < 0xE0) {
            cp = c & 0x1F;
            len = 2;
        } else if (c < 0xF0) {
            cp = c & 0x0F;
            len = 3;
        } else {
            cp = c & 0x07;
            len = 4;
        }
        for (size_t k = 1; k < len && i + k < u8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(u8[i + k]) & 0x3F);
        i += len;
        // Characters above the basic plane become a surrogate pair: U+1F600 leaves 0xF600 after
        // the subtraction, hence 0xD83D then 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units += static_cast<char16_t>(0xD800 + (cp >> 10));
            units += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            units += static_cast<char16_t>(cp);
        }
    }
    return units;
}

bool IsPayloadByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '=';
}

bool IsUnreserved(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    for (char k : std::string_view("-_.!~*'()"))
        if (c == static_cast<unsigned char>(k)) return true;
    return false;
}

}  // namespace

Text UnitsToGbk(const std::u16string& units) {
    std::string u8;
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        // A zero unit ends the text; units after it are dropped.
        if (u == 0) break;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // A high surrogate followed by a low one is joined back: 0xD83D, 0xDE00 gives 0x10000
            // + (0x3D << 10) + 0x200 = 0x1F600.
            AppendUtf8(u8, 0x10000 + ((static_cast<uint32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // A surrogate without its partner has no character, so it becomes "?".
            u8 += '?';
        } else {
            AppendUtf8(u8, u);
        }
    }
    return GbkFromUtf8(u8);
}

std::string TovkBase64Decode(const Text& payload) {
    std::array<int, 256> value{};  // outside the alphabet: 0
    const std::string_view alphabet(kTovkAlphabet);
    for (size_t n = 0; n < alphabet.size(); ++n) value[static_cast<unsigned char>(alphabet[n])] = static_cast<int>(n);

    std::string_view p = payload.view();
    while (!p.empty() && p.back() == '=') p.remove_suffix(1);
    std::string out;
    size_t i = 0;
    // Each full group of four 6-bit values makes a 24-bit number split into three bytes, high byte
    // first.
    for (; i + 4 <= p.size(); i += 4) {
        const uint32_t g = (value[static_cast<unsigned char>(p[i])] << 18) |
                           (value[static_cast<unsigned char>(p[i + 1])] << 12) |
                           (value[static_cast<unsigned char>(p[i + 2])] << 6) |
                           value[static_cast<unsigned char>(p[i + 3])];
        out += static_cast<char>(g >> 16);
        out += static_cast<char>((g >> 8) & 0xFF);
        out += static_cast<char>(g & 0xFF);
    }
    // A tail of 2 characters carries 12 bits and gives one byte, a tail of 3 gives two, a single
    // one none: 5 characters decode to 3 bytes, 7 to 5.
    const size_t left = p.size() - i;
    if (left >= 2) {
        uint32_t g = (value[static_cast<unsigned char>(p[i])] << 18) | (value[static_cast<unsigned char>(p[i + 1])] << 12);
        if (left == 3) g |= value[static_cast<unsigned char>(p[i + 2])] << 6;
        out += static_cast<char>(g >> 16);
        if (left == 3) out += static_cast<char>((g >> 8) & 0xFF);
    }
    return out;
}

Text DecodeTovkPayload(const Text& payload) {
    // Any byte outside letters, digits and "=" marks the payload as not encoded, and it is
    // returned as given.
    for (unsigned char c : payload.view())
        if (!IsPayloadByte(c)) return payload;
    // Each decoded byte is one character of the text handed to unescape.
    std::u16string units;
    // Bytes are widened one to one into units 0-255, so unescape sees exactly the decoded string.
    for (unsigned char b : TovkBase64Decode(payload)) units += static_cast<char16_t>(b);
    return UnitsToGbk(JsUnescapeUnits(units));
}

std::u16string JsUnescapeUnits(const std::u16string& units) {
    std::u16string out;
    for (size_t i = 0; i < units.size();) {
        if (units[i] == u'%') {
            // "%u" with four hex digits takes 6 units, else "%" with two hex digits takes 3:
            // "%41%u4E2D%" gives "A", U+4E2D and a literal "%".
            if (i + 1 < units.size() && units[i + 1] == u'u') {
                const int v = HexRun(units, i + 2, 4);
                if (v >= 0) {
                    out += static_cast<char16_t>(v);
                    i += 6;
                    continue;
                }
            } else {
                const int v = HexRun(units, i + 1, 2);
                if (v >= 0) {
                    out += static_cast<char16_t>(v);
                    i += 3;
                    continue;
                }
            }
        }
        // A "%" without a valid escape is copied, and scanning resumes at the very next unit.
        out += units[i++];
    }
    return out;
}

// Characters that GBK lacks come out as "?" through UnitsToGbk.
Text JsUnescape(const Text& t) { return UnitsToGbk(JsUnescapeUnits(GbkToUnits(t))); }

Text EncodeURIComponent(const Text& t) {
    // The UTF-8 bytes are escaped, not the GBK ones: a space becomes "%20" and each non-ASCII
    // character several escapes.
    const std::string u8 = Utf8FromGbk(t.view());
    std::string out;
    for (unsigned char c : u8) {
        if (IsUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            AppendHex(out, c, HexLetters::Upper);
        }
    }
    return Text(std::move(out));
}

Text TYJIa(const Text& channel) {
    std::string out;
    const std::string_view s = channel.view();
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char low = static_cast<unsigned char>(s[i]);
        // A double-byte character's code ends in its second byte.
        if (low >= 0x80 && i + 1 < s.size()) low = static_cast<unsigned char>(s[++i]);
        AppendHex(out, low, HexLetters::Upper);
    }
    return Text(out + kChannelHexSuffix);
}

}  // namespace velmo::player
