// The plain download: one GET, the body of a successful response or nothing.
#include "net/ClientSupport.h"
#include "net/Clients.h"
#include "platform/HttpTransport.h"

namespace velmo {

Bytes HttpReadFile(const Text& Url) {
    std::optional<CrackedUrl> url = CrackUrl(Url, PathlessQuery::Kept);
    if (!url) return Bytes();
    HttpRequest req = RequestFor(*url);
    req.cookies = ProcessCookieStore();
    HttpResponse resp = HttpPerform(req);
    // An error page is not the file that was asked for.
    if (resp.failure != HttpFailure::None || resp.status < 200 || resp.status > 299) return Bytes();
    return Bytes(std::move(resp.body));
}

}  // namespace velmo
