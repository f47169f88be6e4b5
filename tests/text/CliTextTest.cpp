// Black-box tests of the workbench's "text" and "decode" commands: runs the
// built velmo-cli and checks its output and exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CliRunner.h"

namespace {

using velmo::test::CliResult;

CliResult RunCli(const std::vector<std::string>& args) { return velmo::test::RunCliBinary(VELMO_CLI, args); }

TEST(CliText, CommandsPrintTheirResults) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"text", "between", "a\"中\"c", "#引号", "#引号"}, "中\n"},
        {{"text", "between", "--hex", "a\"中\"c", "#引号", "#引号"}, "d6d0\n"},
        {{"text", "between", "-i", "--start", "3", "<B>1</b><B>2</b>", "<b>", "</B>"}, "2\n"},
        {{"text", "find", "-i", "ABC", "b"}, "2\n"},
        {{"text", "find", "--start", "4", "abcabc", "c"}, "6\n"},
        {{"text", "find", "abc", "z"}, "-1\n"},
        {{"text", "rfind", "--end", "6", "abcabc", "bc"}, "2\n"},
        {{"text", "replace", "--count", "1", "a-b-c", "-", "+"}, "a+b-c\n"},
        {{"text", "replace", "--case-sensitive", "aAa", "a"}, "A\n"},
        {{"text", "replace", "aAa", "a"}, "\n"},
        {{"text", "split", "--json", "a,,b,"}, "[\"a\",\"\",\"b\"]\n"},
        {{"text", "split", "--json", "--hex", "中,x"}, "[\"d6d0\",\"78\"]\n"},
        {{"text", "split", "--max", "2", "a;b;c", ";"}, "a\nb\n"},
        {{"text", "trim", "  a b　"}, "a b\n"},
        {{"text", "remove-spaces", "a b　c"}, "abc\n"},
        {{"text", "to-int", " 12ab"}, "12\n"},
        {{"text", "to-int", "--", "-7"}, "-7\n"},
        {{"text", "percent-decode", "--utf8", "%E4%B8%AD"}, "中\n"},
        {{"text", "percent-decode", "--hex", "%E4%B8%AD"}, "e4b8ad\n"},
        {{"text", "hex-to-int", "00ff"}, "255\n"},
        {{"text", "crc32", "123456789"}, "-873187034\n"},
        // Decoded bytes with zeros: as text up to the first zero, every byte with --hex.
        {{"text", "base64-decode", "QQ"}, "A\n"},
        {{"text", "base64-decode", "--hex", "QQ"}, "410000\n"},
        // -e escapes; the \x81 is a lead byte, so the 'a' after it is no match.
        {{"text", "replace", "-e", "a\\tb", "\\t", "-"}, "a-b\n"},
        {{"text", "find", "-e", "--raw", "\\x81ab", "a"}, "-1\n"},
        {{"text", "find", "-e", "--raw", "\\x81aab", "a"}, "3\n"},
        // Without --raw the UTF-8 argument becomes GBK; with it, UTF-8 bytes are
        // walked as GBK and 文's bytes never start a character.
        {{"text", "find", "中文", "文"}, "3\n"},
        {{"text", "find", "--raw", "中文", "文"}, "-1\n"},
        {{"decode", "ED41L21lZXYZGlhL2NsaXAtMDAwMS5tQqcDQ="}, "/media/clip-0001.mp4\n"},
        {{"decode", "--hex", "ED41"}, "\n"},
    };
    for (const Case& c : cases) {
        CliResult r = RunCli(c.args);
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        EXPECT_EQ(r.status, 0) << shown << r.err;
        EXPECT_EQ(r.out, c.out) << shown;
    }
}

TEST(CliText, UsageErrorsExitTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"text"},
        {"text", "find", "a"},
        {"text", "bogus", "x"},
        {"text", "trim", "-i", "a"},
        {"text", "find", "--start", "x", "a", "b"},
        {"text", "find", "--bogus", "a", "b"},
        {"text", "split", "a", ",", "extra"},
        {"text", "find", "-e", "a\\q", "b"},
        {"decode"},
        {"decode", "a", "b"},
    };
    for (const auto& args : cases) {
        CliResult r = RunCli(args);
        std::string shown;
        for (const std::string& a : args) shown += a + " ";
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_NE(r.err.find("usage"), std::string::npos) << shown << r.err;
    }
}

}  // namespace
