// The scriptable HTTP request object HttpObjectFetch drives, over the
// program's transport: reusable across calls, keeping its own time-outs,
// proxy, options and cookies between them.
//
// Threading and re-entry: an object belongs to the thread that uses it and
// is not locked. Send blocks until the transport's HttpPerform is done,
// has failed or is aborted, as platform/HttpTransport.h describes; a body
// sink set with SetBodySink is called from inside Send on the thread that
// runs the request.
//
// Ownership and lifetime: objects are shared (CreateRequestObject hands out
// a shared_ptr, and a caller may pass its own to HttpObjectFetch, which
// keeps it the caller's); they are not copied. The cookie store is the
// object's own and lives as long as the object or a request holding it.
//
// Errors: nothing throws. Every Send starts from an empty response: without
// an open request it gets nothing (Status 0, LastFailure Session); a failed
// exchange leaves Status 0, or the head's status and no body when only the
// body failed, and LastFailure says how it ended. CreateRequestObject gives
// null when the request object is switched off.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/HttpTransport.h"
#include "base/Text.h"

namespace velmo {

// The option numbers HttpObjectFetch sets.
inline constexpr int kOptionSslErrorIgnoreFlags = 4;
inline constexpr int kOptionEnableRedirects = 6;
// SetProxy settings.
inline constexpr int kProxySettingDefault = 0;
inline constexpr int kProxySettingDirect = 1;
inline constexpr int kProxySettingProxy = 2;
// SetProxyCredentials flags: which side the credentials are for.
inline constexpr int kCredentialsForServer = 0;
inline constexpr int kCredentialsForProxy = 1;

class RequestObject {
public:
    RequestObject();
    RequestObject(const RequestObject&) = delete;
    RequestObject& operator=(const RequestObject&) = delete;

    void SetTimeouts(long resolveMs, long connectMs, long sendMs, long receiveMs);
    void SetProxy(int setting, const Text& proxy);
    void SetProxyCredentials(const Text& user, const Text& password, int flags);
    // Starts a request; a later Send uses it. An address that is not http or
    // https leaves the object without a request (Send then does nothing).
    void Open(const Text& verb, const Text& url, bool async = false);
    // Sets a header of the open request. A name that is no header name is
    // ignored; CR and LF in the value become spaces. Setting a name again
    // (any letter case) replaces its value.
    void SetRequestHeader(const Text& name, const Text& value);
    void SetOption(int option, long value);
    long Option(int option) const;
    // Hands the body of the following Sends to `sink` piece by piece as it
    // arrives instead of keeping it (ResponseBody then stays empty); see
    // HttpRequest::bodySink. An empty function keeps the body again.
    void SetBodySink(std::function<bool(const HttpResponse& head, std::string_view piece)> sink) {
        bodySink_ = std::move(sink);
    }
    void Send(const Bytes& body);
    void Send(const Text& body) { Send(Bytes(body.str())); }

    // The response: header lines without the status line, CR LF each; the
    // body bytes; the numeric status (0 when no response arrived).
    Text GetallResponseHeaders() const;
    const Bytes& ResponseBody() const { return body_; }
    Bytes TakeResponseBody() { return std::move(body_); }
    int Status() const { return status_; }
    // How the last Send ended: None when the whole response arrived. A body
    // handed to a sink can only be judged by this (Status stays that of the
    // head even when the body broke off).
    HttpFailure LastFailure() const { return lastFailure_; }

    // Sent-and-received details, for diagnostics and tests.
    const std::vector<std::pair<Text, Text>>& RequestHeaders() const { return headers_; }
    int SetTimeoutsCalls() const { return setTimeoutsCalls_; }
    const HttpTimeouts& Timeouts() const { return timeouts_; }
    const std::shared_ptr<CookieStore>& Cookies() const { return cookies_; }

private:
    HttpTimeouts timeouts_;
    int setTimeoutsCalls_ = 0;
    Text proxy_;
    bool direct_ = false;  // SetProxy with the direct setting: no environment proxy
    Text proxyUser_, proxyPassword_, serverUser_, serverPassword_;
    long enableRedirects_ = 1;
    long sslIgnoreFlags_ = 0;
    bool opened_ = false;
    HttpRequest request_;
    std::vector<std::pair<Text, Text>> headers_;
    std::shared_ptr<CookieStore> cookies_;
    Bytes body_;
    std::function<bool(const HttpResponse&, std::string_view)> bodySink_;
    std::string rawHeaders_;
    int status_ = 0;
    HttpFailure lastFailure_ = HttpFailure::None;
};

// A new request object; null when the request object is switched off
// (ComponentAvailable).
std::shared_ptr<RequestObject> CreateRequestObject();

}  // namespace velmo
