// The record of optional inputs and outputs the three page clients share.
// Every field may be absent; presence matters for Cookies, CredentialFlags
// and RequestObject. Output fields are written back only when present in
// the caller's record: an absent output is computed and dropped.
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

struct RequestOptions {
    std::optional<HttpMethod> Method;  // absent: GET
    std::optional<Text> PostText;
    std::optional<Text> Cookies;  // in and out; presence-sensitive
    std::optional<Text> ResponseCookies;
    std::optional<Text> Headers;
    std::optional<Text> ResponseHeaders;
    std::optional<int> Status;
    std::optional<bool> NoRedirect;
    std::optional<Bytes> PostBytes;
    std::optional<Text> Proxy;
    std::optional<int> TimeoutSeconds;
    std::optional<Text> ServerUser;
    std::optional<Text> ServerPassword;
    std::optional<Text> ProxyUser;
    std::optional<Text> ProxyPassword;
    std::optional<int> CredentialFlags;  // presence-sensitive; absent means 1
    std::shared_ptr<::velmo::RequestObject> RequestObject;  // presence-sensitive (null = absent)
    std::optional<Text> RedirectLocation;
    std::optional<Text> StatusText;
    std::optional<Bytes> BodyBytes;
};

}  // namespace velmo
