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

// What one client returned: views into its own buffers (the body is never
// copied here) and the JSON fields of the outputs only it writes.
// An output field as JSON; an absent one as the empty text.
std::string JsonText(const std::optional<Text>& t, const CommonOptions& common) {
    return JsonValue(t ? t->view() : std::string_view(), common);
}

struct ClientAnswer {
    Text page;
    Bytes body;
    std::string_view bodyBytes, bodyText;
    std::string fields;
};

void RunClient(const std::string& client, const Text& url, RequestOptions& o, const CommonOptions& common,
               ClientAnswer& a) {
    if (client == "session") {
        o.StatusText = Text();
        o.RedirectLocation = Text();
        o.BodyBytes = Bytes();
        a.page = HttpSessionFetch(url, o);
        a.bodyText = a.page.view();
        a.bodyBytes = o.BodyBytes->view();
        a.fields += Field("StatusText", JsonText(o.StatusText, common)) +
                    Field("RedirectLocation", JsonText(o.RedirectLocation, common));
        return;
    }
    if (!o.Headers) o.Headers = Text();
    if (client == "inet") {
        o.PostBytes = Bytes();
        a.body = HttpInetFetch(url, o);
        a.fields += Field("Headers", JsonText(o.Headers, common)) +
                    Field("PostBytes", JsonValue(o.PostBytes->view(), common));
    } else {
        o.Status = 0;
        a.body = HttpObjectFetch(url, o);
        a.fields += Field("Headers", JsonText(o.Headers, common)) + Field("Status", std::to_string(*o.Status));
    }
    a.bodyBytes = a.body.view();
    a.bodyText = a.bodyBytes.substr(0, a.bodyBytes.find('\0'));  // ToText: up to the first zero byte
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

    ClientAnswer a;
    RunClient(*client, url, o, common, a);
    std::string fields = std::move(a.fields);
    fields += Field("ResponseHeaders", JsonText(o.ResponseHeaders, common)) +
              Field("ResponseCookies", JsonText(o.ResponseCookies, common));
    if (o.Cookies) fields += Field("Cookies", JsonText(o.Cookies, common));

    if (bodyOut) {
        std::ofstream out(*bodyOut, std::ios::binary | std::ios::trunc);
        out.write(a.bodyBytes.data(), static_cast<std::streamsize>(a.bodyBytes.size()));
        if (!out) throw UsageError("cannot write '" + *bodyOut + "'");
    }
    std::fputs("{\"body\":", stdout);
    WriteJsonValue(a.bodyText, common);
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
