// Charset conversion: round trips, the default character for what the
// target lacks or the source garbles, and unknown charset names.
#include <gtest/gtest.h>

#include <string>

#include "base/CodePage.h"

namespace velmo {
namespace {

TEST(CodePage, ConvertsBetweenUtf8AndGbk) {
    EXPECT_EQ(GbkFromUtf8("中").str(), "\xD6\xD0");
    EXPECT_EQ(Utf8FromGbk("\xD6\xD0"), "中");
    EXPECT_EQ(Utf8FromGbk(Gbk("解析出错！！！").str()), "解析出错！！！");
}

TEST(CodePage, DefaultCharacterForWhatCannotBeConverted) {
    struct Case {
        const char* utf8;
        const char* gbk;
    } cases[] = {
        {"a\xE0\xB8\x81" "b", "a?b"},        // Thai: GBK lacks it, one '?'
        {"a\xF0\x9F\x98\x80" "b", "a??b"},   // beyond the BMP: two UTF-16 units
        {"a\xFF" "b", "a?b"},                // an invalid byte
        {"a\xE4\xB8" "b", "a??b"},           // a cut-off sequence: one per byte
        {"\xE4\xB8\xAD\xE0\xB8\x81\xE4\xB8\xAD", "\xD6\xD0?\xD6\xD0"},
    };
    for (const Case& c : cases) EXPECT_EQ(GbkFromUtf8(c.utf8).str(), c.gbk) << c.utf8;
}

TEST(CodePage, UnknownCharsetNameGivesNothing) {
    EXPECT_FALSE(ConvertCharset("abc", "no-such-charset", "UTF-8").has_value());
    ASSERT_TRUE(ConvertCharset("abc", "ISO-8859-1", "UTF-8").has_value());
}

// Each length's first and last code point.
TEST(CodePage, AppendUtf8WritesEachLengthsBoundaries) {
    struct Case {
        char32_t c;
        const char* bytes;
    } cases[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x4E2D, "\xE4\xB8\xAD"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        std::string out = "<";
        AppendUtf8(out, c.c);
        EXPECT_EQ(out, std::string("<") + c.bytes) << std::hex << static_cast<uint32_t>(c.c);
    }
}

}  // namespace
}  // namespace velmo
