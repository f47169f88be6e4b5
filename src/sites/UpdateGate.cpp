// The update gate: reading the notice, judging it, and the memory of notice
// addresses that could not be read.
#include "sites/UpdateGate.h"

#include <cstdlib>
#include <iostream>
#include <mutex>
#include <set>

#include "base/CodePage.h"
#include "net/Clients.h"
#include "sites/Hosts.h"
#include "sites/ParseRun.h"
#include "text/TextOps.h"

namespace velmo {

namespace {

constexpr const char* kNoticeVariable = "VELMO_NOTICE_URL";

// Addresses whose notice could not be read, kept for the whole process; each access takes the
// mutex.
struct UnreadNotices {
    std::mutex mutex;
    std::set<std::string> addresses;
};
UnreadNotices& Unread() {
    static UnreadNotices unread;
    return unread;
}

// Compared by the address's bytes, so the same notice spelled otherwise is asked for again.
bool KnownUnread(const Text& address) {
    std::lock_guard lock(Unread().mutex);
    return Unread().addresses.count(address.str()) != 0;
}

void RememberUnread(const Text& address) {
    std::lock_guard lock(Unread().mutex);
    Unread().addresses.insert(address.str());
}

// The version number a marker pair encloses: its text, trimmed, must start
// with a digit. Anything else (nothing between the markers, a word) is no
// number.
std::optional<int> VersionNumber(const Text& between) {
    // " 12 " gives 12; "v12" or an empty text gives nothing.
    Text t = TrimText(between);
    if (t.empty() || t.view()[0] < '0' || t.view()[0] > '9') return std::nullopt;
    return ToInt(t);
}

// The address the browser opens: the notice in its "/" form.
Text BrowserAddress(const Text& notice) {
    if (!notice.empty() && notice.view().back() == '/') return notice;
    return notice + "/";
}

// Without a trace hook, the line goes to standard error.
void Trace(ParseRun& run, const std::string& line) {
    if (run.hooks.Trace) run.hooks.Trace(line);
    else std::cerr << line << '\n';
}

}  // namespace

std::optional<Text> NoticeAddress() {
    if (const char* v = std::getenv(kNoticeVariable)) {
        // Set but empty switches the gate off; unset gives the address built from
        // hosts::UpdateBlog and UpdatePagePath.
        if (*v == '\0') return std::nullopt;
        return Gbk(v);
    }
    return Text("http://") + hosts::UpdateBlog + hosts::UpdatePagePath;
}

NoticeReading JudgeNotice(int status, const Text& body) {
    // Checks run in order and the first missing thing names the reason: no answer, a non-2xx
    // status, a missing marker, then a missing number.
    if (status == 0) return {NoticeVerdict::Unread, "no answer (no connection, unknown host or timed out)"};
    if (status < 200 || status > 299) return {NoticeVerdict::Unread, "HTTP status " + std::to_string(status)};
    const Text latestMarker = Gbk("最新版本："), historyMarker = Gbk("历史版本：");
    if (FindText(body, latestMarker) == -1 || FindText(body, historyMarker) == -1)
        return {NoticeVerdict::Unread, "no version markers in the page"};
    std::optional<int> l = VersionNumber(TextBetween(body, latestMarker, "</div>"));
    std::optional<int> h = VersionNumber(TextBetween(body, historyMarker, "</div>"));
    if (!l || !h) return {NoticeVerdict::Unread, "no version numbers between the markers"};
    // Latest 3 with history 2 opens the gate; 2 with 2, or 2 with 3, closes it.
    return {*l > *h ? NoticeVerdict::Open : NoticeVerdict::Close, ""};
}

bool UpdateGate(ParseRun& run) {
    const std::optional<Text> address = NoticeAddress();
    if (!address || KnownUnread(*address)) return true;

    RequestOptions o;
    // Status starts at 0, the value JudgeNotice reads as no answer; value_or(0) below treats an
    // emptied one the same.
    o.Status = 0;
    Bytes body = HttpInetFetch(*address, o);
    // The program may have ended during the fetch; then nothing is judged.
    if (ParseRun::Ended()) return false;
    const NoticeReading reading = JudgeNotice(o.Status.value_or(0), ToText(body));
    switch (reading.verdict) {
        case NoticeVerdict::Open: return true;
        case NoticeVerdict::Unread:
            // Remembered first, so later parses skip the fetch at this address.
            RememberUnread(*address);
            Trace(run, "velmo: update notice not read at " + Utf8FromGbk(address->view()) +
                           ": " + reading.why + "; parsing goes on");
            return true;
        case NoticeVerdict::Close: break;
    }
    run.Show(messages::NotLatestVersion());
    // Showing the message may end the program, which then opens no browser.
    if (ParseRun::Ended()) return false;
    run.desktop.OpenAddress(BrowserAddress(*address));
    run.EndProgram(0);
    return false;
}

void ForgetUnreadNotices() {
    std::lock_guard lock(Unread().mutex);
    Unread().addresses.clear();
}

}  // namespace velmo
