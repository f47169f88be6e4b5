// Pieces the page clients share: splitting an address the way the session
// client and the request object do, the verb for a Method value, keeping
// single values on one header line, and writing an output field only when
// the caller asked for it.
#pragma once

#include <optional>
#include <string>

#include "base/Text.h"

namespace velmo {

struct CrackedUrl {
    bool https = false;
    std::string host;
    int port = 0;
    std::string path;   // "/..." including query and fragment
};

// Takes an http or https address apart into scheme, host, port and request
// path (path, query and fragment). With dropExtraWithoutPath an address
// without a path is requested as "/" and its query is dropped; otherwise the
// query follows "/". Nothing when the address cannot be split.
std::optional<CrackedUrl> CrackUrl(const Text& url, bool dropExtraWithoutPath);

// "GET", "POST", "HEAD" (and "PUT" when allowPut) for Method; anything else "GET".
const char* VerbFor(std::optional<int> method, bool allowPut);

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
