// The player's small helpers: the extension, the whole-number test, the
// byte-wise cut, the title decoder, and the script steps (checked against
// the script engine's own unescape and encodeURIComponent).
#include <gtest/gtest.h>

#include <string>

#include "PlayerRig.h"
#include "TovkEncoder.h"
#include "player/core/AddressForms.h"
#include "player/core/ScriptHelpers.h"
#include "player/core/UrlDecode.h"
#include "script/ScriptObject.h"

namespace velmo::player::test {
namespace {

TEST(PlayerHelpers, UrlExtensionLowerCasesOnlyWithAQuery) {
    const std::pair<const char*, const char*> cases[] = {
        {"a/b/c.FLV", "FLV"}, {"a/b/c.FLV?x=1", "flv"}, {"noext", "noext"},   {"a.b/c", "b/c"},
        {"x.mp3|", "mp3|"},   {"end.", ""},             {"a.MP4?v=1.5", "5"}, {"http://h/p?x.Y", "Y"}};
    for (auto [address, ext] : cases) EXPECT_EQ(UrlExtension(address).str(), ext) << address;
}

TEST(PlayerHelpers, WholeNumbersAreExactlyTheirDecimalForm) {
    for (const char* yes : {"12", "0", "-5", "12345", "2147483647"}) EXPECT_TRUE(IsWholeNumber(yes)) << yes;
    for (const char* no : {"007", "12a", "", "012345", " 1", "+1", "99999999999", "1.0"})
        EXPECT_FALSE(IsWholeNumber(no)) << no;
}

TEST(PlayerHelpers, BytesBetweenComparesBytesWithLetterCase) {
    const Bytes info(std::string("xx\0HTTP://a.FLV http://host/v/1.flv.flv", 39));
    EXPECT_EQ(BytesBetween(info, "http://", ".flv").str(), "host/v/1");
    EXPECT_TRUE(BytesBetween(info, "nope", ".flv").empty());
    EXPECT_TRUE(BytesBetween(info, "http://", ".mp4").empty());
    // A zero byte inside cuts the text, as a Text never holds one.
    EXPECT_EQ(BytesBetween(Bytes(std::string("<a\0b>", 5)), "<", ">").str(), "a");
}

struct DecodeCase {
    const char* name;
    std::string in;
    std::string out;  // GBK bytes
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class UrlDecodeRules : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(UrlDecodeRules, Decodes) { EXPECT_EQ(URLDecode(GetParam().in).str(), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(
    PlayerHelpers, UrlDecodeRules,
    ::testing::Values(
        DecodeCase{"PlusIsASpace", "a+b+c", "a b c"},
        DecodeCase{"NoPercentUnchanged", "plain.flv", "plain.flv"},
        DecodeCase{"TooShort", "%4", "%4"},
        DecodeCase{"Ascii", "abc%41%2fdef", "abcA/def"},
        DecodeCase{"InvalidEscapeDropsThePercent", "x%zzy%", "xzzy"},
        DecodeCase{"ControlByteDropsThePercent", "a%0Ab", "a0Ab"},
        DecodeCase{"Utf8Definite", "%E6%B5%8B%E8%AF%95.flv", Gbk("测试.flv").str()},
        DecodeCase{"Utf8LowerCaseHex", "/%e6%b5%8b", Gbk("/测").str()},
        DecodeCase{"GbkPairs", "%C4%E3%BA%C3", Gbk("你好").str()},
        DecodeCase{"OpenStaysGbk", "x%C3%A9", "x\xC3\xA9"},
        DecodeCase{"OpenThenUtf8RestartsAsUtf8", "%C3%A9%E6%B5%8B", Gbk("é测").str()},
        DecodeCase{"OpenThenNotUtf8RestartsAsGbk", "%C3%A9%B2%E2", "\xC3\xA9\xB2\xE2"},
        DecodeCase{"BrokenUtf8SequenceGivesNothing", "%E6%B5%8B%E8%AF!", Gbk("测").str() + "!"},
        DecodeCase{"GbkSecondByteFromTheNextCharacter", "x%B2ay", "x\xB2" "ay"},
        DecodeCase{"LeadingPercentTakesTheCharacterTwoFurther", "%B2xay", "\xB2" "yy"},
        DecodeCase{"NoGbkCharacterBecomesTheDefault", "x%B2%01y", "x?y"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerHelpers, TovkPayloadsDecodeThroughTheStoredAlphabetAndUnescape) {
    EXPECT_EQ(DecodeTovkPayload(TovkEncode(Padding::Yes, "http%3A//h/a.flv")).str(), "http://h/a.flv");
    EXPECT_EQ(DecodeTovkPayload(TovkEncode(Padding::Yes, "http://h/%u6D4B.mp4")).str(), "http://h/" + Gbk("测").str() + ".mp4");
    EXPECT_EQ(DecodeTovkPayload(TovkEncode(Padding::Yes, "ab")).str(), "ab");  // a final group of three characters
    EXPECT_EQ(DecodeTovkPayload(TovkEncode(Padding::Yes, "a")).str(), "a");    // of two
    EXPECT_EQ(DecodeTovkPayload("").str(), "");
    // Any byte outside letters, digits and "=" leaves the payload as it is.
    for (const char* undecodable : {"ab+c", "ab/c", "a-b", "abc d"})
        EXPECT_EQ(DecodeTovkPayload(undecodable).str(), undecodable);
}

TEST(PlayerHelpers, ChannelHexIsTwoDigitsPerCharacterAndTheSuffix) {
    EXPECT_EQ(TYJIa("[c]1").str(), "5B635D31QWPLMZRTXKBYHD47");
    EXPECT_EQ(TYJIa("").str(), "QWPLMZRTXKBYHD47");
    EXPECT_EQ(TYJIa(Gbk("测")).str(), "E2QWPLMZRTXKBYHD47");  // the code's low byte
}

// The texts reach the helpers as values: quotes, backslashes and script
// syntax are data, and the answers match the script engine's own functions
// called with the same values.
TEST(PlayerHelpers, UnescapeAndEncodeURIComponentTreatScriptSyntaxAsData) {
    ScriptObject script;
    script.Language(0);
    const std::string cases[] = {"it's", "a\\b", "');x=1;//", "\"q\"", "%u6D4B%41%zz%u12%", "100%",
                                 Gbk("歌名 - 歌手").str(), "a b&c=d/e?f#g", "-_.!~*'()"};
    for (const std::string& c : cases) {
        EXPECT_EQ(JsUnescape(c).str(), script.Run("unescape", Text(c)).str()) << c;
        EXPECT_EQ(EncodeURIComponent(c).str(), script.Run("encodeURIComponent", Text(c)).str()) << c;
    }
    EXPECT_EQ(EncodeURIComponent("');x=1;//").str(), "')%3Bx%3D1%3B%2F%2F");
    EXPECT_EQ(JsUnescape("a\\b'%27").str(), "a\\b''");
    EXPECT_EQ(EncodeURIComponent(Gbk("测")).str(), "%E6%B5%8B");
}

}  // namespace
}  // namespace velmo::player::test
