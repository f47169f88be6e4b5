// Fuzzes DecodeListAddress and CutSegment: no zero byte in the result, a cut
// never grows the text and keeps everything up to pos.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

#include "text/ListAddress.h"
#include "text/TextOps.h"

using namespace velmo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int pos = in.ConsumeIntegral<int>();
    const int length = in.ConsumeIntegral<int>();
    const Text value(in.ConsumeRemainingBytesAsString());

    const Text decoded = DecodeListAddress(value);
    if (decoded.str().find('\0') != std::string::npos) std::abort();
    if (value.size() <= 4 && !decoded.empty()) std::abort();
    // Base64 yields at most 3 bytes per 4 characters (one partial group more).
    if (decoded.size() > (value.size() / 4 + 1) * 3) std::abort();

    const Text cut = CutSegment(value, pos, length);
    if (cut.size() > value.size()) std::abort();
    if (pos < 0 || pos >= value.size() || length <= 0) {
        if (cut.str() != value.str()) std::abort();
    } else {
        if (cut.str().compare(0, static_cast<size_t>(pos), value.str(), 0, static_cast<size_t>(pos)) != 0)
            std::abort();
        if (cut.size() > value.size() - std::min(length, value.size() - pos)) std::abort();
    }
    return 0;
}
