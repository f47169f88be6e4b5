// The demo sample sites: the update notice and the replies of the twenty
// sample folders (sites/), with their pictures and media, all
// answered from one loopback server that tells the sites apart by the Host
// header.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DemoReply.h"
#include "SiteData.h"

namespace velmo::demo {

// One sample input per site, as a user would paste it (UTF-8), and the
// 编辑框2 text that parsing it against the demo gives (UTF-8; empty for
// site 8, which fills the list instead): the input and controls files of
// the site's sample folder.
struct Sample {
    int site;
    std::string input;
    std::string expected;
};
// From the folders under sitesFolder; throws SiteDataError.
std::vector<Sample> LoadSamples(const std::string& sitesFolder);
// From DefaultSitesFolder(), read once.
const std::vector<Sample>& Samples();

// The media files the pages point at, read from a folder (made at build
// time). Missing files are served as empty bodies.
struct MediaFiles {
    std::string mp4, m4a, mp3, flv, jpg;
    static MediaFiles Load(const std::string& folder);
    // The body of the file of that name (sample.mp4, ..., cover.jpg), or null.
    const std::string* Named(std::string_view fileName) const;
};

class DemoSites {
public:
    // Throws SiteDataError when a sample folder is missing or malformed.
    DemoSites(MediaFiles media, const std::string& sitesFolder);

    RawResponse Answer(const RawRequest& req);

    // The update notice's two numbers (by default 16 and 15: the gate opens).
    void SetVersions(std::string latest, std::string history);
    // When false the notice page answers 404 without markers.
    void SetNoticeAvailable(bool available);
    // Answers host + path (query ignored) with r instead of the sample
    // content, until ClearOverrides: lets a test serve a page of its own.
    void Override(const std::string& host, const std::string& path, RawResponse r);
    // Answers from these replies (read by LoadReplies) before anything else
    // but the overrides above, until ClearOverrides: a sample case's own
    // replies over the folders'. Throws SiteDataError for an unknown Media.
    void OverrideReplies(ReplyTable replies);
    void ClearOverrides();

private:
    RawResponse Notice(const RawRequest& req);
    std::optional<RawResponse> Computed(const RawRequest& req);
    void FillMedia(ReplyTable& replies) const;
    static std::optional<RawResponse> Stored(const ReplyTable& replies, const RawRequest& req);
    std::optional<RawResponse> Media(const RawRequest& req);

    MediaFiles media_;
    ReplyTable replies_;
    std::mutex mutex_;
    std::string latest_ = "16", history_ = "15";
    bool noticeAvailable_ = true;
    std::map<std::pair<std::string, std::string>, RawResponse> overrides_;
    ReplyTable replyOverrides_;
};

// The demo as one object: sites plus server.
class DemoServer {
public:
    explicit DemoServer(const std::string& mediaFolder, const std::string& sitesFolder = DefaultSitesFolder());
    // Listens on 127.0.0.1 at the port (0: a free one); false when it cannot.
    bool Start(int port = 0);
    void Stop() { server_.reset(); }
    int Port() const { return server_ ? server_->Port() : 0; }
    DemoSites& Sites() { return sites_; }
    // The server, once started.
    test::RawHttpServer& Http() { return *server_; }
    // The VELMO_CONNECT_TO value that sends every host here.
    std::string ConnectTo() const { return "::127.0.0.1:" + std::to_string(Port()); }

private:
    DemoSites sites_;
    std::unique_ptr<test::RawHttpServer> server_;
};

}  // namespace velmo::demo
