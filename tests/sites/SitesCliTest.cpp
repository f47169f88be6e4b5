// velmo-cli sites, the site told from the address, --trace, and override
// files as the command line reads them: child processes pointed at the
// in-process demo server, with an override folder of the test's own.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "SiteData.h"
#include "SiteTestSupport.h"
#include "support/CliRunner.h"

namespace velmo::testing {
namespace {

using velmo::test::CliResult;

// Tests velmo-cli's sites commands and its site detection from an address. Each test runs the
// built binary as a child process through RunCliBinary, with VELMO_SITES_DIR pointed at a
// temporary folder that belongs to the fixture. SetUp creates that folder after SiteTest's own
// setup, Write drops override files into it, and TearDown deletes it before SiteTest tears down.
// Every Run is a fresh process that reads the folder again, so an override counts from the first
// Run after it is written. The exit statuses these tests expect are 0 for success, 1 for a failed
// check, 2 for a bad argument or an unknown site, and 4 for get when a marker finds nothing.
class SitesCli : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable array
        // and not a string literal.
        char tmpl[] = "/tmp/velmo-cli-sites-XXXXXX";
        folder_ = mkdtemp(tmpl);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a missing or half-deleted folder from throwing out of
        // TearDown.
        std::filesystem::remove_all(folder_, ec);
        SiteTest::TearDown();
    }
    CliResult Run(const std::vector<std::string>& args) {
        // The child keeps the test process's environment, and only this variable is added to it.
        return velmo::test::RunCliBinary(VELMO_CLI, args, {"VELMO_SITES_DIR=" + folder_});
    }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = folder_ + "/" + name;
        // The temporary stream flushes and closes at the end of this statement, so the file is
        // complete before any later Run reads it.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string folder_;
};

TEST_F(SitesCli, ListsEverySiteWithTheSourceInEffect) {
    // The leading number in the file name chooses the site it overrides: 03 overrides site 3, and
    // the listing then shows this path as the source.
    const std::string mine = Write("03-mine.toml", "name = '我的要听'\n");
    CliResult r = Run({"sites", "list", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Calling rfind with position 0 and expecting 0 is a prefix test: the JSON must open with site
    // 0's built-in entry.
    EXPECT_EQ(r.out.rfind("[{\"index\":0,\"name\":\"dj耶耶网\",\"host\":\"www.djye.com\",\"source\":\"built-in\"},\n", 0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("{\"index\":3,\"name\":\"我的要听\",\"host\":\"www.yaoting.com\",\"source\":\"" + mine + "\"}"),
              std::string::npos)
        << r.out;
    // Site indexes run from 0 to 19, so the plain listing below prints 20 lines.
    EXPECT_NE(r.out.find("{\"index\":19,"), std::string::npos);

    r = Run({"sites", "list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 20);
    EXPECT_NE(r.out.find(" 3  我的要听  www.yaoting.com  " + mine + "\n"), std::string::npos) << r.out;
}

TEST_F(SitesCli, ShowPrintsTheFileInEffect) {
    CliResult r = Run({"sites", "show", "9"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(sites::BuiltInFiles()[9].text));
    // 20 is one past the last index, and a missing index is also a usage error.
    EXPECT_EQ(Run({"sites", "show", "20"}).status, 2);
    EXPECT_EQ(Run({"sites", "show"}).status, 2);
}

TEST_F(SitesCli, CheckRunsTheSampleCasesAndNamesTheFirstDifference) {
    CliResult r = Run({"sites", "check", "3", "7"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, " 3 03-yaoting main: ok\n 3 03-yaoting no_markers: ok\n 7 07-yule main: ok\n"
                     " 7 07-yule full_address: ok\n 7 07-yule missing_page: ok\n");

    // An override whose marker the sample page does not carry.
    Write("03.toml", "[rule]\naddress = ['var songPath = \"', '\"']\n");
    // The sample page lacks this override's address marker, so the main case fails with exit 1 and
    // names 编辑框2 as the first difference.
    r = Run({"sites", "check", "--json", "3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind("[{\"index\":3,\"case\":\"main\",\"ok\":false,\"difference\":\"编辑框2: expected ", 0), 0u)
        << r.out;
    EXPECT_EQ(Run({"sites", "check", "x"}).status, 2);
}

TEST_F(SitesCli, CheckOfEverySitePasses) {
    CliResult r = Run({"sites", "check"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // One line per case: each site's main case and those of its cases/.
    size_t cases = 0;
    for (int site = 0; site < sites::kSiteCount; ++site)
        cases += demo::CaseNames(demo::DefaultSitesFolder() + "/" + sites::SiteAt(site).folder).size();
    // Each site has at least its main case, so the count can never be below the number of sites.
    EXPECT_GE(cases, size_t{sites::kSiteCount});
    EXPECT_EQ(static_cast<size_t>(std::count(r.out.begin(), r.out.end(), '\n')), cases) << r.out;
}

TEST_F(SitesCli, WhichPrintsTheSiteOrExitsWithTwo) {
    // The host matches without regard to case and with its m. prefix, giving site 18.
    CliResult r = Run({"sites", "which", "M.BILIBILI.COM/video/av1/"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "18\tB站\n");
    r = Run({"sites", "which", "144459"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("cannot tell the site of 144459; name it with --site N (velmo-cli sites list)"),
              std::string::npos)
        << r.err;
}

TEST_F(SitesCli, ParseAndGetTellTheSiteFromTheAddress) {
    CliResult r = Run({"parse", "--json", demo::Samples()[15].input});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"编辑框2\": \"" + demo::Samples()[15].expected + "\""), std::string::npos) << r.out;

    // A bare code, and a host that only starts with a known one, both leave the site unknown.
    for (const char* input : {"317885", "http://www.djye.com.example/play/1.html"}) {
        r = Run({"parse", input});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "velmo-cli parse: cannot tell the site of " + std::string(input) +
                             "; name it with --site N (velmo-cli sites list)\n");
        EXPECT_EQ(Run({"get", "-o", folder_, input}).status, 2);
    }
    // --site still decides: a bare code with its site.
    EXPECT_EQ(Run({"parse", "--site", "7", "317885"}).status, 0);

    r = Run({"get", "-o", folder_, demo::Samples()[0].input});
    EXPECT_EQ(r.status, 0) << r.err;
    // get names the file after the page title and prints the path it wrote.
    EXPECT_EQ(r.out, folder_ + "/夜店舞曲 慢摇串烧.m4a\n");
}

TEST_F(SitesCli, TraceShowsEachRequestMarkerAndControl) {
    CliResult r = Run({"parse", "--trace", demo::Samples()[0].input});
    ASSERT_EQ(r.status, 0) << r.err;
    // The trace quotes each marker and escapes the quotes inside it.
    for (const char* line : {
             "trace: site 0 dj耶耶网 (built-in)\n",
             "trace: request GET http://www.djye.com/play/46210.html: 200, ",
             "trace: markers \"\\\"playurl\\\":\\\"\" \"\\\"\": \"2017/06/46210\"\n",
             "trace: request GET http://img.djye.com/user/bf/46210.jpg: 200, ",
             "trace: markers \"<title>\" \"在线试听\": \"夜店舞曲 慢摇串烧\"\n",
             "trace: set 编辑框2 = \"http://mp3.djye.com/2017/06/46210.m4a\"\n",
         })
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;

    // A marker the page lacks says so; get traces as parse does.
    Serve(hosts::YaotingSite, "/play/none.html", "<html><title>t</title></html>");
    r = Run({"get", "--trace", "-o", folder_, Http(hosts::YaotingSite) + "/play/none.html"});
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("trace: markers \"var danceFilePath = \\\"\" \"\\\"\": nothing\n"), std::string::npos) << r.err;
    // Without --trace, nothing of it.
    EXPECT_EQ(Run({"parse", demo::Samples()[0].input}).err.find("trace:"), std::string::npos);
}

TEST_F(SitesCli, BadOverrideGoesToStderrAndTheBuiltInRuleParses) {
    const std::string path = Write("00.toml", "[rule]\naddress = ['\"playurl\":\"', '']\n");
    CliResult r = Run({"parse", "--json", demo::Samples()[0].input});
    EXPECT_EQ(r.status, 0);
    // Standard error holds only that one diagnostic, and site 0's built-in rule still fills 编辑框2.
    EXPECT_EQ(r.err, path + ":2:11: 'rule.address': a marker may not be empty\n");
    EXPECT_NE(r.out.find("\"编辑框2\": \"" + demo::Samples()[0].expected + "\""), std::string::npos) << r.out;
}

TEST_F(SitesCli, OverrideFollowsAChangedMarkerWithoutARebuild) {
    Serve(hosts::PeiyinxiuSite, "/m/9", "<script>var play = {mediaUrl: 'http://www.peiyinxiu.com/media/9.mp4',};</script>");
    const std::string input = Http(hosts::PeiyinxiuSite) + "/m/9";
    // The built-in marker is missing from this page, so 编辑框2 comes back empty until the override
    // below is written.
    EXPECT_NE(Run({"parse", "--json", input}).out.find("\"编辑框2\": \"\""), std::string::npos);
    Write("19-peiyinxiu.toml", "[rule]\nmarkers = [\"mediaUrl: '\", \"',\"]\n");
    CliResult r = Run({"parse", "--json", input});
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("\"编辑框2\": \"http://www.peiyinxiu.com/media/9.mp4\""), std::string::npos) << r.out;
}

}  // namespace
}  // namespace velmo::testing
