// The sample check: the case's input parsed as the window's button does,
// then each expectation of its folder in turn until one differs.
#include "SampleCheck.h"

#include <algorithm>

#include "base/CodePage.h"
#include "platform/Controls.h"
#include "platform/MemoryForm.h"
#include "sites/ParseCommand.h"
#include "sites/Sites.h"

namespace velmo::demo {

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

std::string WrittenRequest(const RawRequest& r) { return r.method + " http://" + r.HostName() + r.target + "\r\n" + r.head; }

// An expected request already holds its first line in that form, so only the CR LF between it and
// the header lines is added.
std::string WrittenRequest(const ExpectedRequest& r) { return r.line + "\r\n" + r.head; }

std::optional<std::string> CheckSampleCase(DemoServer& demo, int site, const std::string& caseName,
                                           const std::string& sitesFolder, const std::string& mediaFolder) {
    // For "main", CaseFolder gives the site folder itself; any other case lives under the site
    // folder's cases folder.
    const std::string folder = CaseFolder(sitesFolder + "/" + sites::SiteAt(site).folder, caseName);
    const SiteFolder data = LoadSiteFolder(folder);
    DemoSites& replies = demo.Sites();
    // These are the same versions that velmo-demo-server uses by default, so every case starts
    // from the same notice state whatever ran before it.
    replies.SetVersions("16", "15");
    replies.SetNoticeAvailable(true);
    // Overrides left by an earlier case are dropped before this case's own replies, if any, are
    // laid over the folders' replies.
    replies.ClearOverrides();
    if (caseName != kMainCase) {
        ReplyTable own;
        LoadReplies(folder, own);
        replies.OverrideReplies(std::move(own));
    }
    // Only the requests of this one parse are compared below, so the log is emptied first.
    demo.Http().ClearRequests();

    MemoryForm form;
    RecordingDesktop desktop;
    PresetStartTexts(form);
    form.SetText(controls::Address, Gbk(data.input));
    form.SetComboIndex(site);
    ParseHooks hooks;
    ParseCommand(form, desktop, hooks);
    // The overrides serve this parse only, and clearing them leaves the demo answering from the
    // folders' replies afterwards.
    replies.ClearOverrides();

    std::vector<std::string> messages;
    // Controls are checked in file order and the first difference is returned, while message-box
    // lines are only collected here, in order, and compared after.
    for (const auto& [name, text] : data.controls) {
        if (name == kMessageBoxKey) {
            messages.push_back(text);
        } else if (name == std::string_view(controls::Picture)) {
            if (text == kBuiltInPicture) {
                if (!form.PictureIsDefault()) return "图片框1: the built-in picture was replaced";
            } else if (form.Picture().str() != FileBytes(mediaFolder + "/" + text)) {
                return "图片框1: not the picture " + text + " (" + std::to_string(form.Picture().size()) + " bytes)";
            }
        } else {
            const std::string got = Utf8FromGbk(form.GetText(name).view());
            if (got != text) return name + ": expected " + Quoted(text) + ", got " + Quoted(got);
        }
    }
    const auto& shown = desktop.Messages();
    // Walks to the longer of the two lists so that a missing or an extra message box fails too;
    // the side that is absent is shown as "(none)".
    for (size_t i = 0; i < std::max(shown.size(), messages.size()); ++i) {
        const std::string got = i < shown.size() ? Utf8FromGbk(shown[i].text.view()) : "(none)";
        const std::string want = i < messages.size() ? messages[i] : "(none)";
        if (got != want) return "message box " + std::to_string(i + 1) + ": expected " + want + ", got " + got;
    }
    if (desktop.ExitCode()) return "the run ended the program";

    const auto sent = demo.Http().Requests();
    // The requests get the same walk: a count mismatch fails at the first index one side lacks,
    // and MatchesWildcards lets "{*}" in the expected text stand for the random parts.
    for (size_t i = 0; i < std::max(sent.size(), data.requests.size()); ++i) {
        const std::string want = i < data.requests.size() ? WrittenRequest(data.requests[i]) : "(none)\r\n";
        const std::string got = i < sent.size() ? WrittenRequest(sent[i]) : "(none)\r\n";
        if (i >= sent.size() || i >= data.requests.size() || !MatchesWildcards(want, got))
            return "request " + std::to_string(i + 1) + ": expected\n" + want + "sent\n" + got;
        if (!sent[i].body.empty()) return "request " + std::to_string(i + 1) + " carries a body";
    }
    return std::nullopt;
}

}  // namespace velmo::demo
