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

struct RequestOptions {
    std::optional<int> Method;  // 0 GET, 1 POST, 2 HEAD, 3 PUT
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
