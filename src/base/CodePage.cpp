// iconv-backed charset conversion with lossy replacement of bad input.
#include "base/CodePage.h"

#include <algorithm>

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace velmo {

namespace {

const char* CanonicalName(const char* name) {
    // glibc calls the Windows table CP936; GBK in iconv is close but not the
    // same (the euro sign 0x80 for one), so route "GBK" requests to CP936.
    // Windows also reads the GB2312 labels as code page 936, so a page so
    // labelled keeps the characters GBK adds (iconv's GB2312 would lose them).
    for (const char* alias : {"GBK", "CP936", "GB2312", "csGB2312", "GB_2312-80"})
        if (strcasecmp(name, alias) == 0) return "CP936";
    return name;
}

bool IsUtf8Name(const char* name) {
    return strcasecmp(name, "UTF-8") == 0 || strcasecmp(name, "UTF8") == 0;
}

}  // namespace

// Length of the well-formed UTF-8 sequence at p[0..n), or 0 when the bytes
// there are not one; *bad gets the length of the maximal ill-formed part.
size_t Utf8SequenceLength(const unsigned char* p, size_t n, size_t* bad) {
    const unsigned char b = p[0];
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        *bad = 1;
        return 0;
    }
    size_t k = 1;
    for (; k < len && k < n; ++k) {
        const unsigned char c = p[k];
        const unsigned char l = k == 1 ? lo : 0x80;
        const unsigned char h = k == 1 ? hi : 0xBF;
        if (c < l || c > h) break;
    }
    if (k == len) return len;
    *bad = k;
    return 0;
}

bool IsUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        size_t bad = 0;
        const size_t n = Utf8SequenceLength(reinterpret_cast<const unsigned char*>(s.data() + i), s.size() - i, &bad);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::optional<std::string> ConvertCharset(std::string_view in, const char* from, const char* to) {
    const bool fromUtf8 = IsUtf8Name(from);
    iconv_t cd = iconv_open(CanonicalName(to), CanonicalName(from));
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    out.reserve(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buf[4096];
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, static_cast<size_t>(dst - buf));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // EILSEQ (bad or unmappable input) or EINVAL (a cut-off sequence
            // at the end): write the default character and step one byte. A
            // whole UTF-8 character the target lacks gives one default
            // character per UTF-16 unit (two beyond U+FFFF).
            size_t bad = 0;
            size_t skip =
                fromUtf8 ? Utf8SequenceLength(reinterpret_cast<const unsigned char*>(src), srcLeft, &bad) : 0;
            if (skip == 0) skip = 1;
            out.append(skip == 4 ? "??" : "?");
            src += skip;
            srcLeft -= skip;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buf, static_cast<size_t>(dst - buf));
    iconv_close(cd);
    return out;
}

namespace {

// ASCII is the same in both charsets: such a text needs no converter.
bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

Text GbkFromUtf8(std::string_view utf8) {
    if (IsAscii(utf8)) return Text(utf8);
    auto r = ConvertCharset(utf8, "UTF-8", "CP936");
    return r ? Text(std::move(*r)) : Text();
}

std::string Utf8FromGbk(std::string_view gbk) {
    if (IsAscii(gbk)) return std::string(gbk);
    auto r = ConvertCharset(gbk, "CP936", "UTF-8");
    return r ? std::move(*r) : std::string();
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace velmo
