// The three page clients and the plain download.
#pragma once

#include "net/RequestOptions.h"
#include "base/Text.h"

namespace velmo {

// Session client: the page as GBK text (converted from its meta charset);
// failures write "7xx ..." into StatusText and return the empty text.
Text HttpSessionFetch(const Text& Url, RequestOptions& options);
inline Text HttpSessionFetch(const Text& Url) {
    RequestOptions o;
    return HttpSessionFetch(Url, o);
}

// WinINet-style client: the body bytes, empty on failure. Status, when
// present, gets the final status code (0 when no whole answer came).
Bytes HttpInetFetch(const Text& Url, RequestOptions& options);
inline Bytes HttpInetFetch(const Text& Url) {
    RequestOptions o;
    return HttpInetFetch(Url, o);
}

// Request-object client: the body bytes; reports nothing.
Bytes HttpObjectFetch(const Text& Url, RequestOptions& options);
inline Bytes HttpObjectFetch(const Text& Url) {
    RequestOptions o;
    return HttpObjectFetch(Url, o);
}

// A plain GET: the body bytes, or nothing.
Bytes HttpReadFile(const Text& Url);

}  // namespace velmo
