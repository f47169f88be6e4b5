// Percent decoding, UTF-8 to GBK, hexadecimal, the program's own Base64
// decoder, CRC-32 and the time-stamp-counter random numbers.
#include "text/Codecs.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include "base/CodePage.h"
#include "base/Ascii.h"
#include "base/Pump.h"
#include "text/TextOps.h"

namespace velmo {

namespace {

using u8 = unsigned char;

// The value of a byte as a hexadecimal digit after upper-casing: its place in
// "0123456789ABCDEF", or -2 for any other byte (the "not found" -1, less 1).
int HexDigitValue(u8 b) {
    if (b >= '0' && b <= '9') return b - '0';
    if (b >= 'A' && b <= 'F') return b - 'A' + 10;
    return -2;
}

int UpperHexDigitValue(u8 b) {
    if (b >= 'a' && b <= 'f') b = static_cast<u8>(b - 32);
    return HexDigitValue(b);
}

// ---- UTF-8 to GBK ----------------------------------------------------------

// ---- Base64 -----------------------------------------------------------------

constexpr std::array<int8_t, 256> MakeBase64Table() {
    std::array<int8_t, 256> t{};
    for (auto& v : t) v = -1;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) t[static_cast<u8>(alphabet[i])] = static_cast<int8_t>(i);
    return t;
}
constexpr std::array<int8_t, 256> kBase64Value = MakeBase64Table();

// ---- CRC-32 ----------------------------------------------------------------

constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

uint32_t ReadCounter() {
#if defined(__x86_64__) || defined(__i386__)
    return static_cast<uint32_t>(__rdtsc());
#else
    return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

}  // namespace

namespace {

std::string DecodeValidEscapes(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string DecodeEveryPercent(std::string_view s) {
    const u8* p = reinterpret_cast<const u8*>(s.data());
    const size_t n = s.size();
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n;) {
        if (p[i] != '%') {
            out += static_cast<char>(p[i]);
            ++i;
            continue;
        }
        // A digit position past the end reads as the empty text, which the
        // table lookup finds at position 1: the value 0.
        const int high = i + 1 < n ? UpperHexDigitValue(p[i + 1]) : 0;
        const int low = i + 2 < n ? UpperHexDigitValue(p[i + 2]) : 0;
        const char b = static_cast<char>(static_cast<unsigned>(high * 16 + low) & 0xFFu);
        if (b != 0) out += b;
        i += 3;
    }
    return out;
}

}  // namespace

std::string PercentDecodeBytes(std::string_view s, PercentEscapes escapes) {
    return escapes == PercentEscapes::ValidOnly ? DecodeValidEscapes(s) : DecodeEveryPercent(s);
}

Text PercentDecode(const Text& t, bool utf8) {
    Text r(DecodeEveryPercent(t.view()));
    return utf8 ? Utf8ToGbk(r) : r;
}

Text Utf8ToGbk(const Text& t) {
    // First make the input well-formed: each maximal ill-formed part becomes
    // one '?', so a broken sequence costs one character, not one per byte.
    const u8* p = reinterpret_cast<const u8*>(t.data());
    const size_t n = static_cast<size_t>(t.size());
    std::string clean;
    clean.reserve(n);
    for (size_t i = 0; i < n;) {
        size_t bad = 0;
        size_t len = Utf8SequenceLength(p + i, n - i, &bad);
        if (len == 0) {
            clean += '?';
            i += bad;
        } else {
            clean.append(t.data() + i, len);
            i += len;
        }
    }
    // A character that code page 936 lacks becomes one '?' per UTF-16 unit.
    auto whole = ConvertCharset(clean, "UTF-8", "CP936");
    return whole ? Text(std::move(*whole)) : Text();
}

int64_t HexToInt(const Text& t) {
    // Unsigned arithmetic: inputs of more than 15 digits wrap instead of
    // overflowing, and the −2 of a non-digit wraps the same way.
    uint64_t v = 0;
    const Text upper = ToUpper(t);
    for (u8 b : upper.view()) v = v * 16 + static_cast<uint64_t>(static_cast<int64_t>(HexDigitValue(b)));
    return static_cast<int64_t>(v);
}

Bytes Base64Decode(const Text& input, bool StripTrailingZeros) {
    const Text t = ReplaceText(RemoveSpaces(input), "\r\n", Text(), 1, kAll, kCaseSensitive);
    const u8* p = reinterpret_cast<const u8*>(t.data());
    const size_t n = static_cast<size_t>(t.size());
    const size_t groups = n / 4 + (n % 4 != 0 ? 1 : 0);

    std::string out(groups * 3, '\0');
    char* o = out.data();
    unsigned q[4] = {0, 0, 0, 0};  // carried over from group to group
    int stop = 0;
    for (size_t g = 0; g < groups; ++g) {
        const size_t base = g * 4;
        stop = 5;
        for (int j = 0; j < 4; ++j) {
            const size_t at = base + static_cast<size_t>(j);
            if (at >= n) {  // past the end reads as 'A'
                q[j] = 0;
                continue;
            }
            const int v = kBase64Value[p[at]];
            q[j] = p[at];
            if (v < 0) {
                stop = j + 1;
                break;
            }
            q[j] = static_cast<unsigned>(v);
        }
        *o++ = static_cast<char>((q[0] * 4 | q[1] / 16) & 0xFF);
        *o++ = static_cast<char>((q[1] * 16 | q[2] / 4) & 0xFF);
        *o++ = static_cast<char>((q[2] * 64 | q[3]) & 0xFF);
        // Let the window breathe: after every kBase64PumpGroups groups and
        // after the last one, rather than after each group, so that a
        // multi-megabyte payload does not spend its time in the event loop.
        if ((g + 1) % kBase64PumpGroups == 0 || g + 1 == groups) ProcessPendingMessages();
    }
    if (stop < 5) {
        const size_t drop = static_cast<size_t>(5 - stop);
        if (out.size() > drop)
            out.erase(out.size() - drop);
        else
            out.clear();
    }
    if (StripTrailingZeros)
        while (!out.empty() && out.back() == '\0') out.pop_back();
    return Bytes(std::move(out));
}

int32_t TextCrc32(const Text& t) {
    uint32_t c = 0xFFFFFFFFu;
    for (u8 b : t.view()) c = kCrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
    return static_cast<int32_t>(c ^ 0xFFFFFFFFu);
}

int RandomInt(int low, int high) {
    const uint32_t x = ReadCounter();
    const uint32_t v = ((x * 214013u + 2531011u) >> 16) & 0x7FFF;
    if (high == 0) high = INT_MAX;
    // The range in unsigned 32-bit arithmetic; the full int range wraps to 0
    // and then every v fits.
    const uint32_t range = static_cast<uint32_t>(high) - static_cast<uint32_t>(low) + 1u;
    const uint32_t offset = range == 0 ? v : v % range;
    return static_cast<int>(static_cast<uint32_t>(low) + offset);
}

Text RandomDigits(int count, int kind) {
    if (count <= 0) return Text();
    std::string s;
    s.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (kind == 0)
            s += static_cast<char>('0' + RandomInt(0, 9));
        else
            s += (kind == 1 ? "13579" : "02468")[RandomInt(1, 5) - 1];
    }
    return Text(std::move(s));
}

}  // namespace velmo
