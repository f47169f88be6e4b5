// Site 5, 清风dj网: the user gives a bare code. The play page hides the
// media path in a script call that the stored site script decodes; the media
// is saved in the download folder under the code's name. Every constant
// comes from sites/05-qingfeng/site.toml.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/CodePage.h"
#include "net/Clients.h"
#include "net/RequestObject.h"
#include "platform/HttpTransport.h"
#include "platform/PartFile.h"
#include "script/ScriptObject.h"
#include "sites/DownloadFile.h"
#include "sites/SiteRules.h"
#include "sites/Sites.h"
#include "text/TextOps.h"

namespace velmo {

namespace {

messages::Message Message(const Text& text) { return {text, messages::DefaultCaption()}; }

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
void DownloadQingfengMedia(ParseRun& run, const RuleValues& v, const std::string& stem, const Text& media) {
    const std::string folder = DownloadFolder();
    const std::string name = stem + ".mp4";
    PartFile file;
    std::string error;  // the message box names the file, not the cause
    bool saveFailed = false, tooLarge = false;
    RequestOptions o;
    o.Headers = Text("User-Agent:") + v.TextOf("user_agent");
    o.NoRedirect = true;
    o.Status = 0;
    o.ResponseHeaders = Text();
    // The same request on an object of our own, whose body goes to the file.
    if (std::shared_ptr<RequestObject> object = CreateRequestObject()) {
        object->SetBodySink([&](const HttpResponse& head, std::string_view piece) {
            if (head.status < 200 || head.status > 299) return false;  // no file in it
            if (file.have() + piece.size() > MaxBodyBytes()) {
                tooLarge = true;
                return false;
            }
            if (!file.IsOpen() && !file.CreateNamedFor(folder, name, kSavedFileMode, error)) saveFailed = true;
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
    if (!saveFailed && (tooLarge || broken || !DownloadCameWhole(o, file.have()))) {
        run.Show(Message(v.TextOf("download_failed") + media));
        return;
    }
    // An empty body never reached the sink: its file is made here.
    if (saveFailed || (!file.IsOpen() && !file.CreateNamedFor(folder, name, kSavedFileMode, error)) || !file.Sync() ||
        !file.MoveTo(folder + "/" + name, PartFile::Existing::Replace)) {
        run.Show(Message(v.TextOf("save_failed") + GbkFromUtf8(folder + "/" + name)));
        return;
    }
    if (run.hooks.FileWritten) run.hooks.FileWritten(folder + "/" + name);
}

Text MediaAddress(ParseRun* run, const RuleValues& v, const Text& page) {
    const Markers& script = v.MarkersOf("script");
    Text arg = run ? Between(*run, page, script) : TextBetween(page, script.left, script.right);
    ValueList<Text> parts = SplitText(arg, v.TextOf("script_separator"));
    // A page without the script call gives fewer than two arguments: the
    // address is then built with an empty middle part.
    Text decoded = parts.size() >= 2 ? RunJiami(parts[0], parts[1]) : Text();
    return v.TemplateOf("media").Fill([&](std::string_view) { return decoded; });
}

BlockOutcome QingfengBlock(ParseRun& run, const RuleValues& v) {
    const Text code = run.Input();
    // The code names the file, and comes from the user: anything that could
    // steer the path elsewhere or name no file is refused before any request.
    const std::optional<std::string> stem = DownloadFileStem(code);
    if (!stem) {
        run.SetResult(Text());
        run.Show(Message(v.TextOf("bad_file_name")));
        return BlockOutcome::Continue;
    }
    Text page = ToText(HttpObjectFetch(v.TemplateOf("page").Fill([&](std::string_view) { return code; })));
    Text media = MediaAddress(&run, v, page);
    if (ParseRun::Ended()) return BlockOutcome::Continue;
    DownloadQingfengMedia(run, v, *stem, media);
    if (ParseRun::Ended()) return BlockOutcome::Continue;
    run.SetResult(media);
    return BlockOutcome::Continue;
}

}  // namespace

Text QingfengMediaAddress(const Text& page) {
    return MediaAddress(nullptr, sites::CodeValues(sites::kQingfengSite), page);
}

extern const CodeSite kQingfengCode{QingfengBlock,
                                    {{"page", ValueKind::Request, {"input"}},
                                     {"script", ValueKind::Markers},
                                     {"script_separator", ValueKind::Text},
                                     {"media", ValueKind::Request, {"decoded"}},
                                     {"user_agent", ValueKind::Header},
                                     {"bad_file_name", ValueKind::Text},
                                     {"download_failed", ValueKind::Text},
                                     {"save_failed", ValueKind::Text}}};

}  // namespace velmo
