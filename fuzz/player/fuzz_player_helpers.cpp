// Fuzzes the player's text helpers on any bytes: the title decoder, the
// tovk payload decoder, unescape, encodeURIComponent, the channel hex form
// and the extension. Results hold no zero byte; the title decoder never
// grows a text; encodeURIComponent gives only its kept characters and
// escapes.
#include <cstdlib>
#include <cstring>
#include <string>

#include "player/core/AddressForms.h"
#include "player/core/ScriptHelpers.h"
#include "player/core/UrlDecode.h"

using namespace velmo;
using namespace velmo::player;

namespace {

void NoZero(const Text& t) {
    if (t.str().find('\0') != std::string::npos) std::abort();
}

bool IsKept(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (c != 0 && std::strchr("-_.!~*'()%", c) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Text t(std::string(reinterpret_cast<const char*>(data), size));

    const Text title = URLDecode(t);
    NoZero(title);
    if (title.size() > t.size()) std::abort();

    NoZero(DecodeTovkPayload(t));
    NoZero(JsUnescape(t));

    const Text encoded = EncodeURIComponent(t);
    for (unsigned char c : encoded.str())
        if (!IsKept(c)) std::abort();

    const Text hex = TYJIa(t);
    if (hex.size() < 16) std::abort();

    const Text ext = UrlExtension(t);
    NoZero(ext);
    if (ext.size() > t.size()) std::abort();
    (void)IsWholeNumber(t);
    return 0;
}
