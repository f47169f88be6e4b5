// The record of optional inputs and outputs the three page clients share.
// Every field may be absent; presence matters for Cookies, CredentialFlags
// and RequestObject. Output fields are written back only when present in
// the caller's record: an absent output is computed and dropped.
//
// Threading and re-entry: a record is a plain value, read and written only
// by the thread that makes the call, during the call. The session client
// processes window messages mid-fetch, so a handler may start a nested call:
// give each call its own record; one record shared by two calls that overlap
// ends with the outputs of whichever returns last.
//
// Ownership and lifetime: the caller owns the record and everything in it;
// a client keeps nothing of it after it returns. RequestObject is shared: the
// object outlives the call and keeps its settings and cookies for the next
// call that is given it.
//
// Errors: the record holds no error of its own and no value in it is
// refused. Numbers out of range fall back (a method number outside 0-3 is
// GET; TimeoutSeconds below 1 is the client's default, and -1 leaves the
// object client's time-outs as they are); the session client reports its
// failures in StatusText; the inet and object clients give an empty body
// and, when asked for Status, 0 for an answer that never came whole (the
// object client writes no output at all when it cannot make its object).
#pragma once

#include <memory>
#include <optional>

#include "base/Text.h"

namespace velmo {

class RequestObject;  // a reusable request object (HttpObjectFetch)

// The request method. Callers outside the program's own code (a site's rule,
// the command line) name it by number: HttpMethodFromNumber reads that
// number, once, where it comes in.
enum class HttpMethod { Get = 0, Post = 1, Head = 2, Put = 3 };

// 0 GET, 1 POST, 2 HEAD, 3 PUT; any other number GET.
constexpr HttpMethod HttpMethodFromNumber(int number) {
    switch (number) {
        case 1: return HttpMethod::Post;
        case 2: return HttpMethod::Head;
        case 3: return HttpMethod::Put;
        default: return HttpMethod::Get;
    }
}
// The same for a number that may be absent: absent stays absent.
constexpr std::optional<HttpMethod> HttpMethodFromNumber(std::optional<int> number) {
    if (!number) return std::nullopt;
    return HttpMethodFromNumber(*number);
}

// Fields marked "in" are read by the client; "out" are written back by it
// when present (their value on entry is ignored); "in, out" are read and
// then replaced. Which client reads or writes a field is noted where it is
// not all three.
struct RequestOptions {
    std::optional<HttpMethod> Method;  // in; absent: GET
    std::optional<Text> PostText;      // in: the body as text
    std::optional<Text> Cookies;       // in, out: sent, then merged with the answer's; presence-sensitive
    std::optional<Text> ResponseCookies;  // out: the answer's Set-Cookie pairs
    std::optional<Text> Headers;          // in, out: the caller's lines, then the block as completed and sent
    std::optional<Text> ResponseHeaders;  // out: the final answer's header block
    std::optional<int> Status;            // out (inet, object): the final status code
    std::optional<bool> NoRedirect;       // in; absent: redirects are followed
    std::optional<Bytes> PostBytes;       // in, out (inet: the body sent when it came from PostText)
    std::optional<Text> Proxy;            // in; given empty: a direct connection
    std::optional<int> TimeoutSeconds;    // in (session, object)
    std::optional<Text> ServerUser;       // in (session)
    std::optional<Text> ServerPassword;   // in (session)
    std::optional<Text> ProxyUser;        // in (session, object)
    std::optional<Text> ProxyPassword;    // in (session, object)
    std::optional<int> CredentialFlags;   // in (object); presence-sensitive; absent means 1
    // in (object): the request object to use; presence-sensitive (null = absent:
    // a fresh one per call).
    std::shared_ptr<::velmo::RequestObject> RequestObject;
    std::optional<Text> RedirectLocation;  // out (session): the answer's Location
    std::optional<Text> StatusText;        // out (session): the status line, or "7xx ..." on failure
    std::optional<Bytes> BodyBytes;        // out (session): the body as received, before conversion
};

}  // namespace velmo
