// Fuzzes PercentDecode and Utf8ToGbk: results hold no zero byte, plain
// decoding never grows the text and leaves text without '%' unchanged.
#include <cstdlib>
#include <string>

#include "text/Codecs.h"

using namespace velmo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Text t(std::string(reinterpret_cast<const char*>(data), size));
    const Text plain = PercentDecode(t);
    if (plain.size() > t.size()) std::abort();
    if (plain.str().find('\0') != std::string::npos) std::abort();
    if (t.str().find('%') == std::string::npos && plain.str() != t.str()) std::abort();

    const Text gbk = PercentDecode(t, true);
    if (gbk.str().find('\0') != std::string::npos) std::abort();
    // A UTF-8 character never takes more bytes in code page 936, and each
    // ill-formed byte becomes at most one '?'.
    if (gbk.size() > plain.size()) std::abort();
    if (Utf8ToGbk(plain).str() != gbk.str()) std::abort();
    return 0;
}
