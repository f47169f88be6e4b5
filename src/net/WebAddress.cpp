// The web-address check of the open command.
#include "net/WebAddress.h"

#include <string_view>

namespace velmo {

namespace {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool IsWebAddress(const Text& address) {
    std::string_view s = address.view();
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    for (char c : s) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    }
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (!StartsWithNoCase(s, scheme)) continue;
        const std::string_view rest = s.substr(scheme.size());
        // The host comes first; an address that goes straight to a path,
        // query, fragment or port names no host.
        return !rest.empty() && rest.find_first_of("/?#:@") != 0;
    }
    return false;
}

}  // namespace velmo
