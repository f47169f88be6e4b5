// RegexObject: options, reads, replacement, GBK subjects and positions, the
// patterns of its two callers, copies, and hostile input.
#include <gtest/gtest.h>

#include <ostream>

#include "script/PrintText.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "platform/Components.h"
#include "script/RegexObject.h"
#include "support/ScopedEnv.h"

namespace velmo {
namespace {

// Indexes run from 1 to MatchCount, because match numbers count from one.
std::vector<std::string> AllMatches(const RegexObject& re) {
    std::vector<std::string> out;
    for (int i = 1; i <= re.MatchCount(); ++i) out.push_back(re.MatchText(i).str());
    return out;
}

TEST(RegexObject, MatchesAndGroupsAreCountedFromOne) {
    RegexObject re;
    EXPECT_EQ(re.MatchCount(), 0);
    EXPECT_EQ(re.SubMatchCount(), 0);
    EXPECT_EQ(re.MatchText(1), Text());
    EXPECT_EQ(re.RegexPattern(), Text());

    // Two matches show that a run with default options is global.
    ASSERT_TRUE(re.RegexCreate("a(b)", "xabyab"));
    EXPECT_EQ(re.MatchCount(), 2);
    EXPECT_EQ(re.SubMatchCount(), 1);
    EXPECT_EQ(re.MatchText(1), Text("ab"));
    EXPECT_EQ(re.SubMatchText(2, 1), Text("b"));
    EXPECT_EQ(re.RegexPattern(), Text("a(b)"));
    // Reads outside the collection give the empty text.
    EXPECT_EQ(re.SubMatchText(5, 1), Text());
    EXPECT_EQ(re.SubMatchText(1, 2), Text());
    EXPECT_EQ(re.SubMatchText(1, 0), Text());
    EXPECT_EQ(re.MatchText(0), Text());
    EXPECT_EQ(re.MatchText(3), Text());
    EXPECT_EQ(re.MatchText(-1), Text());
}

TEST(RegexObject, GroupThatTookNoPartIsEmpty) {
    RegexObject re;
    // The group (x)? took no part in the match, yet it still counts toward SubMatchCount and reads
    // as empty.
    ASSERT_TRUE(re.RegexCreate("(x)?(y)", "y"));
    EXPECT_EQ(re.SubMatchCount(), 2);
    EXPECT_EQ(re.SubMatchText(1, 1), Text());
    EXPECT_EQ(re.SubMatchText(1, 2), Text("y"));
}

TEST(RegexObject, RunThatFindsNothingSucceedsWithNoMatches) {
    RegexObject re;
    // A run that finds nothing still returns true. Failure is kept for bad patterns and timeouts.
    ASSERT_TRUE(re.RegexCreate("a(b)", "xyz"));
    EXPECT_EQ(re.MatchCount(), 0);
    EXPECT_EQ(re.SubMatchCount(), 0);
    EXPECT_EQ(re.SubMatchText(1, 1), Text());
}

TEST(RegexObject, InvalidPatternFailsAndLeavesAnEmptyCollection) {
    // The valid first run leaves matches in place, so the loop can show that each failing run
    // clears them. Replacing then gives empty text, while RegexPattern still reports the rejected
    // pattern.
    RegexObject re;
    ASSERT_TRUE(re.RegexCreate("a", "aaa"));
    // "a)(b" and "a)" would turn valid if the pattern were merely wrapped in
    // a group of its own.
    for (const char* bad : {"a(b", "[z-a]", "*a", "a{2,1}", "a)(b", "a)", "(?#x"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(re.RegexCreate(bad, "aaa"));
        EXPECT_EQ(re.MatchCount(), 0);
        EXPECT_EQ(re.MatchText(1), Text());
        EXPECT_EQ(re.RegexReplace("x"), Text());
        EXPECT_EQ(re.RegexPattern(), Text(bad));
    }
}

TEST(RegexObject, WithoutTheComponentRegexCreateFails) {
    // With the component disabled, RegexCreate fails before storing the pattern, unlike an invalid
    // pattern. Unsetting the variable makes the same object work again.
    test::ScopedEnv env("VELMO_DISABLE_PROGIDS", "VBScript.RegExp");
    RegexObject re;
    EXPECT_FALSE(re.RegexCreate("a", "a"));
    EXPECT_EQ(re.MatchCount(), 0);
    EXPECT_EQ(re.RegexPattern(), Text());
    env.Unset("VELMO_DISABLE_PROGIDS");
    EXPECT_TRUE(re.RegexCreate("a", "a"));
    EXPECT_EQ(re.MatchCount(), 1);
}

// The flags reach RegexCreate in this order. matches lists the full text of each match.
struct OptionCase {
    const char* name;
    const char* pattern;
    const char* subject;
    bool caseSensitive, multiline, global;
    std::vector<std::string> matches;
};
// Names the case in test listings instead of dumping its bytes.
inline void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class RegexOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(RegexOptions, FindExactlyTheseMatches) {
    const OptionCase& c = GetParam();
    RegexObject re;
    ASSERT_TRUE(re.RegexCreate(c.pattern, c.subject, c.caseSensitive, c.multiline, c.global));
    EXPECT_EQ(AllMatches(re), c.matches);
}

// Worked cases: "x*" on "abx" matches empty text at offsets 0 and 1, "x" at 2, and empty text at
// the end. Without multiline, '$' does not match before a final line feed, so "ab\ncd\n" gives
// nothing. Each test is named after its case.
INSTANTIATE_TEST_SUITE_P(
    Options, RegexOptions,
    ::testing::Values(
        OptionCase{"CaseIgnoredByDefault", "ab", "AB", false, true, true, {"AB"}},
        OptionCase{"CaseSensitive", "ab", "AB", true, true, true, {}},
        OptionCase{"GlobalFindsAll", "ab", "abAbab", false, true, true, {"ab", "Ab", "ab"}},
        OptionCase{"NotGlobalFindsFirst", "ab", "abAbab", false, true, false, {"ab"}},
        OptionCase{"MultilineCaretAtEachLine", "^\\w", "ab\ncd\r\nef", false, true, true, {"a", "c", "e"}},
        OptionCase{"SingleLineCaretAtStartOnly", "^\\w", "ab\ncd", false, false, true, {"a"}},
        OptionCase{"MultilineDollarAtLineEnds", "\\w$", "ab\ncd", false, true, true, {"b", "d"}},
        OptionCase{"DollarWithoutMultilineOnlyAtEnd", "\\w$", "ab\ncd\n", false, false, true, {}},
        OptionCase{"DotStopsAtLineFeed", "a.b", "a\nb a-b", false, true, true, {"a-b"}},
        OptionCase{"DotStopsAtCarriageReturn", "a.b", "a\rb", false, true, true, {}},
        OptionCase{"EscapedNewline", "a\\nb", "a\nb", false, true, true, {"a\nb"}},
        OptionCase{"LazyQuantifier", "<(.+?)>", "<a><b>", false, true, true, {"<a>", "<b>"}},
        OptionCase{"GreedyQuantifier", "<(.+)>", "<a><b>", false, true, true, {"<a><b>"}},
        OptionCase{"BracketClass", "[-\\w]+", "utf-8; x", false, true, true, {"utf-8", "x"}},
        OptionCase{"EmptyMatchesStepOneCharacter", "x*", "abx", false, true, true, {"", "", "x", ""}},
        OptionCase{"UnicodeEscape", "\\u0041", "zA", true, true, true, {"A"}},
        OptionCase{"UnsetBackReferenceMatchesEmpty", "(a)?b\\1", "b", false, true, true, {"b"}},
        OptionCase{"BackReference", "(\\w)\\1", "abccd", false, true, true, {"cc"}},
        // The run's time guard wraps the pattern; these keep their meaning.
        OptionCase{"TopLevelAlternatives", "ab|c", "xcab", false, true, true, {"c", "ab"}},
        OptionCase{"QuoteOpenToTheEnd", "a\\Q)|", "a)| a", false, true, true, {"a)|"}},
        OptionCase{"LeadingSetting", "(*NO_START_OPT)b+", "abb", false, true, true, {"bb"}},
        OptionCase{"OwnCallout", "(?C1)b", "abc", false, true, true, {"b"}},
        OptionCase{"WholePatternRecursion", "\\((?:[^()]|(?R))*\\)", "x(a(b))", false, true, true, {"(a(b))"}},
        OptionCase{"CommitEndsTheSearch", "a(*COMMIT)b", "acab", false, true, true, {}},
        OptionCase{"StartOfSearch", "\\Ga", "aab", false, true, true, {"a", "a"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegexObject, WordClassIsAsciiOnly) {
    RegexObject re;
    // GBK bytes are never word characters, and a negated class takes the Chinese run as whole
    // characters.
    ASSERT_TRUE(re.RegexCreate("\\w+", Gbk("中文abc_1汉字")));
    EXPECT_EQ(AllMatches(re), std::vector<std::string>{"abc_1"});
    ASSERT_TRUE(re.RegexCreate("[^\\w]+", Gbk("ab中文cd")));
    EXPECT_EQ(AllMatches(re), std::vector<std::string>{Gbk("中文").str()});
}

TEST(RegexObject, QuoteMarkerStandsForADoubleQuote) {
    const Text pattern = Gbk("#引号") + "(.*?)" + Gbk("#引号");
    const Text subject = "say \"hi\" and \"bye\"";
    RegexObject re;
    // The sixth argument turns the marker into a double quote in the stored pattern.
    ASSERT_TRUE(re.RegexCreate(pattern, subject, false, true, true, true));
    EXPECT_EQ(re.RegexPattern(), Text("\"(.*?)\""));
    ASSERT_EQ(re.MatchCount(), 2);
    EXPECT_EQ(re.SubMatchText(1, 1), Text("hi"));
    EXPECT_EQ(re.SubMatchText(2, 1), Text("bye"));

    // Without the flag the marker is matched as it is written.
    ASSERT_TRUE(re.RegexCreate(pattern, subject));
    EXPECT_EQ(re.RegexPattern(), pattern);
    EXPECT_EQ(re.MatchCount(), 0);
}

// Positions are byte offsets into the GBK subject, and each Chinese character takes two bytes.
// "ab" starts at 4. "AB" is matched because case is ignored, and it starts at 4 + 2 + 4 = 10.
TEST(RegexObject, GbkSubjectsGiveGbkTextsAndBytePositions) {
    RegexObject re;
    const Text subject = Gbk("中文ab中文AB");
    ASSERT_TRUE(re.RegexCreate("ab", subject));
    int pos = 99;
    EXPECT_EQ(re.MatchText(1, &pos), Text("ab"));
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(re.MatchText(2, &pos), Text("AB"));
    EXPECT_EQ(pos, 10);
    EXPECT_EQ(re.MatchText(3, &pos), Text());
    // A match that does not exist writes -2 to the position.
    EXPECT_EQ(pos, -2);

    ASSERT_TRUE(re.RegexCreate(Gbk("(文)(a)"), subject));
    EXPECT_EQ(re.MatchText(1, &pos), Gbk("文a"));
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(re.SubMatchText(1, 1, &pos), Gbk("文"));
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(re.SubMatchText(1, 2, &pos), Text("a"));
    EXPECT_EQ(pos, 4);

    // Non-ASCII pattern characters and classes work on whole characters.
    ASSERT_TRUE(re.RegexCreate(Gbk("[中汉]."), Gbk("汉字，中文")));
    EXPECT_EQ(AllMatches(re), (std::vector<std::string>{Gbk("汉字").str(), Gbk("中文").str()}));
}

TEST(RegexObject, TrailBytesThatLookLikeAsciiAreNotMatched) {
    // 0x81 0x61 and 0x81 0x5C are single characters whose second byte equals
    // 'a' and '\'.
    RegexObject re;
    // The literal is split because "\x61a" would read the 'a' as one more hex digit. The only lone
    // 'a' is at byte 2.
    const Text subject = "\x81\x61" "a\x81\x5c" "n";
    ASSERT_TRUE(re.RegexCreate("a", subject));
    int pos = 0;
    ASSERT_EQ(re.MatchCount(), 1);
    re.MatchText(1, &pos);
    EXPECT_EQ(pos, 2);
    // In the pattern, the same character is a literal, not an escape.
    ASSERT_TRUE(re.RegexCreate("\x81\x5c" "n", subject));
    EXPECT_EQ(AllMatches(re), std::vector<std::string>{"\x81\x5c" "n"});
}

TEST(RegexObject, InvalidBytesKeepTheirPlaceAndComeBackUnchanged) {
    // 0xFF is never a GBK byte, 0x81 before '!' and 0xFE at the end are lead
    // bytes without a trail byte.
    RegexObject re;
    // Bytes in order: ff, b, 80, 81, '!', b, fe. This puts the second b at 5 and '!' at 4. The
    // split again keeps 'b' from being read as a hex digit.
    const Text subject = "\xff" "b\x80\x81!b\xfe";
    ASSERT_TRUE(re.RegexCreate("b", subject));
    int pos = 0;
    ASSERT_EQ(re.MatchCount(), 2);
    re.MatchText(2, &pos);
    EXPECT_EQ(pos, 5);
    ASSERT_TRUE(re.RegexCreate("!", subject));
    re.MatchText(1, &pos);
    EXPECT_EQ(pos, 4);
    // 0x80 is the euro sign in code page 936.
    ASSERT_TRUE(re.RegexCreate(".b.", subject));
    // The dot takes each invalid byte as one character, and each match gives the bytes back
    // unchanged.
    EXPECT_EQ(AllMatches(re), (std::vector<std::string>{"\xff" "b\x80", "!b\xfe"}));
    ASSERT_TRUE(re.RegexCreate("\\w", subject + "\xff"));
    // The extra 0xFF adds no word character, so only the two b's match.
    EXPECT_EQ(re.MatchCount(), 2);
}

struct ReplaceCase {
    const char* pattern;
    const char* replacement;
    bool global;
    const char* expected;
};

// $n reads a group, $& the whole match, $$ a dollar sign, and $` and $' the text before and after
// the match. $9 with no such group, $0 and a lone $ stay as written. "$12" with one group reads $1
// and then '2', so "a1" becomes "a2". A pattern that finds nothing returns the subject unchanged.
TEST(RegexObject, ReplaceUsesTheComponentsReplacementSyntax) {
    const ReplaceCase cases[] = {
        {"(\\w)(\\d)", "[$2$1]", true, "x[1a]-y-[2b]"},
        {"a1", "<$&>", true, "x<a1>-y-b2"},
        {"a1", "$$", true, "x$-y-b2"},
        {"-", "($`|$')", true, "xa1(xa1|y-b2)y(xa1-y|b2)b2"},
        {"(\\w)\\d", "$9$0$", true, "x$9$0$-y-$9$0$"},
        {"(a)1", "$12", true, "xa2-y-b2"},
        {"\\w\\d", "#", false, "x#-y-b2"},
        {"zzz", "#", true, "xa1-y-b2"},
    };
    RegexObject re;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern + std::string(" -> ") + c.replacement);
        ASSERT_TRUE(re.RegexCreate(c.pattern, "xa1-y-b2", false, true, c.global));
        EXPECT_EQ(re.RegexReplace(c.replacement), Text(c.expected));
    }
    ASSERT_TRUE(re.RegexCreate(Gbk("文(.)"), Gbk("中文字，文章")));
    EXPECT_EQ(re.RegexReplace(Gbk("[$1]")), Gbk("中[字]，[章]"));
    RegexObject empty;
    // An object that was never run replaces into empty text.
    EXPECT_EQ(empty.RegexReplace("x"), Text());
}

// The page client's charset probe on the first bytes of a page.
TEST(RegexObject, CharsetMetaPattern) {
    struct Case {
        const char* page;
        const char* charset;
    } cases[] = {
        {"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />", "gb2312"},
        {"<head>\r\n<META charset=\"UTF-8\">\r\n<title>x</title>", "UTF-8"},
        {"<meta charset='utf-8'>", "utf-8"},
        {"<meta charset=gbk>", "gbk"},
        {"<meta name=\"keywords\" content=\"dj\"><meta charset=\"big5\">", "big5"},
        {"<html><head><title>no meta</title>", ""},
        // The dot stops at a line feed, so a tag broken over lines is not read.
        {"<meta http-equiv=\"Content-Type\"\ncontent=\"text/html; charset=utf-8\">", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        RegexObject re;
        // The lazy .+? reaches the first "charset=". An optional quote may follow, and the group
        // then takes the name.
        ASSERT_TRUE(re.RegexCreate("<meta.+?charset=[^\\w]?([-\\w]+)", c.page));
        EXPECT_EQ(re.SubMatchText(1, 1), Text(c.charset));
    }
}

// The list rule of the short-video site: id and encoded address of each tile.
TEST(RegexObject, VideoListPattern) {
    // Each tile must be followed by a line feed and two spaces, which separates video tiles from
    // the advert.
    const Text pattern = "\" data-id=\"(.*?)\" data-video=\"(.*?)\">\n  ";
    std::string page = "<ul class=\"list\">\n";
    const char* tiles[][2] = {{"6101", "aHR0cDovL2EvMS5tcDQ="}, {"6102", "aHR0cDovL2EvMi5tcDQ="},
                              {"6103", "aHR0cDovL2EvMy5tcDQ="}};
    for (const auto& t : tiles)
        page += std::string("<li><a class=\"tile\" data-id=\"") + t[0] + "\" data-video=\"" + t[1] +
                "\">\n  <img src=\"c.jpg\">" + Gbk("标题").str() + "</a></li>\n";
    // An advert tile without the line break after it is not a video.
    page += "<li><a class=\"ad\" data-id=\"9\" data-video=\"x\"><img></a></li>\n</ul>";
    RegexObject re;
    ASSERT_TRUE(re.RegexCreate(pattern, page));
    ASSERT_EQ(re.MatchCount(), 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(re.SubMatchText(i, 1), Text(tiles[i - 1][0]));
        EXPECT_EQ(re.SubMatchText(i, 2), Text(tiles[i - 1][1]));
    }
}

// Each object holds one component scope. The copy adds its own, while assignment changes neither
// count. Until assigned, b keeps the run it copied even after a runs again.
TEST(RegexObject, CopiesShareTheRunAndKeepTheirOwnSubject) {
    const int before = ComponentScopeDepth();
    {
        RegexObject a;
        ASSERT_TRUE(a.RegexCreate("(\\d+)", "x12y345"));
        RegexObject b(a);
        EXPECT_EQ(ComponentScopeDepth(), before + 2);
        EXPECT_EQ(b.MatchCount(), 2);
        EXPECT_EQ(b.SubMatchText(2, 1), Text("345"));
        EXPECT_EQ(b.RegexReplace("#"), Text("x#y#"));
        // A new run on one object does not disturb the other.
        ASSERT_TRUE(a.RegexCreate("y", "yy"));
        EXPECT_EQ(a.MatchCount(), 2);
        EXPECT_EQ(b.MatchText(1), Text("12"));
        b = a;
        EXPECT_EQ(b.MatchText(2), Text("y"));
        EXPECT_EQ(ComponentScopeDepth(), before + 2);
    }
    EXPECT_EQ(ComponentScopeDepth(), before);
}

TEST(RegexObject, CatastrophicPatternOnAMegabyteFailsInsteadOfHanging) {
    const Text subject(std::string(1 << 20, 'a'));
    RegexObject re;
    // Both nested-repetition patterns fail with no matches instead of running unbounded.
    EXPECT_FALSE(re.RegexCreate("(a+)+(b|c)", subject));
    EXPECT_EQ(re.MatchCount(), 0);
    EXPECT_FALSE(re.RegexCreate("(a|aa)+(b|c)", subject));
    EXPECT_EQ(re.MatchCount(), 0);
    // The object stays usable.
    ASSERT_TRUE(re.RegexCreate("a{3}$", subject, false, false));
    EXPECT_EQ(re.MatchCount(), 1);
}

// Quadratic in a single search: each starting position scans the rest of
// the line. The run's time budget ends such a search from the inside, and
// the run fails with no matches.
TEST(RegexObject, QuadraticSearchEndsWithinTheBudgetAsNoMatch) {
    std::string list;
    // 100,000 copies of an 11-byte quote-and-attribute string make 1.1 MB with no line feed.
    for (int i = 0; i < 100'000; ++i) list += "\" data-id=\"";  // 1.1 MB on one line
    struct Case {
        const char* name;
        const char* pattern;
        std::string subject;
    } cases[] = {
        {"video list on a hostile line", "\" data-id=\"(.*?)\" data-video=\"(.*?)\">\n  ",
         "<ul>" + list + "\" data-video=\"x\n  </ul>"},
        {"a*ac", "a*ac", std::string(100'000, 'a') + "xc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegexObject re;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(re.RegexCreate(c.pattern, Text(c.subject)));
        EXPECT_EQ(re.MatchCount(), 0);
        EXPECT_EQ(re.SubMatchText(1, 1), Text());
        // Generous: the budget is seconds, the unbounded search took minutes.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
        // Both subjects contain an 'x', so this proves the same object succeeds after a run that
        // timed out.
        ASSERT_TRUE(re.RegexCreate("x", Text(c.subject)));
    }
}

TEST(RegexObject, ManyMatchesOnAHugeSubject) {
    std::string page;
    // Each entry starts with a two-byte GBK character, so the byte positions drift from character
    // counts.
    for (int i = 0; i < 50000; ++i) page += Gbk("中") .str() + "<i>" + std::to_string(i) + "</i>";
    RegexObject re;
    ASSERT_TRUE(re.RegexCreate("<i>(\\d+)</i>", page));
    ASSERT_EQ(re.MatchCount(), 50000);
    int pos = 0;
    EXPECT_EQ(re.SubMatchText(50000, 1), Text("49999"));
    re.MatchText(50000, &pos);
    // The position is a byte offset, so substr at it reads the matched text directly.
    EXPECT_EQ(page.substr(static_cast<size_t>(pos), 13), "<i>49999</i>");
}

}  // namespace
}  // namespace velmo
