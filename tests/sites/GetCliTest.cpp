// velmo-cli get and the batch runs as a user runs them: a child process
// parsing against the in-process demo server and saving the media, with a
// raw fixture server standing in for a media host where a test needs
// broken-off, resumed or redirected transfers.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "SiteTestSupport.h"
#include "support/CliRunner.h"
#include "support/RawHttpServer.h"

namespace velmo::testing {
namespace {

namespace fs = std::filesystem;
using velmo::test::CliResult;
using velmo::test::RecordedRequest;
using velmo::test::Reply;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string DemoMedia(const char* name) { return ReadAll(std::string(VELMO_DEMO_MEDIA_DIR) + "/" + name); }

// The media of the resume tests: 1000 bytes that tell their positions apart.
std::string Media1000() {
    std::string s;
    for (int i = 0; i < 1000; ++i) s += static_cast<char>('a' + i % 26 + (i / 26) % 3);
    return s;
}

class GetCli : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        out_ = downloads_ + "/out";
        fs::create_directory(out_);
    }

    CliResult Run(std::vector<std::string> args, std::vector<std::string> env = {}) {
        return velmo::test::RunCliBinary(VELMO_CLI, args, env);
    }
    // get -o OUT --json for one site and input, with extra arguments first.
    CliResult Get(int site, const std::string& input, std::vector<std::string> extra = {},
                  std::vector<std::string> env = {}) {
        std::vector<std::string> args = {"get", "--site", std::to_string(site), "-o", out_, "--json"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(input);
        return Run(args, env);
    }
    std::vector<std::string> OutFiles() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(out_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A 要听舞曲网 page at /play/t.html with this title whose media lies at
    // mp3.yaoting.com/PATH.
    void ServeYaoting(const std::string& titleUtf8, const std::string& mediaPath) {
        demo::RawResponse r;
        r.contentType = "text/html; charset=gb2312";
        r.body = Gbk("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
                     "<title>" + titleUtf8 + "</title></head><body><script>var danceFilePath = \"" +
                     mediaPath + "\";</script></body></html>")
                     .str();
        Sites().Override(hosts::YaotingSite, "/play/t.html", r);
    }
    static std::string YaotingPage() { return Http(hosts::YaotingSite) + "/play/t.html"; }
    // Sends the 要听舞曲网 media host to a fixture server, every other host to the demo.
    std::vector<std::string> MediaHostTo(const velmo::test::RawHttpServer& media) {
        return {"VELMO_CONNECT_TO=" + std::string(hosts::YaotingMedia) + ":80:127.0.0.1:" +
                std::to_string(media.Port()) + "," + Demo().ConnectTo()};
    }

    std::string out_;
};

TEST_F(GetCli, SavesADjSiteUnderItsTitleAndAVideoSiteUnderTheAddressName) {
    CliResult r = Get(0, demo::Samples()[0].input);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string song = out_ + "/夜店舞曲 慢摇串烧.m4a";
    EXPECT_EQ(r.out, "{\"path\":\"" + song + "\",\"bytes\":" + std::to_string(DemoMedia("sample.m4a").size()) +
                         ",\"address\":\"" + demo::Samples()[0].expected +
                         "\",\"title\":\"夜店舞曲 慢摇串烧\",\"resumed\":false}\n");
    EXPECT_EQ(ReadAll(song), DemoMedia("sample.m4a"));

    // A video site sets no title: the name comes from the address.
    r = Get(10, demo::Samples()[10].input);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"title\":\"\""), std::string::npos) << r.out;
    EXPECT_EQ(ReadAll(out_ + "/3xhq8fz.mp4"), DemoMedia("sample.mp4"));
    EXPECT_EQ(OutFiles(), (std::vector<std::string>{"3xhq8fz.mp4", "夜店舞曲 慢摇串烧.m4a"}));
}

TEST_F(GetCli, SiteEightDecodesTheChosenListRow) {
    CliResult r = Get(8, demo::Samples()[8].input, {"--row", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"address\":\"" + Http(hosts::MeipaiSite) + "/media/770212861.mp4\""), std::string::npos)
        << r.out;
    EXPECT_EQ(OutFiles(), std::vector<std::string>{"770212861.mp4"});

    r = Get(8, demo::Samples()[8].input, {"--row", "4"});  // three rows only
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("no row 4"), std::string::npos) << r.err;
}

TEST_F(GetCli, ATakenNameGetsTheNextNumber) {
    std::ofstream(out_ + "/夜店舞曲 慢摇串烧.m4a") << "the user's own file";
    for (int i = 0; i < 2; ++i) ASSERT_EQ(Get(0, demo::Samples()[0].input).status, 0);
    EXPECT_EQ(ReadAll(out_ + "/夜店舞曲 慢摇串烧.m4a"), "the user's own file");
    EXPECT_EQ(ReadAll(out_ + "/夜店舞曲 慢摇串烧 (2).m4a"), DemoMedia("sample.m4a"));
    EXPECT_EQ(ReadAll(out_ + "/夜店舞曲 慢摇串烧 (3).m4a"), DemoMedia("sample.m4a"));
}

TEST_F(GetCli, HostileTitlesLandSafelyInsideTheFolder) {
    const std::string longTitle = [] {
        std::string s;
        for (int i = 0; i < 100; ++i) s += "舞";  // 300 bytes of UTF-8
        return s;
    }();
    struct Case {
        std::string title, name;
    } cases[] = {
        {"../../x", "___x.mp3"},
        {"a/b\\c", "a_b_c.mp3"},
        {"a\x01" "b\tc\x7f", "abc.mp3"},
        {".hidden", "hidden.mp3"},
        {"..", "t.mp3"},  // nothing left of it: the address's name
        {"", "t.mp3"},
        {longTitle, longTitle.substr(0, 195) + ".mp3"},  // whole characters, 199 bytes
    };
    for (const Case& c : cases) {
        ServeYaoting(c.title, "d/t.mp3");
        CliResult r = Get(3, YaotingPage());
        ASSERT_EQ(r.status, 0) << c.title << r.err;
        EXPECT_EQ(OutFiles(), std::vector<std::string>{c.name}) << c.title;
        EXPECT_LE(OutFiles().front().size(), 200u);
        fs::remove_all(out_);
        fs::create_directory(out_);
    }
    // Nothing climbed out of the output folder.
    EXPECT_EQ(DownloadedFiles(), std::vector<std::string>{"out"});
}

TEST_F(GetCli, ABrokenOffDownloadIsResumedWithARange) {
    const std::string media = Media1000();
    enum Mode { kCut, kPartial, kWrongRange, kWhole };
    std::atomic<int> mode{kCut};
    velmo::test::RawHttpServer server([&](const RecordedRequest& req) {
        Reply reply;
        if (mode == kCut)  // the head promises 1000 bytes, 400 come, then the line drops
            return reply.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + media.substr(0, 400)).Close();
        if (mode == kPartial && req.Header("Range") == "bytes=400-")
            return velmo::test::Respond(206, {"Content-Range: bytes 400-999/1000"}, media.substr(400));
        if (mode == kWrongRange) return velmo::test::Respond(206, {"Content-Range: bytes 0-999/1000"}, media);
        return velmo::test::Respond(200, {}, media);  // the range ignored: the whole file
    });
    ServeYaoting("cut", "d/m.mp3");
    const auto env = MediaHostTo(server);
    const std::string part = out_ + "/cut.mp3.part";

    CliResult r = Get(3, YaotingPage(), {}, env);
    EXPECT_EQ(r.status, 5);
    EXPECT_NE(r.err.find("--continue"), std::string::npos) << r.err;
    EXPECT_EQ(OutFiles(), std::vector<std::string>{"cut.mp3.part"});
    EXPECT_EQ(ReadAll(part), media.substr(0, 400));

    // A Content-Range that does not continue the part is refused; the part stays.
    mode = kWrongRange;
    r = Get(3, YaotingPage(), {"--continue"}, env);
    EXPECT_EQ(r.status, 5);
    EXPECT_NE(r.err.find("Content-Range"), std::string::npos) << r.err;
    EXPECT_EQ(OutFiles(), std::vector<std::string>{"cut.mp3.part"});
    EXPECT_EQ(ReadAll(part), media.substr(0, 400));

    mode = kPartial;
    r = Get(3, YaotingPage(), {"--continue"}, env);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"bytes\":1000,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"resumed\":true"), std::string::npos) << r.out;
    EXPECT_EQ(server.Requests().back().Header("Range"), "bytes=400-");
    EXPECT_EQ(OutFiles(), std::vector<std::string>{"cut.mp3"});
    EXPECT_EQ(ReadAll(out_ + "/cut.mp3"), media);

    // Cut again, then a server that answers 200 to the range: started over.
    fs::remove(out_ + "/cut.mp3");
    mode = kCut;
    EXPECT_EQ(Get(3, YaotingPage(), {}, env).status, 5);
    mode = kWhole;
    r = Get(3, YaotingPage(), {"--continue"}, env);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"resumed\":false"), std::string::npos) << r.out;
    EXPECT_EQ(ReadAll(out_ + "/cut.mp3"), media);
    EXPECT_EQ(OutFiles(), std::vector<std::string>{"cut.mp3"});
}

TEST_F(GetCli, FailuresLeaveNothingUnderTheFinalName) {
    velmo::test::RawHttpServer server([](const RecordedRequest& req) {
        if (req.target == "/d/missing.mp3") return velmo::test::Respond(404, {}, "not here");
        return velmo::test::Respond(302, {"Location: file:///etc/passwd"}, "");
    });
    const auto env = MediaHostTo(server);
    for (const char* path : {"d/redirect.mp3", "d/missing.mp3"}) {
        ServeYaoting("song", path);
        CliResult r = Get(3, YaotingPage(), {}, env);
        EXPECT_EQ(r.status, 5) << path;
        EXPECT_FALSE(r.err.empty());
        EXPECT_NE(r.out.find("\"status\":5"), std::string::npos) << r.out;
        EXPECT_TRUE(OutFiles().empty()) << path << ": " << OutFiles().front();
    }
}

TEST_F(GetCli, NothingToSaveExitsWithFour) {
    // Site 3 without its marker: 编辑框2 is emptied after "解析出错！！！".
    Serve(hosts::YaotingSite, "/play/t.html", "<html></html>");
    CliResult r = Get(3, YaotingPage());
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("empty"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("\"status\":4"), std::string::npos) << r.out;
    // Site 4 builds its address from a prefix in the page: here not http.
    Serve(hosts::YaotouSite, "/play/t.html",
          "<title>x|</title>var s_bstr='ftp://h/';var righturl=\"a.mp3\"");
    r = Get(4, Http(hosts::YaotouSite) + "/play/t.html");
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("ftp://h/a.mp3"), std::string::npos) << r.err;
    EXPECT_TRUE(OutFiles().empty());
}

TEST(GetCliUsage, UsageErrorsExitWithTwo) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"get", "http://x/"},                                   // no --site
             {"get", "--site", "1"},                                 // no input
             {"get", "--site", "8", "--row", "0", "http://x/"},      // rows count from 1
             {"get", "--site", "1", "--bogus", "http://x/"},
             {"get", "--batch", "/nonexistent/batch.txt"},
             {"get", "--batch", "-", "--site", "1"},
             {"parse", "--batch", "-", "http://x/"}}) {
        EXPECT_EQ(velmo::test::RunCliBinary(VELMO_CLI, args).status, 2) << args[1] << " " << args.back();
    }
}

TEST_F(GetCli, BatchesPrintOneObjectPerLineAndGoOnAfterAFailure) {
    const std::string batch = downloads_ + "/batch.txt";
    std::ofstream(batch) << "# demo inputs\n"
                         << "0\t" << demo::Samples()[0].input << "\n"
                         << "\n"
                         << "no tab here\n"
                         << "   # an indented comment\r\n"
                         << "x\ty\n"
                         << "10\t" << demo::Samples()[10].input << "\r\n";
    CliResult r = Run({"get", "--batch", batch, "-o", out_});
    EXPECT_EQ(r.status, 1) << r.err;
    std::istringstream lines(r.out);
    std::vector<std::string> got;
    for (std::string l; std::getline(lines, l);) got.push_back(l);
    ASSERT_EQ(got.size(), 4u) << r.out;
    EXPECT_EQ(got[0].rfind("{\"line\":2,\"path\":\"" + out_ + "/夜店舞曲 慢摇串烧.m4a\",\"bytes\":", 0), 0u) << got[0];
    EXPECT_EQ(got[1], "{\"line\":4,\"error\":\"expected SITE<TAB>INPUT\",\"status\":2}");
    EXPECT_EQ(got[2].rfind("{\"line\":6,\"error\":", 0), 0u) << got[2];
    EXPECT_EQ(got[3].rfind("{\"line\":7,\"path\":\"" + out_ + "/3xhq8fz.mp4\"", 0), 0u) << got[3];
    EXPECT_EQ(OutFiles(), (std::vector<std::string>{"3xhq8fz.mp4", "夜店舞曲 慢摇串烧.m4a"}));

    // Only good lines: exit status 0. parse --batch gives the parse's fields.
    std::ofstream(batch) << "0\t" << demo::Samples()[0].input << "\n7\t317885\n";
    r = Run({"parse", "--batch", batch});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("{\"line\":1,\"编辑框2\": \"" + demo::Samples()[0].expected + "\",", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\n{\"line\":2,\"编辑框2\": \"" + demo::Samples()[7].expected + "\","), std::string::npos)
        << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2);

    // A closed update gate fails each line with the status a single run has.
    Sites().SetVersions("15", "15");
    r = Run({"parse", "--batch", batch});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("{\"line\":2,\"error\":\"the update gate ended the program\",\"status\":3}"),
              std::string::npos)
        << r.out;
}

}  // namespace
}  // namespace velmo::testing
