// Address splitting and cookie merging shared by the page clients and the
// player: pure text operations that keep no state and never fail.
#pragma once

#include "base/Text.h"

namespace velmo {

// The host in lower case; with keepPort, ":" and the port when the address has one.
inline constexpr bool kKeepPort = true;  // SplitUrl's KeepPort
Text SplitUrl(const Text& Url, bool KeepPort = false);
// The port: the one in the address, else 443 for "https..." and 80 otherwise.
int UrlPort(const Text& Url);
// The request path from the first "/" after the host (query included), or "/".
Text UrlPath(const Text& Url);

// The trimmed text before / after the first ":" of a header line.
Text HeaderName(const Text& Line);
Text HeaderValue(const Text& Line);

// The cookie items a response header block sets, joined by "; ". Rewrites
// every spelling of "Set-Cookie" in Headers to "Set-Cookie".
Text CollectSetCookies(Text& Headers);
// The trimmed text before the first "=", or the whole item trimmed.
Text CookieName(const Text& Item);
// The list with every repeated item removed (first occurrence kept).
Text RemoveDuplicateItems(const Text& List, const Text& Separator);
// Folds NewCookies into Cookies (new values win, "=deleted" items vanish).
// Both variables lose their spaces; Cookies receives the merged string.
Text MergeCookies(Text& Cookies, Text& NewCookies);

// The lower-cased text before the first ":", or empty.
Text UrlScheme(const Text& Address);
// The last segment of the address; without KeepQuery the query is cut off
// and the name lower-cased.
Text UrlFileName(const Text& Address, bool KeepQuery = false);

}  // namespace velmo
