// Tests of the codecs and of the list-address decoder.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>
#include <string>

#include "base/CodePage.h"
#include "base/Pump.h"
#include "text/Codecs.h"
#include "text/ListAddress.h"
#include "text/TextOps.h"

namespace velmo {
namespace {

// A plain RFC 4648 encoder, to produce payloads for the decoder.
std::string Base64Encode(std::string_view in) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16 | static_cast<unsigned char>(in[i + 1]) << 8 |
                     static_cast<unsigned char>(in[i + 2]);
        out += {a[v >> 18], a[(v >> 12) & 63], a[(v >> 6) & 63], a[v & 63]};
    }
    if (in.size() - i == 1) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16;
        out += {a[v >> 18], a[(v >> 12) & 63], '=', '='};
    } else if (in.size() - i == 2) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16 | static_cast<unsigned char>(in[i + 1]) << 8;
        out += {a[v >> 18], a[(v >> 12) & 63], a[(v >> 6) & 63], '='};
    }
    return out;
}

// Installs a hook for the life of the object and restores the old one.
class ScopedPump {
public:
    explicit ScopedPump(PumpHook h) : old_(SetPumpHook(std::move(h))) {}
    ~ScopedPump() { SetPumpHook(std::move(old_)); }

private:
    PumpHook old_;
};

TEST(PercentDecode, Table) {
    struct Case {
        std::string in;
        bool utf8;
        std::string want;
    };
    const Case cases[] = {
        {"a%41b", false, "aAb"},
        {"%4a", false, "J"},
        {"a+b", false, "a+b"},
        {"ab%", false, "ab"},        // digits past the end read as 0: a zero byte adds nothing
        {"%2", false, " "},          // 0x2 * 16 + 0
        {"%00x", false, "x"},
        {"%zz", false, "\xDE"},      // (-2) * 16 + (-2) = -34, taken modulo 256
        {"%%41", false, "\xE4" "1"}, // '%' is no digit: (-2) * 16 + 4
        {"%E4%B8%AD", false, "\xE4\xB8\xAD"},
        {"%E4%B8%AD", true, "\xD6\xD0"},
        {"%e4%b8%ad%20x", true, "\xD6\xD0 x"},
        {"\xD6%41", false, "\xD6" "A"},  // bytes pass one by one, a '%' after a lead byte included
        {"", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PercentDecode(c.in, c.utf8).str(), c.want) << ::testing::PrintToString(c.in);
}

// Only a "%" with two hex digits is an escape; the rest stays, and %00 is
// a zero byte (a file name's reader refuses it afterwards).
TEST(PercentDecode, ValidEscapesOnly) {
    struct Case {
        std::string in;
        std::string want;
    } cases[] = {
        {"a%41b%4a", "aAbJ"},
        {"%zz%4%", "%zz%4%"},
        {"%%41", "%A"},
        {"ab%41", "abA"},
        {std::string("%00x"), std::string("\0x", 2)},
        {"%E4%B8%AD", "\xE4\xB8\xAD"},
        {"a+b", "a+b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PercentDecodeBytes(c.in, PercentEscapes::ValidOnly), c.want) << ::testing::PrintToString(c.in);
}

TEST(Utf8ToGbk, ValidInvalidAndUnmappable) {
    struct Case {
        const char* what;
        std::string in, want;
    };
    const Case cases[] = {
        {"ascii", "abc", "abc"},
        {"chinese", "\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4"},
        {"full-width space", "\xE3\x80\x80", "\xA1\xA1"},
        {"lone continuation byte", "a\x80" "b", "a?b"},
        {"cut-off sequence is one character", "a\xE4\xB8" "b", "a?b"},
        {"cut-off at the end", "a\xE4\xB8", "a?"},
        {"overlong form", "\xC0\x80", "??"},
        {"surrogate code point", "\xED\xA0\x80", "???"},
        {"beyond the BMP: two UTF-16 units", "a\xF0\x9F\x98\x80" "b", "a??b"},
        {"no code page 936 form (Thai)", "a\xE0\xB8\x81" "b\xE4\xB8\xAD", "a?b\xD6\xD0"},
        {"literal question marks kept", "?\xE0\xB8\x81?", "???"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToGbk(c.in).str(), c.want) << c.what;

    // Many unmappable characters among mappable ones: one '?' each, in place.
    std::string in, want;
    for (int i = 0; i < 5000; ++i) {
        in += "\xE0\xB8\x81\xE4\xB8\xAD\xC3\xA9x";  // Thai ko kai, 中, é (A8 A6), x
        want += "?\xD6\xD0\xA8\xA6x";
    }
    EXPECT_EQ(Utf8ToGbk(in).str(), want);
}

TEST(HexToInt, Table) {
    struct Case {
        std::string in;
        int64_t want;
    };
    const Case cases[] = {
        {"00ff", 255},
        {"00FF", 255},
        {"1G", 14},  // 1 * 16 + (-2)
        {"", 0},
        {"zz", -34},
        {"FFFFFFFFFFFFF", 0xFFFFFFFFFFFFFLL},  // 13 digits, exact
        {"FFFFFFFFFFFFFFFF", -1},               // 16 digits wrap
        {"10000000000000000", 0},               // 17 digits wrap past 2^64
        {"\xD6" "a", -34},  // a trail byte is not upper-cased, so 'a' there is no digit
    };
    for (const Case& c : cases) EXPECT_EQ(HexToInt(c.in), c.want) << ::testing::PrintToString(c.in);
}

TEST(Base64Decode, Table) {
    struct Case {
        const char* what;
        std::string in, want;
        bool strip;
    };
    const Case cases[] = {
        {"plain", "QUJD", "ABC", false},
        {"one pad", "QUI=", "AB", false},
        {"two pads", "QQ==", "A", false},
        {"unpadded fills with zero bytes", "QQ", std::string("A\0\0", 3), false},
        {"unpadded, stripped", "QQ", "A", true},
        {"spaces removed", "QU JD", "ABC", false},
        {"full-width space removed", "QU\xA1\xA1JD", "ABC", false},
        {"CR LF removed", "QUJD\r\nQUJD\r\n", "ABCABC", false},
        {"empty", "", "", false},
        {"only spaces", "   ", "", false},
        // A lone LF stays and stops the last group at its first place: the
        // group still yields three bytes from the carried values, then the
        // last four are dropped.
        {"lone LF at the end", "QUJD\n", "AB", false},
        // A bad byte mid-text spoils only its own group: 'Q','U','=' stop at
        // 3 with Q3 = 61 (the raw '='), Q4 = 0 (still the start value).
        {"bad byte mid-text", "QU=DQUJD", "AO@ABC", false},
        // Groups "\xD6\xD0QQ" and "==" both stop at their first byte: 0xD6 * 4
        // gives 'X', and the last group's stop index drops four bytes.
        {"high bytes are outside the alphabet", "\xD6\xD0QQ==", std::string("X\0", 2), false},
    };
    for (const Case& c : cases) EXPECT_EQ(Base64Decode(c.in, c.strip).str(), c.want) << c.what;
}

TEST(Base64Decode, AgreesWithRfcOnPaddedPayloads) {
    std::mt19937 rng(7);
    for (size_t len : {0u, 1u, 2u, 3u, 4u, 5u, 57u, 1000u, 4099u}) {
        std::string raw(len, '\0');
        for (char& c : raw) c = static_cast<char>(rng());
        std::string enc = Base64Encode(raw);
        EXPECT_EQ(Base64Decode(enc).str(), raw) << len;
        // Wrapped in CR LF lines of 76 characters, as mail and many APIs send it.
        std::string wrapped;
        for (size_t i = 0; i < enc.size(); i += 76) wrapped += enc.substr(i, 76) + "\r\n";
        EXPECT_EQ(Base64Decode(wrapped).str(), raw) << "wrapped " << len;
    }
}

TEST(Base64Decode, PumpsWhileWorkingAndIsReentrant) {
    int calls = 0;
    ScopedPump pump([&] { ++calls; });
    struct Case {
        size_t groups;
        int calls;
    };
    const int k = kBase64PumpGroups;
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{size_t(k), 1}, Case{size_t(k) + 1, 2}, Case{size_t(3 * k) - 5, 3}}) {
        calls = 0;
        Base64Decode(std::string(c.groups * 4, 'A'));
        EXPECT_EQ(calls, c.calls) << c.groups << " groups";
    }

    // A control event run from the pump may decode again, nested.
    const std::string payload = Base64Encode(std::string(3 * 5000, 'x'));
    std::string nested;
    int depth = 0;
    ScopedPump reentrant([&] {
        if (depth++ == 0) nested = Base64Decode(Base64Encode("inner")).str();
        --depth;
    });
    EXPECT_EQ(Base64Decode(payload).str(), std::string(3 * 5000, 'x'));
    EXPECT_EQ(nested, "inner");
}

TEST(TextCrc32, CheckValues) {
    EXPECT_EQ(TextCrc32("123456789"), static_cast<int32_t>(0xCBF43926u));
    EXPECT_EQ(ToText(TextCrc32("123456789")).str(), "-873187034");
    EXPECT_EQ(TextCrc32(""), 0);
    EXPECT_EQ(TextCrc32("a"), static_cast<int32_t>(0xE8B7BE43u));
    EXPECT_EQ(TextCrc32("The quick brown fox jumps over the lazy dog"), 0x414FA339);
    EXPECT_EQ(TextCrc32("\xD6\xD0"), TextCrc32(Gbk("中")));
}

TEST(Random, RangesAndDigits) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        EXPECT_EQ(RandomInt(5, 5), 5);
        int v = RandomInt(0, 9);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 9);
        seen.insert(v);
        int wide = RandomInt(1, 0);  // high 0 means INT_MAX; only 15 bits reach the result
        ASSERT_GE(wide, 1);
        ASSERT_LE(wide, 32768);
        int full = RandomInt(INT_MIN, INT_MAX);  // the range wraps to 2^32
        ASSERT_GE(full, INT_MIN);
        ASSERT_LE(full, INT_MIN + 32767);
    }
    EXPECT_GT(seen.size(), 1u) << "the counter must change between calls";

    struct Case {
        int count, kind;
        const char* allowed;
    };
    for (Case c : {Case{16, 0, "0123456789"}, Case{3, 1, "13579"}, Case{3, 2, "02468"}, Case{40, -7, "02468"}}) {
        std::string d = RandomDigits(c.count, c.kind).str();
        EXPECT_EQ(d.size(), static_cast<size_t>(c.count));
        EXPECT_EQ(d.find_first_not_of(c.allowed), std::string::npos) << d;
    }
    EXPECT_EQ(RandomDigits(0, 0).str(), "");
    EXPECT_EQ(RandomDigits(INT_MIN, 1).str(), "");
}

TEST(ListAddress, Decode) {
    struct Case {
        const char* what;
        std::string value, want;
    };
    const std::string clean = Base64Encode("/media/clip-0001.mp4");  // L21lZGlhL2NsaXAtMDAwMS5tcDQ=
    const Case cases[] = {
        {"worked example", "ED41L21lZXYZGlhL2NsaXAtMDAwMS5tQqcDQ=", "/media/clip-0001.mp4"},
        {"lower-case header", "ed41L21lZXYZGlhL2NsaXAtMDAwMS5tQqcDQ=", "/media/clip-0001.mp4"},
        // Header 3600 reversed is 0x63 = 99: d1 = d2 = 9 and d3 = d4 = 0, so
        // the second cut removes nothing; the first removes "ZZZZZZZZZ".
        {"short decimal value", "3600" + clean.substr(0, 9) + "ZZZZZZZZZ" + clean.substr(9), "/media/clip-0001.mp4"},
        // d1..d4 = 2, 1, 0, 0: the junk "!" after byte 2 goes, and so does every later "!".
        {"junk repeated later", "4380" + clean.substr(0, 2) + "!" + clean.substr(2, 5) + "!" + clean.substr(7),
         "/media/clip-0001.mp4"},
        {"four bytes", "ED41", ""},
        {"shorter", "E", ""},
        {"empty", "", ""},
        // Non-hex header: "zzzz" gives -8738; the "-" sign reads as d1 = 0,
        // then d2, d3, d4 = 8, 7, 3.
        {"non-hex header", "zzzz########" + clean.substr(0, 21) + "~~~" + clean.substr(21),
         "/media/clip-0001.mp4"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeListAddress(c.value).str(), c.want) << c.what;
}

TEST(ListAddress, CutSegment) {
    struct Case {
        std::string s;
        int pos, length;
        std::string want;
    };
    const Case cases[] = {
        {"abXYcdXYe", 2, 2, "abcde"},  // every later occurrence of the junk goes too
        {"abXYcd", 0, 2, "XYcd"},      // junk "ab" at the very start
        {"abcd", 3, 5, "abc"},
        {"abcd", 4, 1, "abcd"},        // pos at the end: nothing to cut
        {"abcd", -1, 2, "abcd"},
        {"abcd", 1, 0, "abcd"},
        {"abcd", 1, -3, "abcd"},
        {"abcd", INT_MAX, INT_MAX, "abcd"},
        {"abcd", INT_MIN, INT_MAX, "abcd"},
        {"abcd", 1, INT_MAX, "a"},
        {"aXx", 1, 1, "ax"},           // the junk is removed with exact case
        {"", 0, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutSegment(c.s, c.pos, c.length).str(), c.want) << c.s << " " << c.pos << " " << c.length;
}

}  // namespace
}  // namespace velmo
