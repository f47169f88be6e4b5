// Shared set-up of the site tests: one in-process demo server for the whole
// program, every host sent to it through VELMO_CONNECT_TO, a fresh download
// folder per test, and a helper that runs the parse command on an
// in-memory form while recording each play step.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DemoSites.h"
#include "base/CodePage.h"
#include "platform/Controls.h"
#include "platform/MemoryForm.h"
#include "sites/Hosts.h"
#include "support/SiteHosts.h"
#include "sites/ParseCommand.h"
#include "sites/Sites.h"
#include "sites/UpdateGate.h"

namespace velmo::testing {

inline demo::DemoServer& Demo() {
    static demo::DemoServer* server = [] {
        auto* s = new demo::DemoServer(VELMO_DEMO_MEDIA_DIR);
        if (!s->Start()) std::abort();
        return s;
    }();
    return *server;
}

// What one parse run left behind.
struct RunRecord {
    MemoryForm form;
    RecordingDesktop desktop;
    std::vector<std::string> files;
    // 编辑框2 and 透明标签1 as each play step saw them.
    std::vector<std::pair<std::string, std::string>> plays;

    std::string Result() { return Utf8FromGbk(form.GetText(controls::Result).view()); }
    std::string Label(const char* name) { return Utf8FromGbk(form.GetText(name).view()); }
};

inline ParseHooks RecordingHooks(RunRecord& run) {
    ParseHooks hooks;
    hooks.PlayResult = [&run](Form& form) {
        run.plays.emplace_back(Utf8FromGbk(form.GetText(controls::Result).view()),
                               Utf8FromGbk(form.GetText(controls::Title).view()));
    };
    hooks.FileWritten = [&run](const std::string& path) { run.files.push_back(path); };
    return hooks;
}

// Prepares a form as the window starts (编辑框5/6 hold the stream prefix).
inline void PrepareForm(RunRecord& run, int site, const std::string& input) {
    run.form.SetText(controls::StreamPrefix5, StreamServerPrefix());
    run.form.SetText(controls::StreamPrefix6, StreamServerPrefix());
    run.form.SetText(controls::Address, Gbk(input));
    run.form.SetComboIndex(site);
}

inline void Parse(RunRecord& run) {
    ParseHooks hooks = RecordingHooks(run);
    ParseCommand(run.form, run.desktop, hooks);
}

inline std::unique_ptr<RunRecord> ParseSite(int site, const std::string& input) {
    auto run = std::make_unique<RunRecord>();
    PrepareForm(*run, site, input);
    Parse(*run);
    return run;
}

inline std::string Http(const char* host) { return std::string("http://") + host; }

// A VELMO_CONNECT_TO value that sends the host (port 80) to a loopback port
// and every other host to the demo server.
inline std::string ConnectHostTo(const char* host, int port) {
    return std::string(host) + ":80:127.0.0.1:" + std::to_string(port) + "," + Demo().ConnectTo();
}

inline std::string NoticeAddress() { return Http(hosts::UpdateBlog) + hosts::UpdatePagePath; }

class SiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        demo::DemoServer& d = Demo();
        setenv("VELMO_CONNECT_TO", d.ConnectTo().c_str(), 1);
        d.Sites().SetVersions("16", "15");
        d.Sites().SetNoticeAvailable(true);
        unsetenv("VELMO_NOTICE_URL");
        ForgetUnreadNotices();
        d.Sites().ClearOverrides();
        d.Http().ClearRequests();
        char tmpl[] = "/tmp/velmo-sites-XXXXXX";
        downloads_ = mkdtemp(tmpl);
        setenv("VELMO_DOWNLOAD_DIR", downloads_.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(downloads_, ec);
        unsetenv("VELMO_DOWNLOAD_DIR");
    }

    demo::DemoSites& Sites() { return Demo().Sites(); }
    std::vector<demo::RawRequest> Requests() { return Demo().Http().Requests(); }
    // Requests after the update notice's.
    std::vector<demo::RawRequest> RequestsAfterNotice() {
        auto all = Requests();
        if (!all.empty() && all.front().HostName() == hosts::UpdateBlog) all.erase(all.begin());
        return all;
    }
    // Serves a page of the test's own at the address (host and path).
    void Serve(const std::string& host, const std::string& path, std::string body) {
        demo::RawResponse r;
        r.body = std::move(body);
        Sites().Override(host, path, std::move(r));
    }
    // The file site 5's download of code 144459 saves, and what a good file
    // of an earlier run there holds: a failed download must leave it be.
    static constexpr const char* kEarlierRun = "a complete media file of an earlier run";
    std::string QingfengFilePath() const { return downloads_ + "/144459.mp4"; }
    void WriteEarlierQingfengFile() { std::ofstream(QingfengFilePath(), std::ios::binary) << kEarlierRun; }
    std::string QingfengFile() const {
        std::ifstream in(QingfengFilePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> DownloadedFiles() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(downloads_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string downloads_;
};

}  // namespace velmo::testing
