// Fuzzes the FLV onMetaData reader on any bytes: it never reads past its
// input, and whatever it keeps is usable for a seek: a duration and
// keyframe positions that are finite and not negative, no more positions
// than the input has room for (nine bytes each).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "player/engines/FlvMetadata.h"

using namespace velmo::player;

namespace {

void Usable(double d) {
    if (!std::isfinite(d) || d < 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view head(reinterpret_cast<const char*>(data), size);
    std::optional<FlvMetadata> m = ParseFlvMetadata(head);
    if (!m) return 0;
    if (m->duration) Usable(*m->duration);
    if (m->filepositions.size() > size / 9) std::abort();
    for (double p : m->filepositions) Usable(p);
    return 0;
}
