// The player's address helpers.
#include "player/core/AddressForms.h"

#include "text/TextOps.h"

namespace velmo::player {

Text UrlExtension(const Text& address) {
    const int dot = FindTextReverse(address, ".");
    // Positions are one-based: the cut starts just after the dot and runs to the end, so 'c.FLV'
    // gives 'FLV'.
    Text ext = dot > 0 ? TextMid(address, dot + 1, TextLength(address) - dot) : address;
    const int query = FindText(ext, "?");
    // 'FLV?x=1' has its '?' at 4, so the left 3 characters give 'flv'.
    if (query > 0) ext = ToLower(TextLeft(ext, query - 1));
    return ext;
}

bool IsWholeNumber(const Text& t) { return ToText(ToInt(t)) == t; }

Text BytesBetween(const Bytes& data, const Text& left, const Text& right) {
    const std::string_view d = data.view();
    const size_t l = d.find(left.view());
    if (l == std::string_view::npos) return Text();
    const size_t from = l + left.view().size();
    // Searching from the end of `left` keeps `right` from matching inside the left marker.
    const size_t r = d.find(right.view(), from);
    if (r == std::string_view::npos) return Text();
    return Text(d.substr(from, r - from));
}

}  // namespace velmo::player
