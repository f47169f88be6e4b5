// The workbench commands "regex" and "script" as a user runs them: output
// and exit status of the real velmo-cli.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "support/CliRunner.h"
#include "script/JiamiEncoder.h"

namespace velmo {
namespace {

using test::CliResult;

// The real velmo-cli; what it writes to stderr is not looked at here.
CliResult Cli(const std::vector<std::string>& args) { return test::RunCliBinary(VELMO_CLI_PATH, args); }

// Each case gives the arguments, the exit status and the exact output. Matching ignores case and
// finds every match unless a flag says otherwise, a group that took no part shows as "", a bad
// pattern gives ok false with status 1, and a missing subject is a usage error with status 2 and
// no output.
TEST(Workbench, RegexPrintsMatchesAndGroupsAsJson) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {{"regex", "a(b)", "xabyAB"}, 0,
         R"({"ok":true,"count":2,"matches":[{"text":"ab","position":1,"groups":["b"]},{"text":"AB","position":4,"groups":["B"]}]})"
         "\n"},
        {{"regex", "--case-sensitive", "--no-global", "a(b)|(c)", "cab"}, 0,
         R"({"ok":true,"count":1,"matches":[{"text":"c","position":0,"groups":["","c"]}]})"
         "\n"},
        {{"regex", "--no-multiline", "^b", "a\nb"}, 0, "{\"ok\":true,\"count\":0,\"matches\":[]}\n"},
        {{"regex", "-e", "--quote-marker", "#引号(.*?)#引号\\n", "中\"文\"\\n"}, 0,
         "{\"ok\":true,\"count\":1,\"matches\":[{\"text\":\"\\\"文\\\"\\n\",\"position\":2,\"groups\":[\"文\"]}]}\n"},
        {{"regex", "a(b", "ab"}, 1, "{\"ok\":false,\"count\":0,\"matches\":[]}\n"},
        {{"regex", "onlypattern"}, 2, ""},
    };
    for (const auto& c : cases) {
        // args[1] is the pattern or the first flag, which is enough to tell the cases apart.
        SCOPED_TRACE(c.args[1]);
        CliResult r = Cli(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(Workbench, RegexReadsTheSubjectFromAFileAsGbkBytes) {
    const std::string path = ::testing::TempDir() + "velmo_regex_subject.html";
    // The file holds GBK bytes; the match is printed in UTF-8, and position 20 is the byte length
    // of the meta tag before the title.
    std::ofstream(path, std::ios::binary) << Gbk("<meta charset=\"gbk\"><title>歌</title>").str();
    CliResult r = Cli({"regex", "--file", path, "<title>(.*?)</title>"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "{\"ok\":true,\"count\":1,\"matches\":[{\"text\":\"<title>歌</title>\",\"position\":20,"
                     "\"groups\":[\"歌\"]}]}\n");
    std::remove(path.c_str());
}

TEST(Workbench, ScriptJiamiFromArgumentsAndFromAPage) {
    // JiamiEncode gives GBK text, and the command line takes it in UTF-8, hence Utf8FromGbk.
    const Text a = JiamiEncode(Gbk("2020/05/一首歌"), "k9");
    CliResult r = Cli({"script", "jiami", Utf8FromGbk(a.view()), "k9"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "2020/05/一首歌\n");

    const std::string path = ::testing::TempDir() + "velmo_jiami_page.html";
    // With --file, the command finds the encoded text and the key among the quoted arguments of
    // the call in the page.
    std::ofstream(path, std::ios::binary) << "<script>x.O000O0OO0O0OO('" << a.str() << "','k9','1');</script>";
    r = Cli({"script", "jiami", "--file", path});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "2020/05/一首歌\n");
    std::remove(path.c_str());

    // encode is the reverse of jiami: it prints the same encoded text, in UTF-8.
    r = Cli({"script", "encode", "2020/05/一首歌", "k9"});
    EXPECT_EQ(r.out, Utf8FromGbk(a.view()) + "\n");
}

// Script failures such as a timeout or an unknown function exit 1; an unknown subcommand exits 2,
// like other usage errors.
TEST(Workbench, ScriptErrorsExitOne) {
    EXPECT_EQ(Cli({"script", "eval", "6*7"}).out, "42\n");
    EXPECT_EQ(Cli({"script", "eval", "--timeout", "100", "while (1) {}"}).status, 1);
    EXPECT_EQ(Cli({"script", "run", "nosuchfunction", "x"}).status, 1);
    EXPECT_EQ(Cli({"script", "nosuchcommand"}).status, 2);
}

}  // namespace
}  // namespace velmo
