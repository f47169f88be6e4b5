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

}  // namespace

std::optional<std::string> ConvertCharset(std::string_view in, const char* from, const char* to) {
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
            // at the end): write the default character and step one byte.
            out.push_back('?');
            ++src;
            --srcLeft;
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
