// Edge cases of single rules that a sample case folder cannot state: site
// 17's random digits and their signature, site 15's UTF-8 reading, site 8's
// list against a hostile page, site 5's file name, folder and failure
// handling. Cases that are an input, pages and the controls and requests that
// follow are folders under sites/NN-name/cases/.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>

#include "SiteTestSupport.h"
#include "sites/DownloadFile.h"
#include "sites/SiteBlocks.h"
#include "loopback/RawHttpServer.h"
#include "text/Codecs.h"
#include "text/TextOps.h"
#include "support/ScopedEnv.h"

namespace velmo::testing {
namespace {

// ---- site 17 ---------------------------------------------------------------

const demo::RawRequest* ApiRequest(const std::vector<demo::RawRequest>& rs) {
    for (const auto& r : rs)
        if (r.HostName() == hosts::ToutiaoVideoApi) return &r;
    return nullptr;
}

TEST_F(SiteTest, HeadlineSignsPathAndRandomDigitsAnewEachRun) {
    // The digits come from the time-stamp counter through a 15-bit step, so
    // two runs can draw the same ones by chance (about once in 32,768); three
    // runs that all agree cannot.
    std::vector<std::string> rs;
    for (int i = 0; i < 3; ++i) {
        Demo().Http().ClearRequests();
        auto run = ParseSite(17, demo::Samples()[17].input);
        // The demo API answers only a correct signature.
        EXPECT_EQ(run->Result(), demo::Samples()[17].expected);
        ASSERT_EQ(run->desktop.Messages().size(), 1u);
        EXPECT_EQ(Utf8FromGbk(run->desktop.Messages()[0].text.view()),
                  "温馨提示，请多解析几次如果真实地址没有，请从新解析");
        auto all = Requests();
        const demo::RawRequest* api = ApiRequest(all);
        ASSERT_TRUE(api);
        std::string r = api->QueryValue("r");
        EXPECT_EQ(r.size(), 16u);
        EXPECT_EQ(r.find_first_not_of("0123456789"), std::string::npos);
        // Keys in the order r, s, callback.
        EXPECT_EQ(api->query, "r=" + r + "&s=" + api->QueryValue("s") + "&callback=tt_playerfkhky");
        rs.push_back(r);
    }
    EXPECT_FALSE(rs[0] == rs[1] && rs[1] == rs[2]) << rs[0];
}

TEST(HeadlineRequest, WritesTheSignatureAsASignedNumber) {
    // s is the CRC-32 of the path with its r, as a signed 32-bit number:
    // values worked out on their own, one with the top bit set.
    struct Case {
        const char* vid;
        const char* r;
        const char* s;
    } cases[] = {
        {"vid", "1000000000000000", "1305167847"},
        {"vid", "1000000000000002", "-1547360565"},
        {"v02", "1234567890123456", "197931958"},
    };
    for (const Case& c : cases) {
        Text address = HeadlineRequestAddress(c.vid, c.r);
        EXPECT_EQ(address.str(), Http(hosts::ToutiaoVideoApi) + "/video/urls/v/1/toutiao/mp4/" + c.vid + "?r=" +
                                     c.r + "&s=" + c.s + "&callback=tt_playerfkhky");
    }
}

// ---- site 15: the UTF-8 page ---------------------------------------------------

TEST(Utf8BytesToText, OneDefaultCharacterPerMissingCharacterAndEndsAtZero) {
    struct Case {
        const char* what;
        std::string in, want;
    } cases[] = {
        {"empty", "", ""},
        {"chinese", "\xE4\xB8\xAD/", "\xD6\xD0/"},
        {"no code page 936 form (Thai)", "a\xE0\xB8\x81" "b", "a?b"},
        {"beyond the BMP: two UTF-16 units", "a\xF0\x9F\x98\x80" "b", "a??b"},
        {"ill-formed byte", "a\xFF" "b", "a?b"},
        {"zero byte ends the text", std::string("ab\0cd", 5), "ab"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8BytesToText(Bytes(c.in)).str(), c.want) << c.what;
}

// ---- site 8 ----------------------------------------------------------------

// A list page whose one line repeats the tile's opening 100,000 times: each
// starting position of the list pattern scans the rest of the line. The run
// ends within the pattern's time budget with an empty list.
TEST_F(SiteTest, MeipaiHostileListLineEndsWithAnEmptyList) {
    std::string line;
    for (int i = 0; i < 100'000; ++i) line += "\" data-id=\"";
    Serve(hosts::MeipaiSite, "/square/66", "<html><ul>" + line + "\" data-video=\"x\n  </ul></html>");
    auto run = std::make_unique<RunRecord>();
    PrepareForm(*run, 8, Http(hosts::MeipaiSite) + "/square/66");
    const auto started = std::chrono::steady_clock::now();
    Parse(*run);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));  // minutes before
    EXPECT_TRUE(run->form.ListRows().empty());
}

// ---- site 5: file name and folder ---------------------------------------------

TEST(DownloadFileName, AcceptsOnlyPlainNames) {
    struct Case {
        std::string_view code;
        bool plain;
    } cases[] = {
        {"144459", true}, {"a.b", true},  {".hidden", true}, {"", false},     {"a/b", false},
        {"/abs", false},  {"a\\b", false}, {"..", false},    {"x..y", false}, {"../etc", false},
        {std::string_view("a\0b", 3), false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPlainFileName(c.code), c.plain) << c.code;
}

class QingfengCode : public SiteTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(QingfengCode, ThatNamesNoFileIsRefusedBeforeAnyRequest) {
    auto run = std::make_unique<RunRecord>();
    PrepareForm(*run, 5, "");
    run->form.SetText(controls::Address, Text(std::string(GetParam())));
    Parse(*run);
    ASSERT_EQ(run->desktop.Messages().size(), 1u);
    EXPECT_NE(Utf8FromGbk(run->desktop.Messages()[0].text.view()).find("文件名"), std::string::npos);
    EXPECT_TRUE(run->files.empty());
    EXPECT_TRUE(DownloadedFiles().empty());
    // Neither the page nor the media was asked for.
    EXPECT_TRUE(RequestsAfterNotice().empty());
    EXPECT_EQ(run->Result(), "");
}

// Codes that could steer the path, hold a line break, or convert from GBK
// only with replaced bytes (two such codes would share one "?1.mp4").
INSTANTIATE_TEST_SUITE_P(Codes, QingfengCode,
                         ::testing::Values("", "../144459", "a/b", "..", "a\\b", "1444\r\n59", "a\nb",
                                           "\t1", "\xFF" "1", "\xFE" "1", "\x81", "1\xA1" "2"));

TEST(DownloadFileStem, KeepsCleanCodesAndTheirLengthUpToTheLimit) {
    struct Case {
        std::string code;  // GBK
        std::optional<std::string> stem;
    } cases[] = {
        {"144459", "144459"},
        {"a?b", "a?b"},  // a real '?' is a file name character
        {"\xce\xe8\xc7\xfa" "1", "舞曲1"},
        {"\x81\x40", "丂"},  // a GBK extension character
        {std::string(237, '7'), std::string(237, '7')},
        {std::string(251, '7'), std::string(251, '7')},  // 251 + ".mp4" = 255 bytes
        {std::string(252, '7'), std::nullopt},
        {"1\x7f", std::nullopt},
        {"\xce", std::nullopt},  // a lead byte without its trail byte
    };
    for (const Case& c : cases) EXPECT_EQ(DownloadFileStem(Text(c.code)), c.stem) << c.code;
}

TEST_F(SiteTest, QingfengNamesTheFileInUtf8) {
    auto run = ParseSite(5, "舞曲1");
    EXPECT_EQ(DownloadedFiles(), std::vector<std::string>{"舞曲1.mp4"});
    EXPECT_TRUE(run->desktop.Messages().empty());
}

TEST_F(SiteTest, QingfengIntoAMissingFolderReportsTheFailure) {
    setenv("VELMO_DOWNLOAD_DIR", (downloads_ + "/no/such/folder").c_str(), 1);
    auto run = ParseSite(5, "144459");
    ASSERT_EQ(run->desktop.Messages().size(), 1u);
    EXPECT_NE(Utf8FromGbk(run->desktop.Messages()[0].text.view()).find("保存文件失败"), std::string::npos);
    EXPECT_TRUE(run->files.empty());
    EXPECT_EQ(run->Result(), demo::Samples()[5].expected);
}

// A port on loopback that nothing listens on.
int ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), len);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

// Site 5 with its media host sent to a misbehaving server (or nowhere) and
// a good file of an earlier run already in the folder.
class QingfengDownload : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        WriteEarlierQingfengFile();
    }
    // Sends the media host to port, every other host to the demo server.
    std::unique_ptr<RunRecord> ParseWithMediaAt(int port) {
        test::ScopedEnv env("VELMO_CONNECT_TO", ConnectHostTo(hosts::QingfengMedia, port));
        return ParseSite(5, "144459");
    }
};

TEST_F(QingfengDownload, ThatFailsLeavesTheFileAndSaysSo) {
    struct Case {
        const char* what;
        test::Reply reply;
    } cases[] = {
        {"no answer", test::Reply().Close()},
        {"error status", test::Respond(500, {}, "oops")},
        {"not found", test::Respond(404, {}, "")},
        {"redirect", test::Respond(302, {"Location: http://elsewhere.invalid/x.mp4"}, "")},
        {"cut body", test::Reply().Send(test::MakeResponse(200, "OK", {"Content-Length: 5000"}, "only this",
                                                           false)).Close()},
        {"head only", test::Reply().Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n").Close()},
        // No length to hold the body against: only the broken chunk framing tells.
        {"cut chunked body",
         test::Reply().Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n").Close()},
    };
    for (const Case& c : cases) {
        test::RawHttpServer media([&](const test::RecordedRequest&) { return c.reply; });
        auto run = ParseWithMediaAt(media.Port());
        EXPECT_EQ(media.RequestCount(), 1u) << c.what;
        EXPECT_EQ(QingfengFile(), kEarlierRun) << c.what;
        EXPECT_EQ(DownloadedFiles(), std::vector<std::string>{"144459.mp4"}) << c.what;  // no temporary left
        EXPECT_TRUE(run->files.empty()) << c.what;
        ASSERT_EQ(run->desktop.Messages().size(), 1u) << c.what;
        EXPECT_NE(Utf8FromGbk(run->desktop.Messages()[0].text.view()).find("下载失败"), std::string::npos);
        EXPECT_EQ(run->Result(), demo::Samples()[5].expected) << c.what;
    }
    // The media host unreachable.
    auto run = ParseWithMediaAt(ClosedPort());
    EXPECT_EQ(QingfengFile(), kEarlierRun);
    ASSERT_EQ(run->desktop.Messages().size(), 1u);
    EXPECT_NE(Utf8FromGbk(run->desktop.Messages()[0].text.view()).find("下载失败"), std::string::npos);
}

TEST_F(QingfengDownload, AnEmptyAnswerStillWritesTheEmptyFile) {
    test::RawHttpServer media([](const test::RecordedRequest&) { return test::Respond(200, {}, ""); });
    auto run = ParseWithMediaAt(media.Port());
    EXPECT_EQ(QingfengFile(), "");
    EXPECT_EQ(DownloadedFiles(), std::vector<std::string>{"144459.mp4"});
    EXPECT_TRUE(run->desktop.Messages().empty());
    EXPECT_EQ(run->files.size(), 1u);
}

TEST_F(QingfengDownload, AFileOfManyPiecesArrivesByteForByte) {
    // Every byte value, several MiB: the body reaches the file in many pieces.
    std::string bytes(size_t{5} << 20, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    auto body = std::make_shared<const std::string>(bytes);
    test::RawHttpServer media([&](const test::RecordedRequest&) {
        return test::Reply()
            .Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body->size()) + "\r\n\r\n")
            .SendShared(body);
    });
    auto run = ParseWithMediaAt(media.Port());
    EXPECT_TRUE(run->desktop.Messages().empty());
    EXPECT_TRUE(QingfengFile() == bytes);
    EXPECT_EQ(DownloadedFiles(), std::vector<std::string>{"144459.mp4"});
    EXPECT_EQ(run->files, std::vector<std::string>{downloads_ + "/144459.mp4"});
    EXPECT_EQ(run->Result(), demo::Samples()[5].expected);
}

TEST(SaveFile, TakesTheLongestNameTheFolderTakes) {
    char tmpl[] = "/tmp/velmo-save-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    for (size_t n : {1u, 3u, 237u, 251u}) {
        const std::string name = std::string(n, '7') + ".mp4";
        EXPECT_TRUE(SaveFileAtomically(dir, name, Bytes(std::string("x")))) << n;
        EXPECT_EQ(std::filesystem::file_size(dir + "/" + name), 1u);
    }
    size_t count = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) (void)e, ++count;
    EXPECT_EQ(count, 4u);
    std::filesystem::remove_all(dir);
}

TEST(SaveFile, ReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    char tmpl[] = "/tmp/velmo-save-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    EXPECT_TRUE(SaveFileAtomically(dir, "x.mp4", Bytes(std::string("first\0one", 9))));
    EXPECT_TRUE(SaveFileAtomically(dir, "x.mp4", Bytes(std::string("2"))));
    EXPECT_TRUE(SaveFileAtomically(dir, "empty.mp4", Bytes()));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"empty.mp4", "x.mp4"}));
    EXPECT_EQ(std::filesystem::file_size(dir + "/x.mp4"), 1u);
    EXPECT_EQ(std::filesystem::file_size(dir + "/empty.mp4"), 0u);
    // A final name that is a folder cannot be replaced: failure, no leftovers.
    std::filesystem::create_directory(dir + "/taken.mp4");
    EXPECT_FALSE(SaveFileAtomically(dir, "taken.mp4", Bytes(std::string("data"))));
    size_t count = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) (void)e, ++count;
    EXPECT_EQ(count, 3u);
    std::filesystem::remove_all(dir);
}

TEST(DownloadFolder, PrefersOurVariableThenTheXdgFolderThenHome) {
    char tmpl[] = "/tmp/velmo-home-XXXXXX";
    std::string home = mkdtemp(tmpl);
    std::filesystem::create_directories(home + "/.config");
    std::filesystem::create_directories(home + "/Downloads");
    test::ScopedEnv env;
    env.Set("HOME", home);
    env.Unset("XDG_CONFIG_HOME");
    env.Unset("XDG_DOWNLOAD_DIR");
    env.Unset("VELMO_DOWNLOAD_DIR");

    EXPECT_EQ(DownloadFolder(), home);  // no user-dirs.dirs
    std::ofstream(home + "/.config/user-dirs.dirs") << "# xdg\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n";
    EXPECT_EQ(DownloadFolder(), home + "/Downloads");
    std::filesystem::remove(home + "/Downloads");
    EXPECT_EQ(DownloadFolder(), home);  // named but missing
    env.Set("VELMO_DOWNLOAD_DIR", "/somewhere/else");
    EXPECT_EQ(DownloadFolder(), "/somewhere/else");
    std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace velmo::testing
