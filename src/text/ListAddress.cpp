// The list-address decoder: the reversed hexadecimal header gives four
// decimal digits that place two junk runs in a Base64 body.
#include "text/ListAddress.h"

#include "text/Codecs.h"
#include "text/TextOps.h"

namespace velmo {

Text CutSegment(const Text& s, int pos, int length) {
    const int n = TextLength(s);
    if (pos < 0 || pos >= n || length <= 0) return s;
    const Text left = TextLeft(s, pos);
    const Text junk = TextMid(s, pos + 1, length);
    // Every occurrence of the junk in the rest goes, not only the one at pos + 1.
    const Text rest = ReplaceText(TextRight(s, n - pos), junk, Text(), 1, kAll, kCaseSensitive);
    return left + rest;
}

Text DecodeListAddress(const Text& value) {
    Text body = TextRight(value, TextLength(value) - 4);
    const Text header = TextLeft(value, 4);
    const std::string reversed(header.str().rbegin(), header.str().rend());
    const Text digits = ToText(HexToInt(Text(reversed)));
    int d[4];
    for (int k = 0; k < 4; ++k) d[k] = ToInt(TextMid(digits, k + 1, 1));
    body = CutSegment(body, d[0], d[1]);
    const int p = TextLength(body) - d[2] - d[3];
    const Text clean = CutSegment(body, p, d[3]);
    return ToText(Base64Decode(clean));
}

}  // namespace velmo
