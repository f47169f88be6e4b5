// velmo-cli parse as a user runs it: a child process pointed at the
// in-process demo server, its JSON, its stderr and its exit status.
#include <fstream>

#include "SiteTestSupport.h"
#include "support/CliRunner.h"

namespace velmo::testing {
namespace {

using velmo::test::CliResult;

// Runs the CLI binary named by VELMO_CLI as a child process, and each test reads the exit status,
// stdout (out) and stderr (err) from the returned CliResult.
CliResult RunCli(const std::vector<std::string>& args) { return velmo::test::RunCliBinary(VELMO_CLI, args); }

TEST_F(SiteTest, CliPrintsTheControlsOfADjSiteAsJson) {
    // The checks below search the JSON on stdout as plain substrings, so the spacing and quoting
    // inside each matched fragment must match the CLI's output exactly.
    CliResult r = RunCli({"parse", "--site", "0", "--json", demo::Samples()[0].input});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"编辑框2\": \"" + demo::Samples()[0].expected + "\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"透明标签1\": \"夜店舞曲 慢摇串烧\""), std::string::npos);
    EXPECT_NE(r.out.find("\"透明标签2\": \"慢摇舞曲\""), std::string::npos);
    // The cover of the demo, not the built-in picture.
    EXPECT_NE(r.out.find("\"图片框1\": {\"default\": false"), std::string::npos);
    // A null exit_code and an empty messages array mean that this site neither ended the program
    // nor showed any message.
    EXPECT_NE(r.out.find("\"exit_code\": null"), std::string::npos);
    EXPECT_NE(r.out.find("\"messages\": []"), std::string::npos);
}

TEST_F(SiteTest, CliShowsGbkBytesListRowsAndPresetControls) {
    CliResult r = RunCli({"parse", "--site", "7", "--json", "317885"});
    ASSERT_EQ(r.status, 0) << r.err;
    // 舞曲 in GBK is ce e8 c7 fa.
    EXPECT_NE(r.out.find("cee8c7fa"), std::string::npos) << r.out;

    r = RunCli({"parse", "--site", "8", "--json", demo::Samples()[8].input});
    ASSERT_EQ(r.status, 0) << r.err;
    // Matches the end of one list row and the start of the next, so an empty last cell in that row
    // is part of the check.
    EXPECT_NE(r.out.find("\"770185343\", \"\"], [\""), std::string::npos) << r.out;

    // The --set option gives 编辑框5 a value before parsing, and 编辑框2 is then expected to start with
    // that same prefix.
    r = RunCli({"parse", "--site", "12", "--set", "编辑框5=http://mirror/s/", "--json",
                demo::Samples()[12].input});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"编辑框2\": \"http://mirror/s/ZqHh5kT.mp4\""), std::string::npos) << r.out;
}

TEST_F(SiteTest, CliReportsMessagesAsTheyComeAndTheEndOfTheProgram) {
    Sites().SetVersions("15", "15");
    CliResult r = RunCli({"parse", "--site", "10", "--json", demo::Samples()[10].input});
    // The process exits with 3 even though the JSON reports an exit_code of 0, so the exit status
    // and the reported code are separate values.
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("[信息：] 当前不是最新版本"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("\"exit_code\": 0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"opened\": [\"" + NoticeAddress() + "/\"]"), std::string::npos);
    EXPECT_NE(r.out.find("{\"caption\": \"信息：\", \"text\": \"当前不是最新版本\"}"), std::string::npos);
}

TEST_F(SiteTest, CliParsesOnWhenTheNoticeCannotBeReadAndAsksForItOnce) {
    Sites().SetNoticeAvailable(false);  // the notice page answers 404
    // The batch file holds two identical tab-separated lines (site index, then input), so both
    // parses run in one process and the notice fetches can be counted across them.
    const std::string batch = downloads_ + "/batch.txt";
    const std::string line = "10\t" + demo::Samples()[10].input + "\n";
    std::ofstream(batch) << line << line;
    CliResult r = RunCli({"parse", "--batch", batch});
    ASSERT_EQ(r.status, 0) << r.err;
    size_t results = 0;
    // Counts every occurrence of the expected result, moving one byte past each match, so a count
    // of 2 means both batch lines were parsed.
    for (size_t at = 0; (at = r.out.find(demo::Samples()[10].expected, at)) != std::string::npos; ++at) ++results;
    EXPECT_EQ(results, 2u) << r.out;
    // One line on stderr says why, and the notice was asked for once.
    EXPECT_NE(r.err.find("update notice not read"), std::string::npos) << r.err;
    // The first and last positions of the message are equal only when it appears exactly once.
    EXPECT_EQ(r.err.find("update notice not read"), r.err.rfind("update notice not read")) << r.err;
    size_t notices = 0;
    // Counts the requests the demo server recorded for the update blog host.
    for (const auto& req : Requests()) notices += req.HostName() == hosts::UpdateBlog;
    EXPECT_EQ(notices, 1u);
}

TEST_F(SiteTest, CliListsTheFileSiteFiveWrote) {
    CliResult r = RunCli({"parse", "--site", "5", "--json", "144459"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Site 5 saves its file into downloads_, under a name taken from the input.
    EXPECT_NE(r.out.find("\"files\": [\"" + downloads_ + "/144459.mp4\"]"), std::string::npos) << r.out;
}

// No SiteTest fixture is used here, so no demo server runs, and each argument list must be
// rejected with status 2.
TEST(ParseCli, UsageErrorsExitWithTwo) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"parse", "http://x/"},                        // no --site
             {"parse", "--site", "x", "http://x/"},         // not a number
             {"parse", "--site", "1"},                      // no input
             {"parse", "--site", "1", "--set", "noequals", "http://x/"}}) {
        // Printing the last argument shows which case failed.
        EXPECT_EQ(RunCli(args).status, 2) << args.back();
    }
}

}  // namespace
}  // namespace velmo::testing
