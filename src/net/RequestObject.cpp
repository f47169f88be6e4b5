// The request object over HttpPerform.
#include "net/RequestObject.h"

#include <algorithm>
#include <cctype>

#include "net/ClientSupport.h"
#include "platform/Components.h"

namespace velmo {

RequestObject::RequestObject()
    : cookies_(std::make_shared<CookieStore>()) {
    // The object's own defaults: no resolve limit, 60 s to connect, 30 s
    // for each send and receive.
    timeouts_ = kDefaultTimeouts;
}

void RequestObject::SetTimeouts(long resolveMs, long connectMs, long sendMs, long receiveMs) {
    ++setTimeoutsCalls_;
    timeouts_ = {resolveMs, connectMs, sendMs, receiveMs};
}

void RequestObject::SetProxy(int setting, const Text& proxy) {
    proxy_ = setting == kProxySettingProxy ? proxy : Text();
    direct_ = setting == kProxySettingDirect;
}

void RequestObject::SetProxyCredentials(const Text& user, const Text& password, int flags) {
    if (flags == kCredentialsForProxy) {
        proxyUser_ = user;
        proxyPassword_ = password;
    } else if (flags == kCredentialsForServer) {
        serverUser_ = user;
        serverPassword_ = password;
    }
}

void RequestObject::Open(const Text& verb, const Text& url, bool async) {
    (void)async;  // every request here is synchronous
    opened_ = false;
    headers_.clear();
    status_ = 0;
    body_ = Bytes();
    rawHeaders_.clear();
    auto cracked = CrackUrl(url, PathlessQuery::Kept);
    if (!cracked) return;
    // RequestFor's default time-outs give way to timeouts_ when Send runs.
    request_ = RequestFor(*cracked);
    request_.verb = verb.str();
    opened_ = true;
}

void RequestObject::SetRequestHeader(const Text& name, const Text& value) {
    if (!opened_ || !IsHeaderName(name)) return;
    Text v = OneLine(value);
    for (auto& h : headers_)
        if (SameHeaderName(h.first, name)) {
            h.second = v;
            return;
        }
    headers_.emplace_back(name, v);
}

void RequestObject::SetOption(int option, long value) {
    if (option == kOptionEnableRedirects) enableRedirects_ = value;
    if (option == kOptionSslErrorIgnoreFlags) sslIgnoreFlags_ = value;
}

long RequestObject::Option(int option) const {
    if (option == kOptionEnableRedirects) return enableRedirects_;
    if (option == kOptionSslErrorIgnoreFlags) return sslIgnoreFlags_;
    return 0;
}

void RequestObject::Send(const Bytes& body) {
    status_ = 0;
    body_ = Bytes();
    rawHeaders_.clear();
    lastFailure_ = HttpFailure::Session;
    if (!opened_) return;
    HttpRequest r = request_;
    for (const auto& [name, value] : headers_) {
        r.headers += name.str();
        r.headers += ": ";
        r.headers += value.str();
        r.headers += "\r\n";
    }
    r.body = body.str();
    r.proxy = proxy_.str();
    r.environmentProxy = !direct_;
    r.proxyUser = proxyUser_.str();
    r.proxyPassword = proxyPassword_.str();
    r.serverUser = serverUser_.str();
    r.serverPassword = serverPassword_.str();
    r.timeouts = timeouts_;
    r.followRedirects = enableRedirects_ != 0;
    r.cookies = cookies_;
    r.bodySink = bodySink_;
    // The certificate-error ignore flags are recorded but not honoured: the
    // peer's certificate is always verified.
    HttpResponse resp = HttpPerform(r);
    lastFailure_ = resp.failure;
    if (resp.failure != HttpFailure::None && resp.failure != HttpFailure::Body) return;
    status_ = resp.status;
    rawHeaders_ = std::move(resp.headers);
    // A body that broke off, stalled or outgrew its cap is not handed out as
    // if it were whole: the response keeps its status and headers only.
    if (resp.failure == HttpFailure::None) body_ = Bytes(std::move(resp.body));
}

Text RequestObject::GetallResponseHeaders() const {
    // Without the status line, as the object reports them.
    size_t eol = rawHeaders_.find("\r\n");
    if (eol == std::string::npos) return Text();
    return Text(std::string_view(rawHeaders_).substr(eol + 2));
}

std::shared_ptr<RequestObject> CreateRequestObject() {
    if (!ComponentAvailable(Component::RequestObject)) return nullptr;
    return std::make_shared<RequestObject>();
}

}  // namespace velmo
