// The DJ music sites whose rules are not a table row: 5 (清风dj网, a site
// script and a download), 6 (DJ混音舞曲网), 7 (dj娱乐网, UTF-8 percent
// decoding) and 9 (ik深港dj网, four session fetches and a "|" split).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "net/Clients.h"
#include "net/RequestObject.h"
#include "platform/HttpTransport.h"
#include "base/CodePage.h"
#include "platform/Controls.h"
#include "script/ScriptObject.h"
#include "sites/DownloadFile.h"
#include "sites/Hosts.h"
#include "sites/MusicSites.h"
#include "text/Codecs.h"
#include "text/TextOps.h"

namespace velmo {

namespace {

const char* const kIphoneAgent =
    "User-Agent:Mozilla/5.0 (iPhone; U; CPU iPhone OS 3_0 like Mac OS X; en-us) "
    "AppleWebKit/528.18 (KHTML, like Gecko) Version/4.0 Mobile/7A341 Safari/528.16";

// True when the download came whole: a 2xx answer whose body is as long as
// its Content-Length says (when it says). Anything else (no connection, no
// answer, an error status, a body cut short) must leave the file alone.
bool DownloadCameWhole(const RequestOptions& o, uint64_t received) {
    const int status = o.Status.value_or(0);
    if (status < 200 || status > 299) return false;
    std::optional<size_t> declared = DeclaredBodyLength(o.ResponseHeaders.value_or(Text()));
    return !declared || *declared == received;
}

// Downloads the media and stores it as <stem>.mp4 in the download folder.
// The body goes into a temporary file in that folder as it arrives, so
// memory stays flat whatever the file's size; only a whole download is put
// in place, so a failed one leaves a good file of an earlier run as it was.
void DownloadQingfengMedia(ParseRun& run, const std::string& stem, const Text& media) {
    const std::string folder = DownloadFolder();
    const std::string name = stem + ".mp4";
    PendingFile file;
    bool saveFailed = false, tooLarge = false;
    RequestOptions o;
    o.Headers = Text(kIphoneAgent);
    o.NoRedirect = true;
    o.Status = 0;
    o.ResponseHeaders = Text();
    // The same request on an object of our own, whose body goes to the file.
    if (std::shared_ptr<RequestObject> object = CreateRequestObject()) {
        object->SetBodySink([&](const HttpResponse& head, std::string_view piece) {
            if (head.status < 200 || head.status > 299) return false;  // no file in it
            if (file.Size() + piece.size() > MaxBodyBytes()) {
                tooLarge = true;
                return false;
            }
            if (!file.IsOpen() && !file.Open(folder, name)) saveFailed = true;
            if (saveFailed || !file.Write(piece)) {
                saveFailed = true;
                return false;
            }
            return true;
        });
        o.RequestObject = object;
    }
    HttpObjectFetch(media, o);
    if (ParseRun::Ended()) return;
    // A body that broke off without a Content-Length to hold it against (its
    // chunk framing cut short) shows only in how the transfer ended.
    const bool broken = o.RequestObject && o.RequestObject->LastFailure() != HttpFailure::None;
    if (!saveFailed && (tooLarge || broken || !DownloadCameWhole(o, file.Size()))) {
        run.Show(messages::DownloadFailed(media));
        return;
    }
    // An empty body never reached the sink: its file is made here.
    if (saveFailed || (!file.IsOpen() && !file.Open(folder, name)) || !file.Commit()) {
        run.Show(messages::SaveFailed(GbkFromUtf8(folder + "/" + name)));
        return;
    }
    if (run.hooks.FileWritten) run.hooks.FileWritten(folder + "/" + name);
}

}  // namespace

Text QingfengMediaAddress(const Text& page) {
    Text arg = TextBetween(page, "x.O000O0OO0O0OO('", "')");
    ValueList<Text> parts = SplitText(arg, "','");
    // A page without the script call gives fewer than two arguments: the
    // address is then built with an empty middle part.
    Text v = parts.size() >= 2 ? RunJiami(parts[0], parts[1]) : Text();
    return Text("http://") + hosts::QingfengMedia + "/mp4/" + v + ".mp4";
}

BlockOutcome QingfengBlock(ParseRun& run) {
    const Text code = run.Input();
    // The code names the file, and comes from the user: anything that could
    // steer the path elsewhere or name no file is refused before any request.
    const std::optional<std::string> stem = DownloadFileStem(code);
    if (!stem) {
        run.SetResult(Text());
        run.Show(messages::BadFileName());
        return BlockOutcome::Continue;
    }
    Text page = ToText(HttpObjectFetch(Text("http://") + hosts::QingfengPage + "/play/" + code + ".html"));
    Text media = QingfengMediaAddress(page);
    if (ParseRun::Ended()) return BlockOutcome::Continue;
    DownloadQingfengMedia(run, *stem, media);
    if (ParseRun::Ended()) return BlockOutcome::Continue;
    run.SetResult(media);
    return BlockOutcome::Continue;
}

BlockOutcome HunyinBlock(ParseRun& run) {
    Text page = ToText(HttpObjectFetch(run.Input()));
    Text x = TextBetween(page, "var Dj95_wma=\"", "\";\r");
    run.SetResult(Text("http://") + hosts::HunyinMedia + ":81/mp4" + x);
    return BlockOutcome::Continue;
}

BlockOutcome YuleBlock(ParseRun& run) {
    Text page = ToText(HttpObjectFetch(Text("http://") + hosts::YuleSite + "/downShow.asp?id=" + run.Input()));
    Text x = TextBetween(page, "<source src=\"", "\" type=\"audio/mpeg\">");
    run.SetResult(PercentDecode(x, true));
    return BlockOutcome::Continue;
}

Text IkSiteAddress(const Text& t) {
    Text c = HttpSessionFetch(Text("http://") + hosts::IkPicture + "/i/c.php");
    if (ParseRun::Ended()) return {};
    Text k = TextBetween(c, "var ikdj=\"", "\";") + "/";
    Text i = TextBetween(c, "var ik123=\"", "\"; var ikdj");

    Text p = HttpSessionFetch(t);
    if (ParseRun::Ended()) return {};
    Text f = TextBetween(p, ";var furl=\"", ".flv\";");

    Text q = HttpSessionFetch(Text("http://") + k + "_sys_vw.vhtml?js=yes");
    if (ParseRun::Ended()) return {};
    Text s = TextBetween(q, "VW_VSID=\"", "\";");

    Text media = Text("http://") + k + i + f + ".ik?vsid=" + s + "&name=" + hosts::IkNameTag;

    Text p2 = HttpSessionFetch(t);
    if (ParseRun::Ended()) return {};
    Text title = TextBetween(p2, "</TITLE><meta name=\"keywords\" content=\"",
                             "\" /><meta name=\"description");
    return t + "|" + title + "|" + media;
}

BlockOutcome IkBlock(ParseRun& run) {
    run.SetResult(Text());
    Text t = run.Input();
    if (t.empty()) {
        run.Show(messages::EnterAddress());
        return BlockOutcome::Continue;
    }
    // The scheme test is exact: "https://" or "HTTP://" get "http://" too.
    if (TextLeft(t, 7) != Text("http://")) t = Text("http://") + t;
    if (TextBetween(t, "www.", ".com") == Text(hosts::IkDomainLabel)) {
        Text r = IkSiteAddress(t);
        if (ParseRun::Ended()) return BlockOutcome::EndRun;
        ValueList<Text> parts = SplitText(r, "|");
        Text media = parts.size() >= 3 ? parts[2] : Text();
        run.form.AppendText(controls::Result, media + "\r\n\r\n");
    }
    // Recognised or not, the run ends with this block.
    return BlockOutcome::EndRun;
}

}  // namespace velmo
