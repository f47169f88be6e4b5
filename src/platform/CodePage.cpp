// iconv-backed charset conversion with lossy replacement of bad input.
#include "platform/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace velmo {

namespace {

const char* CanonicalName(const char* name) {
    // glibc calls the Windows table CP936; GBK in iconv is close but not the
    // same (the euro sign 0x80 for one), so route "GBK" requests to CP936.
    if (strcasecmp(name, "GBK") == 0 || strcasecmp(name, "CP936") == 0) return "CP936";
    return name;
}

bool IsUtf8(const char* name) {
    return strcasecmp(name, "UTF-8") == 0 || strcasecmp(name, "UTF8") == 0;
}

// Length of the well-formed UTF-8 sequence at p (0 when it is not one).
size_t Utf8SequenceAt(const unsigned char* p, size_t n) {
    size_t len = p[0] >= 0xF0 && p[0] <= 0xF4 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC2 && p[0] < 0xE0 ? 2 : 0;
    if (len == 0 || len > n) return 0;
    for (size_t k = 1; k < len; ++k)
        if (p[k] < 0x80 || p[k] > 0xBF) return 0;
    return len;
}

}  // namespace

std::optional<std::string> ConvertCharset(std::string_view in, const char* from, const char* to) {
    const bool fromUtf8 = IsUtf8(from);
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
            // character per UTF-16 unit, as Windows' conversions do.
            size_t skip = fromUtf8 ? Utf8SequenceAt(reinterpret_cast<const unsigned char*>(src), srcLeft) : 0;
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

Text GbkFromUtf8(std::string_view utf8) {
    auto r = ConvertCharset(utf8, "UTF-8", "CP936");
    return r ? Text(std::move(*r)) : Text();
}

std::string Utf8FromGbk(std::string_view gbk) {
    auto r = ConvertCharset(gbk, "CP936", "UTF-8");
    return r ? std::move(*r) : std::string();
}

}  // namespace velmo
