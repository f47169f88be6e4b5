// The three page clients and the plain download. Each is a thin front over
// the one transport (platform/HttpTransport.h) that maps its own rules onto
// a request: which headers it adds, how it treats cookies, redirects and
// credentials, and what it reports in RequestOptions.
//
// Threading and re-entry: call them on the thread that runs the parse (the
// GUI thread in the window). Each call blocks until its request is done or
// aborted (AbortTransfers). The session client alone lets the window process
// pending messages while it works (base/Pump.h: once its request is answered
// or has failed, between the answer's header lines and around the charset
// stage), so a click can start another parse run inside a fetch: parse runs
// nest, and a caller must expect any control to have changed when the call
// returns. The inet and object clients and HttpReadFile hand their request
// to the transfer host (platform/TransferHost.h): the window keeps painting
// and shows their progress, but no input reaches it, so nothing nests.
//
// Ownership and lifetime: a call keeps nothing once it returns, except what
// it writes back into the caller's RequestOptions, the process-wide cookie
// store (the inet client, when no Cookies are given) and a RequestObject the
// caller passed in. The options record may be reused for the next call.
//
// Errors: no call throws. The session client writes "7xx ..." into
// StatusText and returns the empty text; the others return empty bytes and
// report the final status in Status where present (0 when no whole answer
// came). A body that broke off, stalled or passed its cap counts as a failed
// fetch.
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
