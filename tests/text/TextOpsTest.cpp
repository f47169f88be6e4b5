// Tests of the text, byte and number operations and TextBetween, including a
// differential check of the fast searches against a plain character walk.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "text/ReferenceWalk.h"
#include "text/TextOps.h"

namespace velmo {
namespace {

using namespace reference;

// Two GBK characters: 中 (D6 D0) and 文 (CE C4); the full-width space A1 A1.
const std::string kZhong = "\xD6\xD0";
const std::string kWen = "\xCE\xC4";
const std::string kWideSpace = "\xA1\xA1";

std::vector<std::string> Strings(const ValueList<Text>& items) {
    std::vector<std::string> out;
    for (const Text& t : items) out.push_back(t.str());
    return out;
}

// Texts of bytes that make the walk interesting: letters of both cases, lead
// bytes whose trail may be a letter, the full-width space, a delimiter.
std::string RandomText(std::mt19937& rng, size_t maxLen) {
    static const char kPool[] = {'a', 'A', 'b', 'B', ',', ' ', '\x81', '\xA1', '\xD6', '\x41'};
    std::uniform_int_distribution<size_t> len(0, maxLen);
    std::uniform_int_distribution<size_t> pick(0, sizeof kPool - 1);
    std::string s(len(rng), ' ');
    for (char& c : s) c = kPool[pick(rng)];
    return s;
}

TEST(TextSearchDifferential, FastSearchesAgreeWithPlainWalk) {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> pos(-2, 24);
    std::uniform_int_distribution<int> cnt(-2, 3);
    for (int round = 0; round < 20000; ++round) {
        std::string t = RandomText(rng, 20);
        std::string sub = RandomText(rng, 3);
        std::string rep = RandomText(rng, 2);
        int start = pos(rng);
        int count = cnt(rng);
        bool fold = round & 1;
        SCOPED_TRACE(::testing::Message() << "t=" << ::testing::PrintToString(t)
                                          << " sub=" << ::testing::PrintToString(sub) << " start=" << start);
        ASSERT_EQ(FindText(t, sub, start, fold), RefFind(t, sub, start, fold));
        ASSERT_EQ(FindTextReverse(t, sub, start, fold), RefFindReverse(t, sub, start, fold));
        ASSERT_EQ(FindTextReverse(t, sub, INT_MAX, fold), RefFindReverse(t, sub, INT_MAX, fold));
        ASSERT_EQ(ReplaceText(t, sub, rep, start, count, !fold).str(),
                  RefReplace(t, sub, rep, start, count, fold));
        ASSERT_EQ(Strings(SplitText(t, sub, count)), RefSplit(t, sub, count));
    }
}

// A long run of double-byte characters makes the fast search decide the
// character start from far away; it must agree with the walk everywhere.
TEST(TextSearchDifferential, LongDoubleByteRuns) {
    std::string t;
    for (int i = 0; i < 500; ++i) t += "\xB0\xA1\xA1\xB0";  // 啊 then a pair whose bytes swap roles
    t += "\xA1";                                            // a lone lead byte at the end
    for (std::string sub : {std::string("\xA1\xB0"), std::string("\xB0\xA1"), std::string("\xA1"),
                            std::string("\xA1\xA1")}) {
        for (int start : {1, 2, 3, 1000, 1001, 2001}) {
            EXPECT_EQ(FindText(t, sub, start), RefFind(t, sub, start, false)) << start;
            EXPECT_EQ(FindTextReverse(t, sub, start), RefFindReverse(t, sub, start, false)) << start;
        }
        EXPECT_EQ(FindTextReverse(t, sub), RefFindReverse(t, sub, INT_MAX, false));
        EXPECT_EQ(ReplaceText(t, sub, "x").str(), RefReplace(t, sub, "x", 1, -1, true));
    }
}

// ---------------------------------------------------------------------------

TEST(TextPieces, LeftRightMid) {
    struct Case {
        const char* what;
        Text got;
        const char* want;
    };
    const Text abc("abc");
    const Case cases[] = {
        {"left 2", TextLeft(abc, 2), "ab"},
        {"left beyond", TextLeft(abc, 10), "abc"},
        {"left -1", TextLeft(abc, -1), ""},
        {"left INT_MIN", TextLeft(abc, INT_MIN), ""},
        {"left INT_MAX", TextLeft(abc, INT_MAX), "abc"},
        {"right 2", TextRight(abc, 2), "bc"},
        {"right 0", TextRight(abc, 0), ""},
        {"right INT_MAX", TextRight(abc, INT_MAX), "abc"},
        {"mid 0,2", TextMid(abc, 0, 2), ""},
        {"mid 2,10", TextMid(abc, 2, 10), "bc"},
        {"mid 3,1", TextMid(abc, 3, 1), "c"},
        {"mid 4,1", TextMid(abc, 4, 1), ""},
        {"mid 2,0", TextMid(abc, 2, 0), ""},
        {"mid INT_MAX,INT_MAX", TextMid(abc, INT_MAX, INT_MAX), ""},
        {"mid 1,INT_MAX", TextMid(abc, 1, INT_MAX), "abc"},
        {"mid of empty", TextMid(Text(), 1, 1), ""},
        // Plain byte counts: a double-byte character may be cut in two.
        {"mid cuts a character", TextMid(Text(kZhong + kWen), 2, 2), "\xD0\xCE"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got.str(), c.want) << c.what;
    EXPECT_EQ(TextLength(Text()), 0);
    EXPECT_EQ(TextLength(Text(kZhong + "a")), 3);
}

TEST(TextFind, Table) {
    struct Case {
        std::string t, sub;
        int start;
        bool ignoreCase;
        int want;
    };
    const Case cases[] = {
        {"abcabc", "c", 4, false, 6},
        {"abc", "c", 4, false, -1},
        {"abc", "c", INT_MAX, false, -1},
        {"abc", "a", INT_MIN, false, 1},
        {"abc", "a", 0, false, 1},
        {"ABC", "b", 1, true, 2},
        {"ABC", "b", 1, false, -1},
        {"abc", "", 1, false, 1},
        {"abc", "", 3, false, 1},  // an empty sub reports position 1
        {"abc", "", 4, false, -1},
        {"", "", 1, false, -1},
        {"", "a", 1, false, -1},
        {"ab", "abc", 1, false, -1},
        // Only the 26 ASCII letters fold; '[' and '{' are not the same.
        {"a[", "A{", 1, true, -1},
        // A match is never tried on the trail byte of a double-byte character.
        {kZhong + kWen, "\xD0\xCE", 1, false, -1},
        {"a" + kZhong + kWen, "\xD0\xCE", 1, false, -1},
        // ...but the walk is counted from start: started on a trail byte, it sees it as a start.
        {kZhong + kWen, "\xD0\xCE", 2, false, 2},
        // 0x81 0x61 is one character; the 'a' in it is no match, the next one is.
        {"\x81" "aa", "a", 1, false, 3},
        // The case rule is byte-wise: a trail byte in the letter range folds.
        {"\x81" "A", "\x81" "a", 1, true, 1},
        {"\x81" "A", "\x81" "a", 1, false, -1},
        // A lead byte that is the last byte is tried as a character start.
        {"a\x81", "\x81", 1, false, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindText(c.t, c.sub, c.start, c.ignoreCase), c.want)
            << ::testing::PrintToString(c.t) << " / " << ::testing::PrintToString(c.sub) << " from " << c.start;
}

TEST(TextFind, NeverMatchesAtAnEvenPositionOfDoubleByteText) {
    std::string t;
    for (int i = 0; i < 64; ++i) t += (i % 2 ? kZhong : kWen);
    // Every pair of bytes straddling two characters is a candidate that must be skipped.
    for (const std::string& sub : {std::string("\xD0\xCE"), std::string("\xC4\xD6")}) {
        EXPECT_EQ(FindText(t, sub), -1);
        EXPECT_EQ(FindTextReverse(t, sub), -1);
        EXPECT_EQ(ReplaceText(t, sub, "x").str(), t);
    }
    EXPECT_EQ(FindText(t, kZhong), 3);
    EXPECT_EQ(FindTextReverse(t, kWen), 125);
}

TEST(TextFind, Reverse) {
    struct Case {
        std::string t, sub;
        int end;
        bool ignoreCase;
        int want;
    };
    const Case cases[] = {
        {"abcabc", "bc", INT_MAX, false, 5},
        {"abcabc", "bc", 7, false, 5},
        {"abcabc", "bc", 6, false, 2},  // must lie wholly before end
        {"abcabc", "bc", 1, false, -1},
        {"abcabc", "bc", INT_MIN, false, -1},
        {"abcabc", "BC", INT_MAX, true, 5},
        {"abcabc", "BC", INT_MAX, false, -1},
        {"aaa", "aa", INT_MAX, false, 2},  // overlapping matches count
        {"abc", "", INT_MAX, false, 1},
        {"abc", "", 2, false, 1},
        {"", "", INT_MAX, false, -1},
        {kZhong + "a", "\xD0", INT_MAX, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindTextReverse(c.t, c.sub, c.end, c.ignoreCase), c.want)
            << ::testing::PrintToString(c.t) << " / " << ::testing::PrintToString(c.sub) << " end " << c.end;
}

TEST(TextReplace, Table) {
    struct Case {
        std::string t, sub, rep;
        int start, count;
        bool caseSensitive;
        std::string want;
    };
    const Case cases[] = {
        {"a-b-c", "-", "+", 1, kAll, false, "a+b+c"},
        {"a-b-c", "-", "", 1, kAll, false, "abc"},
        {"a-b-c", "-", "+", 1, 1, false, "a+b-c"},
        {"a-b-c", "-", "+", 1, 0, false, "a-b-c"},
        {"a-b-c", "-", "+", 1, -7, false, "a+b+c"},  // any negative count means all
        {"a-b-c", "-", "+", 3, kAll, false, "a-b+c"},
        {"a-b-c", "-", "+", INT_MIN, kAll, false, "a+b+c"},
        {"a-b-c", "-", "+", 6, kAll, false, "a-b-c"},
        {"a-b-c", "", "+", 1, kAll, false, "a-b-c"},
        {"", "-", "+", 1, kAll, false, ""},
        // Case is ignored unless asked for.
        {"aAa", "a", "x", 1, kAll, false, "xxx"},
        {"aAa", "a", "x", 1, kAll, true, "xAx"},
        // No overlaps, and the inserted text is not searched again.
        {"aaaa", "aa", "b", 1, kAll, true, "bb"},
        {"aa", "a", "aa", 1, kAll, true, "aaaa"},
        // Double-byte characters are stepped over.
        {kZhong + kWen, "\xD0\xCE", "x", 1, kAll, true, kZhong + kWen},
        {kZhong + "a" + kZhong, kZhong, "z", 1, kAll, true, "zaz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceText(c.t, c.sub, c.rep, c.start, c.count, c.caseSensitive).str(), c.want)
            << ::testing::PrintToString(c.t) << " / " << ::testing::PrintToString(c.sub);
}

TEST(TextSplit, Table) {
    using V = std::vector<std::string>;
    struct Case {
        std::string t, d;
        int maxItems;
        V want;
    };
    const Case cases[] = {
        {"a,,b,", ",", kAll, {"a", "", "b"}},
        {",a", ",", kAll, {"", "a"}},
        {"", ",", kAll, {}},
        {"abc", "", kAll, {"abc"}},
        {"abc", ",", kAll, {"abc"}},
        {",", ",", kAll, {""}},
        {"a,b,c", ",", 2, {"a", "b"}},
        {"a,b", ",", 2, {"a", "b"}},
        {"a,b,c", ",", 1, {"a"}},
        {"a,b,c", ",", 0, {}},
        {"a,b,c", ",", INT_MIN, {}},
        {"a,b,c", ",", INT_MAX, {"a", "b", "c"}},
        {"a<>b<>", "<>", kAll, {"a", "b"}},
        // The delimiter is compared exactly.
        {"aXbxc", "x", kAll, {"aXb", "c"}},
        // A trail byte equal to the delimiter does not split.
        {"\x81,a,b", ",", kAll, {"\x81,a", "b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Strings(SplitText(c.t, c.d, c.maxItems)), c.want)
            << ::testing::PrintToString(c.t) << " max " << c.maxItems;
    EXPECT_EQ(Strings(SplitText("x,y")), (V{"x", "y"}));  // comma by default
}

TEST(TextSpaces, TrimAndRemove) {
    struct Case {
        std::string in, trimmed, removed;
    };
    const Case cases[] = {
        {"  a b  ", "a b", "ab"},
        {"a b\r\nc", "a b\r\nc", "ab\r\nc"},
        {"\ta ", "\ta", "\ta"},
        {kWideSpace + "a" + kWideSpace + "b" + kWideSpace, "a" + kWideSpace + "b", "ab"},
        {"   ", "", ""},
        {kWideSpace, "", ""},
        {"", "", ""},
        // Characters D6 A1 and A1 20: neither the A1 A1 nor the 0x20 is a space here.
        {"\xD6\xA1\xA1 ", "\xD6\xA1\xA1 ", "\xD6\xA1\xA1 "},
        {"a \xA1", "a \xA1", "a\xA1"},  // a lone lead byte at the end is no space
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrimText(c.in).str(), c.trimmed) << ::testing::PrintToString(c.in);
        EXPECT_EQ(RemoveSpaces(c.in).str(), c.removed) << ::testing::PrintToString(c.in);
    }
}

TEST(TextChars, CaseAndCodes) {
    // Double-byte characters are left alone, trail bytes in the letter range included.
    EXPECT_EQ(ToUpper("ab\x81" "a[z").str(), "AB\x81" "a[Z");
    EXPECT_EQ(ToLower("AB\x81" "A@Z").str(), "ab\x81" "A@z");
    EXPECT_LT(CharCode(kZhong), 0);
    EXPECT_EQ(CharCode(kZhong), -42);  // 0xD6 as a signed byte
    EXPECT_EQ(CharCode("a", 5), 0);
    EXPECT_EQ(CharCode("a", 0), 0);
    EXPECT_EQ(CharCode("ab", 2), 'b');
    EXPECT_EQ(CharFromCode(0).str(), "");
    EXPECT_EQ(CharFromCode(256).str(), "");
    EXPECT_EQ(CharFromCode(321).str(), "A");
    EXPECT_EQ(CharFromCode(-42).str(), "\xD6");
    EXPECT_EQ(CharFromCode(INT_MIN).str(), "");
    EXPECT_EQ(BlankText(3).str(), "   ");
    EXPECT_EQ(BlankText(0).str(), "");
    EXPECT_EQ(BlankText(INT_MIN).str(), "");
    EXPECT_EQ(ConcatText("a", "", "b", "c").str(), "abc");
}

TEST(TextCompare, OrderAndCase) {
    EXPECT_EQ(CompareText("a", "a"), 0);
    EXPECT_EQ(CompareText("a", "ab"), -1);
    EXPECT_EQ(CompareText("b", "ab"), 1);
    EXPECT_EQ(CompareText("\x81", "a"), 1);  // bytes compare unsigned
    EXPECT_EQ(CompareText("", ""), 0);
    EXPECT_EQ(CompareTextCase("ABC", "abc", false), 0);
    EXPECT_NE(CompareTextCase("ABC", "abc", true), 0);
    // A trail byte is part of its character and never folds.
    EXPECT_NE(CompareTextCase("\x81" "A", "\x81" "a", false), 0);
    EXPECT_LT(CompareTextCase("ab", "abc", false), 0);
    EXPECT_GT(CompareTextCase(kZhong, "z", false), 0);
}

TEST(TextNumbers, ToIntToNumberToText) {
    struct IntCase {
        std::string t;
        int want;
    };
    const IntCase ints[] = {
        {"12ab", 12},
        {"", 0},
        {"abc", 0},
        {"  -42", -42},
        {"\t+7", 7},
        {"-", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"-2147483648", INT_MIN},
        {"2147483647", INT_MAX},
        // Full-width digits, sign and space read as their ASCII forms: "　－１２" (A1A1 A3AD A3B1 A3B2).
        {kWideSpace + "\xA3\xAD\xA3\xB1\xA3\xB2", -12},
        {kZhong + "1", 0},
    };
    for (const IntCase& c : ints) EXPECT_EQ(ToInt(Text(c.t)), c.want) << ::testing::PrintToString(c.t);

    struct NumCase {
        std::string t;
        double want;
    };
    const NumCase nums[] = {
        {"3.5x", 3.5}, {"-1e3", -1000}, {"2e", 2}, {"2e+", 2}, {".5", 0.5}, {"abc", 0},
        {"inf", 0},    {"nan", 0},      {"0x10", 0}, {"\xA3\xB3\xA3\xAE\xA3\xB5", 3.5},
    };
    for (const NumCase& c : nums) EXPECT_DOUBLE_EQ(ToNumber(Text(c.t)), c.want) << c.t;
    EXPECT_TRUE(std::isinf(ToNumber("1e999")));

    EXPECT_EQ(TruncateToInt(3.9), 3);
    EXPECT_EQ(TruncateToInt(-3.9), -3);
    EXPECT_EQ(TruncateToInt(1e300), INT_MAX);
    EXPECT_EQ(TruncateToInt(-1e300), INT_MIN);
    EXPECT_EQ(TruncateToInt(std::nan("")), 0);
    EXPECT_EQ(ToInt(-3.9), -3);
    EXPECT_EQ(ToInt(int64_t{0x1'0000'0005}), 5);
    EXPECT_EQ(ToInt(int64_t{0xFFFF'FFFF}), -1);

    EXPECT_EQ(ToText(-5).str(), "-5");
    EXPECT_EQ(ToText(0).str(), "0");
    EXPECT_EQ(ToText(INT_MIN).str(), "-2147483648");
    EXPECT_EQ(ToText(INT64_MIN).str(), "-9223372036854775808");
    EXPECT_EQ(ToText(Bytes(std::string("A\0B", 3))).str(), "A");
    EXPECT_EQ(ToText(Bytes(std::string("AB"))).str(), "AB");

    EXPECT_EQ(IntegerDivide(7, 4), 1);
    EXPECT_EQ(IntegerDivide(-7, 4), -1);
    EXPECT_EQ(Modulo(-7, 4), -3);
    EXPECT_EQ(Modulo(7, 0), 0);  // defined, though no rule divides by zero
}

TEST(BytesOps, Table) {
    const Bytes b(std::string("a\0bc\0", 5));
    EXPECT_EQ(BytesLength(b), 5);
    EXPECT_EQ(BytesLeft(b, 2).str(), std::string("a\0", 2));
    EXPECT_EQ(BytesLeft(b, -1).str(), "");
    EXPECT_EQ(BytesRight(b, 3).str(), std::string("bc\0", 3));
    EXPECT_EQ(BytesRight(b, INT_MAX), b);
    EXPECT_EQ(BytesMid(b, -5, 2).str(), std::string("a\0", 2));  // start clamped to 1
    EXPECT_EQ(BytesMid(b, 99, 2).str(), "");
    EXPECT_EQ(BytesMid(b, 3, INT_MAX).str(), std::string("bc\0", 3));
    EXPECT_EQ(BytesMid(b, 3, 0).str(), "");
    EXPECT_EQ(FindBytes(b, Bytes(std::string("\0", 1))), 2);
    EXPECT_EQ(FindBytes(b, Bytes(std::string("\0", 1)), 3), 5);
    EXPECT_EQ(FindBytes(b, Bytes()), -1);
    EXPECT_EQ(FindBytes(b, Bytes(std::string("a")), INT_MAX), -1);
    EXPECT_EQ(BlankBytes(3).str(), std::string(3, '\0'));
    EXPECT_TRUE(BlankBytes(INT_MIN).empty());
    EXPECT_EQ(ConcatBytes(Bytes(), b, Bytes()).str(), b.str());
    EXPECT_EQ(CompareBytes(Bytes(std::string("ab")), Bytes(std::string("ac")), 1), 0);
    EXPECT_EQ(CompareBytes(Bytes(std::string("ab")), Bytes(std::string("ac")), 2), -1);
    EXPECT_EQ(CompareBytes(Bytes(std::string("\xff")), Bytes(std::string("a")), 1), 1);
    EXPECT_EQ(CompareBytes(b, Bytes(), 0), 0);
    EXPECT_EQ(ToBytes(Text("hi")).str(), "hi");
    EXPECT_EQ(ToBytes(ValueList<uint8_t>{1, 0, 2}).str(), std::string("\1\0\2", 3));

    const Bytes le(std::string("\x01\x02\x03\x04\xff", 5));
    EXPECT_EQ(BytesGetInt32(le), 0x04030201);
    EXPECT_EQ(BytesGetInt32(le, 3), static_cast<int32_t>(0x0000ff0403));  // missing bytes are zero
    EXPECT_EQ(BytesGetInt32(le, 2), static_cast<int32_t>(0xff040302));
    EXPECT_EQ(BytesGetInt32(le, INT_MAX), 0);
    EXPECT_EQ(BytesGetInt32(le, INT_MIN), 0);
    EXPECT_EQ(BytesGetText(b, 3).str(), "bc");
    EXPECT_EQ(BytesGetText(b, 0).str(), "");
    EXPECT_EQ(BytesGetText(b, 6).str(), "");
}

TEST(TextBetween, Table) {
    struct Case {
        std::string source, left, right;
        int start;
        bool ignoreCase;
        std::string want;
    };
    const std::string quote = QuoteMarker;
    const Case cases[] = {
        {"a\"b\"c", quote, quote, 0, false, "b"},
        {"x=\"v\";", "x=" + quote, quote + ";", 0, false, "v"},
        {"xAy", "x", "y", 0, false, "A"},
        {"xy", "x", "y", 0, false, ""},
        {"xAy", "z", "y", 0, false, ""},
        {"xAy", "x", "z", 0, false, ""},
        {"[a]1[/a][a]2[/a]", "[a]", "[/a]", 0, false, "1"},
        {"[a]1[/a][a]2[/a]", "[a]", "[/a]", 2, false, "2"},
        {"abc;d", "", ";", 0, false, "abc"},
        {"abc;d", "a", "", 0, false, ""},
        {"", "", "", 0, false, ""},
        {"<B>x</b>", "<b>", "</B>", 0, true, "x"},
        {"<B>x</b>", "<b>", "</B>", 0, false, ""},
        {"aXa", "a", "a", 0, false, "X"},   // the right marker never overlaps the left
        {"aa", "a", "a", 0, false, ""},
        {"xAy", "x", "y", INT_MAX, false, ""},
        {"xAy", "x", "y", INT_MIN, false, "A"},
        {"k=" + kZhong + "=", "=", "=", 0, false, kZhong},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextBetween(c.source, c.left, c.right, c.start, c.ignoreCase).str(), c.want)
            << ::testing::PrintToString(c.source) << " [" << c.left << "][" << c.right << "]";
    EXPECT_EQ(std::string(QuoteMarker), Gbk("#引号").str());
}

}  // namespace
}  // namespace velmo
