// The demo's answers: the update notice, the one reply that is computed
// (今日头条's signed API), the sample folders' replies, and the demo media on
// every known host.
#include "DemoSites.h"

#include <filesystem>

#include "base/CodePage.h"
#include "platform/Controls.h"
#include "sites/Hosts.h"
#include "sites/Sites.h"
#include "text/Codecs.h"
#include "text/TextOps.h"

namespace velmo::demo {

namespace h = velmo::hosts;

namespace {

// Standard Base64 with '=' padding: full 3-byte groups first, then one tail of 1 or 2 bytes.
// Example: "Ma" gives v = 0x4D6100, which yields 'T', 'W', 'E' and one '=', so "TWE="; a single
// byte gets two '='.
std::string Base64(std::string_view in) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // The condition i + 2 < size takes only complete triples, so the tail check below sees 0, 1 or
    // 2 leftover bytes.
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += abc[v >> 18];
        out += abc[(v >> 12) & 63];
        out += abc[(v >> 6) & 63];
        out += abc[v & 63];
    }
    if (i < in.size()) {
        unsigned v = (unsigned char)in[i] << 16;
        if (i + 1 < in.size()) v |= (unsigned char)in[i + 1] << 8;
        out += abc[v >> 18];
        out += abc[(v >> 12) & 63];
        out += i + 1 < in.size() ? abc[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// The charset goes into Content-Type only. The body bytes must already be in that encoding, as
// Notice does with "gb2312".
RawResponse Html(std::string body, const char* charset = "utf-8") {
    RawResponse r;
    r.contentType = std::string("text/html; charset=") + charset;
    r.body = std::move(body);
    return r;
}

RawResponse NotFound() {
    RawResponse r;
    r.status = 404;
    r.body = "<html><body><h1>404 Not Found</h1></body></html>";
    return r;
}

// 今日头条's video API, where site 17's file puts it: the host of its api
// address and the path of its signed part, each up to the first placeholder.
struct HeadlineApiAddress {
    std::string host, path;
};

HeadlineApiAddress HeadlineApiInFile() {
    const RuleValues& v = sites::CodeValues(sites::kHeadlineSite);
    std::string api = v.TemplateOf("api").Source();
    api = api.substr(api.find("://") + 3);
    const std::string path = v.TemplateOf("signed").Source();
    return {api.substr(0, api.find_first_of("/{")), path.substr(0, path.find('{'))};
}

// It answers only a request whose s is the CRC-32 of its path and r, with
// the Base64 of the media address of the video id.
RawResponse HeadlineApi(const RawRequest& req, const HeadlineApiAddress& at, const std::string& site) {
    // Computed calls this only when the path starts with at.path, so the rest of the path is the
    // video id and substr stays in range.
    const std::string id = req.path.substr(at.path.size());
    const std::string r = req.QueryValue("r");
    // The signature covers only the path and r, as the decimal CRC-32 of "path?r=value"; callback
    // and s themselves are left out.
    const std::string expected = std::to_string(TextCrc32(Text(req.path + "?r=" + r)));
    const std::string callback = req.QueryValue("callback");
    // The signature is checked before the id, so a bad signature gives code 2 even when the id is
    // empty, which would otherwise give code 1.
    if (r.size() != 16 || req.QueryValue("s") != expected)
        return Html(callback + "({\"code\":2,\"message\":\"error signature\"})");
    if (id.empty()) return Html(callback + "({\"code\":1,\"message\":\"video not found\"})");
    // The media address points at the site's list host under /media/ and ends in .mp4, so a later
    // fetch of it falls through to Media and gets the demo mp4.
    const std::string media = Base64("http://" + site + "/media/" + id + ".mp4");
    return Html(callback + "({\"code\":0,\"data\":{\"video_id\":\"" + id +
                "\",\"video_list\":{\"video_1\":{\"definition\":\"360p\",\"main_url\":\"" + media + "\"}}}})");
}

}  // namespace

// ---- samples ----------------------------------------------------------------

std::vector<Sample> LoadSamples(const std::string& sitesFolder) {
    std::vector<Sample> samples;
    // One sample per site index, in order, so samples[i].site == i. A missing or malformed folder
    // throws from LoadSiteFolder and no list is returned.
    for (int site = 0; site < sites::kSiteCount; ++site) {
        const SiteFolder data = LoadSiteFolder(sitesFolder + "/" + sites::SiteAt(site).folder);
        samples.push_back({site, data.input, data.Control(controls::Result)});
    }
    return samples;
}

const std::vector<Sample>& Samples() {
    // A function-local static, loaded on the first call with thread-safe initialisation. If
    // loading throws, the next call tries again.
    static const std::vector<Sample> samples = LoadSamples(DefaultSitesFolder());
    return samples;
}

// ---- media -------------------------------------------------------------------

MediaFiles MediaFiles::Load(const std::string& folder) {
    MediaFiles m;
    m.mp4 = FileBytes(folder + "/sample.mp4");
    m.m4a = FileBytes(folder + "/sample.m4a");
    m.mp3 = FileBytes(folder + "/sample.mp3");
    m.flv = FileBytes(folder + "/sample.flv");
    m.jpg = FileBytes(folder + "/cover.jpg");
    return m;
}

// Only these exact names match, with no path and case-sensitive. The pointer refers into this
// object and is valid only while it lives.
const std::string* MediaFiles::Named(std::string_view fileName) const {
    if (fileName == "sample.mp4") return &mp4;
    if (fileName == "sample.m4a") return &m4a;
    if (fileName == "sample.mp3") return &mp3;
    if (fileName == "sample.flv") return &flv;
    if (fileName == "cover.jpg") return &jpg;
    return nullptr;
}

// ---- the server -------------------------------------------------------------

DemoSites::DemoSites(MediaFiles media, const std::string& sitesFolder) : media_(std::move(media)) {
    // Every registered site must have a folder, or construction throws. All folders merge into one
    // replies_ table keyed by host and path.
    for (const sites::Site& site : sites::Registry()) {
        const std::string folder = sitesFolder + "/" + site.folder;
        if (!std::filesystem::is_directory(folder)) throw SiteDataError("no sample folder " + folder);
        LoadReplies(folder, replies_);
    }
    // Media is filled after every folder is loaded, and a reply naming an unknown file throws
    // SiteDataError with its host and path.
    FillMedia(replies_);
}

// Gives each reply that names a demo media file that file as its body.
void DemoSites::FillMedia(ReplyTable& replies) const {
    // Each reply gets its own copy of the file bytes, so later changes to media_ do not reach
    // replies that were already filled.
    for (auto& [key, reply] : replies) {
        if (reply.media.empty()) continue;
        const std::string* body = media_.Named(reply.media);
        if (!body) throw SiteDataError(key.first + key.second + ": no demo media named " + reply.media);
        reply.response.body = *body;
    }
}

void DemoSites::SetVersions(std::string latest, std::string history) {
    // Locked because server threads read latest_ and history_ in Notice while a test may set them.
    std::lock_guard lock(mutex_);
    latest_ = std::move(latest);
    history_ = std::move(history);
}

void DemoSites::SetNoticeAvailable(bool available) {
    std::lock_guard lock(mutex_);
    noticeAvailable_ = available;
}

void DemoSites::Override(const std::string& host, const std::string& path, RawResponse r) {
    std::lock_guard lock(mutex_);
    // Keyed by host name without port and by path without query; a second call for the same pair
    // replaces the first.
    overrides_[{host, path}] = std::move(r);
}

void DemoSites::OverrideReplies(ReplyTable replies) {
    // FillMedia runs before the lock and before the swap. A throw leaves the earlier overrides in
    // place, and a success replaces the whole table rather than merging into it.
    FillMedia(replies);
    std::lock_guard lock(mutex_);
    replyOverrides_ = std::move(replies);
}

void DemoSites::ClearOverrides() {
    std::lock_guard lock(mutex_);
    overrides_.clear();
    replyOverrides_.clear();
}

RawResponse DemoSites::Answer(const RawRequest& req) {
    {
        // The lock covers only the two override tables and is released before Notice, which locks
        // mutex_ itself; std::mutex is not recursive, so holding it there would deadlock.
        std::lock_guard lock(mutex_);
        auto it = overrides_.find({req.HostName(), req.path});
        if (it != overrides_.end()) return it->second;
        if (auto r = Stored(replyOverrides_, req)) return *r;
    }
    // Answer order: overrides, reply overrides, the update notice, the computed API, folder
    // replies, demo media, then 404. The update host never falls through to the later sources.
    if (req.HostName() == h::UpdateBlog) return Notice(req);
    if (auto r = Computed(req)) return *r;
    if (auto r = Stored(replies_, req)) return *r;
    if (auto r = Media(req)) return *r;
    return NotFound();
}

RawResponse DemoSites::Notice(const RawRequest& req) {
    std::lock_guard lock(mutex_);
    const std::string path = h::UpdatePagePath;
    // Both the page path and the same path with a trailing slash are served; any other path on
    // that host is 404.
    if (!noticeAvailable_ || (req.path != path && req.path != path + "/")) return NotFound();
    return Html(Gbk("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
                    "<title>Velmo 更新公告</title></head><body>\n"
                    "<div class=\"blog-body\"><p>Velmo视频音乐解析下载 更新公告</p>\n"
                    "<div class=\"ver\">最新版本：" + latest_ + "</div>\n"
                    "<div class=\"ver\">历史版本：" + history_ + "</div>\n</div></body></html>\n")
                    .str(),
                "gb2312");
}

std::optional<RawResponse> DemoSites::Computed(const RawRequest& req) {
    // The headline API is matched by host and path prefix, and the media host passed on is the one
    // in the site's list entry.
    const HeadlineApiAddress api = HeadlineApiInFile();
    if (req.HostName() == api.host && req.path.rfind(api.path, 0) == 0)
        return HeadlineApi(req, api, sites::SiteAt(sites::kHeadlineSite).list.host);
    return std::nullopt;
}

std::optional<RawResponse> DemoSites::Stored(const ReplyTable& replies, const RawRequest& req) {
    // A reply stored with its query string wins over one stored for the bare path, because the
    // full target is looked up first.
    auto it = replies.find({req.HostName(), req.target});
    if (it == replies.end()) it = replies.find({req.HostName(), req.path});
    if (it == replies.end()) return std::nullopt;
    const StoredReply& reply = it->second;
    // When needsCookie is set and does not occur anywhere in the Cookie header, the same host and
    // path with kWithoutCookie appended is served instead, or 404 if no such reply exists.
    if (!reply.needsCookie.empty() && req.Header("Cookie").find(reply.needsCookie) == std::string::npos) {
        auto other = replies.find({it->first.first, it->first.second + std::string(kWithoutCookie)});
        return other != replies.end() ? other->second.response : NotFound();
    }
    return reply.response;
}

// Any other address of a known host that names a media file gets the demo
// file of its kind, as pages written by a test point at media anywhere.
std::optional<RawResponse> DemoSites::Media(const RawRequest& req) {
    // Case-sensitive suffix match on the path only, so a query string does not affect the file
    // type.
    auto ends = [&](const char* ext) {
        std::string_view p = req.path, e = ext;
        return p.size() >= e.size() && p.substr(p.size() - e.size()) == e;
    };
    RawResponse r;
    // Paths ending in ".ik" are served the mp3 bytes as audio/mpeg.
    if (ends(".mp4")) r.contentType = "video/mp4", r.body = media_.mp4;
    else if (ends(".m4a")) r.contentType = "audio/mp4", r.body = media_.m4a;
    else if (ends(".mp3") || ends(".ik")) r.contentType = "audio/mpeg", r.body = media_.mp3;
    else if (ends(".flv")) r.contentType = "video/x-flv", r.body = media_.flv;
    else if (ends(".jpg")) r.contentType = "image/jpeg", r.body = media_.jpg;
    else return std::nullopt;
    // Known hosts only: anything else is a miss like on the real web.
    for (const sites::Site& s : sites::Registry())
        for (std::string_view host : s.hosts)
            if (req.HostName() == host) return r;
    // A media-looking path on an unknown host ends here with 404.
    return NotFound();
}

// sites_ is declared before server_, so server_ is destroyed first and the handler that captures
// this cannot run on a destroyed sites_.
DemoServer::DemoServer(const std::string& mediaFolder, const std::string& sitesFolder)
    : sites_(MediaFiles::Load(mediaFolder), sitesFolder) {}

bool DemoServer::Start(int port) {
    try {
        // Failure to listen is reported through an exception from the server's constructor, which
        // turns into false.
        server_ = std::make_unique<test::RawHttpServer>(
            [this](const RawRequest& req) { return ToReply(req, sites_.Answer(req)); }, nullptr, port);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace velmo::demo
