// Fuzzes Base64Decode: the result's length is bounded by the groups, RFC 4648
// input round-trips exactly, and the pump is called as promised.
#include <cstdlib>
#include <string>

#include "base/Pump.h"
#include "text/Codecs.h"
#include "text/TextOps.h"

using namespace velmo;

namespace {

// This is a padded RFC 4648 encoder. Missing bytes of the last group count as zero, and k = 1 or 2
// gives "==" or "=". Example: "M" encodes to "TQ==".
std::string Encode(const std::string& in) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        const size_t k = std::min<size_t>(3, in.size() - i);
        unsigned v = 0;
        for (size_t j = 0; j < 3; ++j) v = v << 8 | (j < k ? static_cast<unsigned char>(in[i + j]) : 0u);
        out += a[v >> 18];
        out += a[(v >> 12) & 63];
        out += k > 1 ? a[(v >> 6) & 63] : '=';
        out += k > 2 ? a[v & 63] : '=';
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static long pumps = 0;
    // The static initialiser installs the counting hook once per process. pumps is reset before
    // each input.
    static bool installed = (SetPumpHook([] { ++pumps; }), true);
    (void)installed;

    const std::string raw(reinterpret_cast<const char*>(data), size);
    const Text t(raw);
    const size_t cleaned = static_cast<size_t>(ReplaceText(RemoveSpaces(t), "\r\n", "", 1, kAll, true).size());
    // Whitespace and CRLF are removed before counting, and partial groups round up. For example,
    // nine remaining characters make 3 groups, which allows at most 9 decoded bytes.
    const size_t groups = (cleaned + 3) / 4;

    pumps = 0;
    const Bytes b = Base64Decode(t);
    if (b.size() > groups * 3) std::abort();
    // The expected number of pump calls is groups divided by kBase64PumpGroups, rounded up, which
    // is zero for empty input.
    const long expected = static_cast<long>(groups / kBase64PumpGroups + (groups % kBase64PumpGroups ? 1 : 0));
    if (pumps != expected) std::abort();
    const Bytes stripped = Base64Decode(t, true);
    if (!stripped.empty() && stripped.str().back() == '\0') std::abort();
    // The stripped decode must end in a non-zero byte and be a prefix of the plain decode.
    if (b.str().compare(0, stripped.size(), stripped.str()) != 0) std::abort();

    if (Base64Decode(Encode(raw)).str() != raw) std::abort();
    return 0;
}
