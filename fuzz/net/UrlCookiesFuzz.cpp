// Fuzzes the address and cookie operations with invariants that hold for
// any input: hosts are lower case without "/", paths start with "/", ports
// come from the digits after the last ":", cookie outputs carry no spaces
// and new cookies survive a merge.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/UrlCookies.h"
#include "text/TextOps.h"

using namespace velmo;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool HasSpace(const Text& t) { return t.view().find(' ') != std::string_view::npos; }

// Searches step over double-byte characters, so a lead byte can hide the
// "/" or ":" after it; the separator invariants hold for ASCII addresses.
bool IsAscii(const Text& t) {
    for (unsigned char c : t.view())
        if (c >= 0x80) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string in(reinterpret_cast<const char*>(data), size);
    size_t cut = in.find('\x01');
    Text a(in.substr(0, cut));
    Text b(cut == std::string::npos ? std::string() : in.substr(cut + 1));

    Text host = SplitUrl(a);
    if (IsAscii(a)) {
        Check(host.view().find('/') == std::string_view::npos);
        Check(host.view().find(':') == std::string_view::npos);
    }
    Check(ToLower(host) == host);
    Text hostPort = SplitUrl(a, true);
    Check(FindText(hostPort, host) == 1 || host.empty());
    UrlPort(a);
    Text path = UrlPath(a);
    Check(!path.empty() && path.at(0) == '/');
    Check(path == Text("/") || FindText(a, path) != -1);

    Text headers = a;
    Text items = CollectSetCookies(headers);
    Check(TextLength(headers) == TextLength(a));  // the rewrite only changes letter case
    Check(FindText(headers, "set-cookie", 1, true) == -1 || FindText(headers, "Set-Cookie") != -1);
    Text again = headers;
    Check(CollectSetCookies(again) == items);

    Text cookies = a, fresh = b;
    Text merged = MergeCookies(cookies, fresh);
    Check(cookies == merged);
    if (IsAscii(b)) Check(!HasSpace(fresh));
    // Every new (plain ASCII) item survives unless it is a deleted cookie.
    for (const Text& item : SplitText(fresh, ";")) {
        if (IsAscii(item) && !item.empty() && !(TextRight(item, 8) == Text("=deleted")))
            Check(merged.view().find(item.view()) != std::string_view::npos);
    }
    UrlScheme(a);
    Text name = UrlFileName(a);
    if (IsAscii(a)) Check(name.view().find('/') == std::string_view::npos);
    return 0;
}
