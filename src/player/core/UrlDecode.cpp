// The title decoder, natively. The escapes are read in place; the decision
// "is this UTF-8?" is taken at the first escape of 128 or more and, while it
// is still open (a two-byte sequence fits both readings), again at the next.
#include "player/core/UrlDecode.h"

#include <cstdint>
#include <string>

#include "base/CodePage.h"
#include "text/Codecs.h"
#include "base/Ascii.h"

namespace velmo::player {

namespace {

// The two characters at i as a hex byte; -1 unless both are hex digits.
int HexByte(const std::string& s, size_t i) {
    if (i + 2 > s.size()) return -1;
    const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// The value of an escape ("%" and two hex digits) at i, or -1.
int EscapeAt(const std::string& s, size_t i) {
    if (i >= s.size() || s[i] != '%') return -1;
    return HexByte(s, i + 1);
}

// How many continuation bytes a UTF-8 lead byte promises (-1: no lead byte),
// and where its range starts (its own bits are the value above that).
int Promised(int lead, int* rangeStart) {
    static constexpr struct { int low, high, count; } kLeads[] = {
        {192, 223, 1}, {224, 239, 2}, {240, 247, 3}, {248, 251, 4}, {252, 253, 5}};
    for (const auto& r : kLeads) {
        if (lead >= r.low && lead <= r.high) {
            if (rangeStart) *rangeStart = r.low;
            return r.count;
        }
    }
    return -1;
}

enum class Utf8 { Unknown, Open, Yes, No };

// The test at a high escape at i: every promised escape must follow and lie
// in 128-191. One continuation fits GBK as well, so that answer stays open.
Utf8 TestAt(const std::string& s, size_t i, int lead) {
    const int n = Promised(lead, nullptr);
    if (n < 0) return Utf8::No;
    for (int k = 1; k <= n; ++k) {
        const int v = EscapeAt(s, i + 3 * static_cast<size_t>(k));
        if (v < 128 || v > 191) return Utf8::No;
    }
    return n == 1 ? Utf8::Open : Utf8::Yes;
}

void AppendCodePoint(std::string& out, uint32_t cp) {
    if (cp == 0) return;
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        out += '?';
        return;
    }
    std::string u8;
    AppendUtf8(u8, cp);
    out += GbkFromUtf8(u8).str();
}

// A GBK double-byte character from its two bytes; a pair that is none
// becomes the default character, so the title stays well-formed GBK.
void AppendPair(std::string& out, int lead, int trail) {
    const bool ok = lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
    if (!ok) {
        out += '?';
        return;
    }
    out += static_cast<char>(lead);
    out += static_cast<char>(trail);
}

// Decodes s from `start` to its end into out. Returns false, leaving out
// half-written, when an open answer turned definite: the caller then decodes
// again from the start with that answer.
bool DecodeFrom(const std::string& s, size_t start, bool beginsWithPercent, Utf8& answer, std::string& out) {
    size_t i = start;
    while (i < s.size()) {
        if (s[i] != '%') {
            out += s[i++];
            continue;
        }
        const int v = HexByte(s, i + 1);
        if (v < 32) {  // no escape, or a control character: the "%" goes
            ++i;
            continue;
        }
        if (v < 128) {
            out += static_cast<char>(v);
            i += 3;
            continue;
        }
        if (answer == Utf8::Unknown || answer == Utf8::Open) {
            const Utf8 now = TestAt(s, i, v);
            if (answer == Utf8::Open && now != Utf8::Open) {
                answer = now;
                return false;
            }
            answer = now;
        }
        i += 3;
        if (answer == Utf8::Yes) {
            int rangeStart = 0;
            const int n = Promised(v, &rangeStart);
            if (n < 0) continue;  // a continuation byte on its own: nothing
            uint32_t cp = static_cast<uint32_t>(v - rangeStart);
            int got = 0;
            for (; got < n; ++got, i += 3) {
                const int c = EscapeAt(s, i);
                if (c < 128 || c > 191) break;
                cp = (cp << 6) | static_cast<uint32_t>(c & 0x3F);
            }
            if (got == n) AppendCodePoint(out, cp);  // a sequence that breaks off gives nothing
            continue;
        }
        // Not UTF-8 (or still open): the first byte of a GBK character.
        const int next = EscapeAt(s, i);
        if (next > 0) {
            AppendPair(out, v, next);
            i += 3;
        } else if (!beginsWithPercent) {
            if (i < s.size()) AppendPair(out, v, static_cast<unsigned char>(s[i]));
            i += 1;
        } else {
            // A text that begins with "%" takes its second byte two places
            // further on and skips one character more.
            if (i + 2 < s.size()) AppendPair(out, v, static_cast<unsigned char>(s[i + 2]));
            i += 2;
        }
    }
    return true;
}

}  // namespace

Text URLDecode(const Text& u) {
    std::string s = u.str();
    for (char& c : s)
        if (c == '+') c = ' ';
    const size_t start = s.find('%');
    if (start == std::string::npos || s.size() < 3) return Text(std::move(s));
    const bool beginsWithPercent = start == 0;
    Utf8 answer = Utf8::Unknown;
    std::string middle;
    if (!DecodeFrom(s, start, beginsWithPercent, answer, middle)) {
        middle.clear();
        DecodeFrom(s, start, beginsWithPercent, answer, middle);
    }
    return Text(s.substr(0, start) + middle);
}

}  // namespace velmo::player
