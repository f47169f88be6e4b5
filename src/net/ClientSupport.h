// Pieces the page clients share: splitting an address the way the session
// client and the request object do, the verb for a Method value, keeping
// single values on one header line, and writing an output field only when
// the caller asked for it.
#pragma once

#include <optional>
#include <string>

#include "base/Text.h"
#include "net/RequestOptions.h"
#include "platform/HttpTransport.h"

namespace velmo {

struct CrackedUrl {
    bool https = false;
    std::string host;
    int port = 0;
    std::string path;   // "/..." including query and fragment
};

// What becomes of the query (and fragment) of an address without a path:
// the session client drops it and requests "/", the others request "/"
// followed by it.
enum class PathlessQuery { Dropped, Kept };

// Takes an http or https address apart into scheme, host, port and request
// path (path, query and fragment). Nothing when the address cannot be split.
std::optional<CrackedUrl> CrackUrl(const Text& url, PathlessQuery pathlessQuery);

// A GET of the address: scheme, host, port and path from it and the default
// time-outs (kDefaultTimeouts); the rest as HttpRequest starts.
HttpRequest RequestFor(const CrackedUrl& url);

// The methods a client sends as they are: the session client all four; the
// other two know no PUT and send a GET for it.
enum class KnownMethods { WithPut, WithoutPut };
// The method a client sends for Method: GET when it is absent or one the
// client does not know.
HttpMethod MethodFor(const std::optional<HttpMethod>& method, KnownMethods known);
// "GET", "POST", "HEAD" or "PUT".
const char* VerbOf(HttpMethod method);

// The caller's Proxy option on a request whose scheme is set: a proxy given
// is used as is for https and for plain http only ("http=...") otherwise; a
// Proxy given, even empty, is the caller's choice and keeps the environment's
// proxy out; an absent one leaves the environment's proxy in.
void ApplyProxyOption(HttpRequest& req, const std::optional<Text>& proxy);

// A value that goes into one header line: CR and LF become spaces, so a
// caller's value can never start a line of its own.
Text OneLine(const Text& value);

// Writes value into an output field that the caller made present.
template <class T, class V>
void WriteOut(std::optional<T>& field, V&& value) {
    if (field) *field = std::forward<V>(value);
}

// Header names compared as HTTP compares them: ASCII letters in either case.
bool SameHeaderName(const Text& a, const Text& b);
// A name that can stand before the colon of a header line: printable ASCII
// without blanks or colons.
bool IsHeaderName(const Text& name);

// Milliseconds for a count of seconds, without overflow.
long SecondsToMs(long long seconds);

}  // namespace velmo
