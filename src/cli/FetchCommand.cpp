// velmo-cli fetch: one request through one of the page clients, printed as
// JSON with the returned body and every output field the client writes.
#include <cstdio>
#include <fstream>
#include <string>

#include "cli/CliSupport.h"
#include "net/Clients.h"

namespace velmo::cli {
namespace {

std::string Field(const char* name, const std::string& json) { return std::string(",\"") + name + "\":" + json; }

// The value as JsonValue gives it, written out a piece at a time so a body
// of any size is never copied whole. Pieces end between characters (a GBK
// lead byte keeps its second byte), so each converts as it would in the whole.
void WriteJsonValue(std::string_view gbk, const CommonOptions& o) {
    constexpr size_t kPiece = 64 * 1024;
    std::fputc('"', stdout);
    for (size_t at = 0; at < gbk.size();) {
        size_t end = at;
        while (end < gbk.size() && end - at < kPiece) {
            unsigned char c = static_cast<unsigned char>(gbk[end]);
            end += (c >= 0x81 && c <= 0xFE && end + 1 < gbk.size()) ? 2 : 1;
        }
        std::string json = JsonValue(gbk.substr(at, end - at), o);
        std::fwrite(json.data() + 1, 1, json.size() - 2, stdout);  // without its quotes
        at = end;
    }
    std::fputc('"', stdout);
}

int Fetch(Args& args) {
    CommonOptions common = args.Common();
    std::optional<std::string> client = args.Option("--client");
    std::optional<int> method = args.IntOption("--method");
    std::optional<std::string> post = args.Option("--post");
    std::optional<std::string> cookies = args.Option("--cookies");
    std::optional<std::string> headers = args.Option("--headers");
    bool noRedirect = args.Flag("--no-redirect");
    std::optional<std::string> proxy = args.Option("--proxy");
    std::optional<int> timeout = args.IntOption("--timeout");
    std::optional<std::string> bodyOut = args.Option("--body-out");
    std::vector<std::string> pos = args.Positionals(1, 1);
    if (!client || (*client != "session" && *client != "inet" && *client != "object"))
        throw UsageError("--client must be session, inet or object");

    RequestOptions o;
    o.Method = HttpMethodFromNumber(method);
    if (post) o.PostText = ArgText(*post, common);
    if (cookies) o.Cookies = ArgText(*cookies, common);  // given, even empty: present
    if (headers) o.Headers = ArgText(*headers, common);
    if (noRedirect) o.NoRedirect = true;
    if (proxy) o.Proxy = ArgText(*proxy, common);
    o.TimeoutSeconds = timeout;
    o.ResponseHeaders = Text();
    o.ResponseCookies = Text();
    const Text url = ArgText(pos[0], common);

    // Views into the client's own buffers: the body is never copied here.
    std::string_view bodyBytes, bodyText;
    Text page;
    Bytes body;
    std::string fields;
    auto text = [&](const std::optional<Text>& t) { return JsonValue(t ? t->view() : std::string_view(), common); };
    if (*client == "session") {
        o.StatusText = Text();
        o.RedirectLocation = Text();
        o.BodyBytes = Bytes();
        page = HttpSessionFetch(url, o);
        bodyText = page.view();
        bodyBytes = o.BodyBytes->view();
        fields += Field("StatusText", text(o.StatusText)) + Field("RedirectLocation", text(o.RedirectLocation));
    } else {
        if (!o.Headers) o.Headers = Text();
        if (*client == "inet") {
            o.PostBytes = Bytes();
            body = HttpInetFetch(url, o);
            fields += Field("Headers", text(o.Headers)) + Field("PostBytes", JsonValue(o.PostBytes->view(), common));
        } else {
            o.Status = 0;
            body = HttpObjectFetch(url, o);
            fields += Field("Headers", text(o.Headers)) + Field("Status", std::to_string(*o.Status));
        }
        bodyBytes = body.view();
        bodyText = bodyBytes.substr(0, bodyBytes.find('\0'));  // ToText: up to the first zero byte
    }
    fields += Field("ResponseHeaders", text(o.ResponseHeaders)) + Field("ResponseCookies", text(o.ResponseCookies));
    if (o.Cookies) fields += Field("Cookies", text(o.Cookies));

    if (bodyOut) {
        std::ofstream out(*bodyOut, std::ios::binary | std::ios::trunc);
        out.write(bodyBytes.data(), static_cast<std::streamsize>(bodyBytes.size()));
        if (!out) throw UsageError("cannot write '" + *bodyOut + "'");
    }
    std::fputs("{\"body\":", stdout);
    WriteJsonValue(bodyText, common);
    fields += "}\n";
    std::fwrite(fields.data(), 1, fields.size(), stdout);
    return 0;
}

const CommandRegistrar reg(
    "fetch",
    "  fetch --client session|inet|object [--method N] [--post TEXT] [--cookies TEXT]\n"
    "        [--headers TEXT] [--no-redirect] [--proxy P] [--timeout S] [--body-out FILE] URL\n"
    "        one request through a page client; prints the body and the output fields as JSON",
    &Fetch);

}  // namespace
}  // namespace velmo::cli
