// The stored site script: JiamiEncode and RunJiami are inverses, and the
// script behaves on arguments no page would send.
#include <gtest/gtest.h>

#include "script/PrintText.h"

#include "base/CodePage.h"
#include "platform/Components.h"
#include "script/JiamiEncoder.h"
#include "script/ScriptObject.h"

namespace velmo {
namespace {

TEST(Jiami, StoredScriptDefinesJiami) {
    const Text& script = JiamiScript();
    EXPECT_EQ(script.str().rfind("function jiami(a,b){\n", 0), 0u);
    ScriptObject s;
    ASSERT_TRUE(s.ExecuteStatement(script));
    EXPECT_EQ(s.Eval("typeof jiami + ':' + jiami.length"), Text("function:2"));
}

TEST(Jiami, DecodesWhatTheEncoderProduces) {
    struct Case {
        Text plain, key;
    } cases[] = {
        {"2019/03/144459", "1a2b3c"},
        {"mp3/2020/0608/a.mp3", "k"},
        {"long/" + std::string(300, 'x') + "/end", "0123456789abcdefghij"},
        {Gbk("歌曲/中文名字 dj串烧"), "key"},
        {"abc", Gbk("中文钥匙")},
        {Gbk("全角＋符号：“引号”"), Gbk("键")},
        {"'\");\\", "'\");\\"},
        {"no key", ""},
        {"", "k"},
    };
    const int before = ComponentScopeDepth();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain.str() + " / " + c.key.str());
        const Text a = JiamiEncode(c.plain, c.key);
        EXPECT_EQ(RunJiami(a, c.key), c.plain);
        if (!c.plain.empty()) {
            EXPECT_NE(a, c.plain);
        }
    }
    EXPECT_EQ(ComponentScopeDepth(), before);
}

TEST(Jiami, EncodingIsFixed) {
    // Pages made by the demo site and by earlier runs carry these values.
    EXPECT_EQ(JiamiEncode("2019/03/144459", "abc"), Text("UFhDQFJ1f3lpFx8HAwU="));
    EXPECT_EQ(JiamiEncode(Gbk("中文歌曲"), Gbk("键")), Text("DiYSFx0PIg0ZTUZM"));
}

TEST(Jiami, ArgumentsNoPageWouldSend) {
    EXPECT_EQ(RunJiami("", ""), Text());
    EXPECT_EQ(RunJiami("%%%!!", "k"), Text());
    // Decodes to the byte 0xFF, which is no UTF-8: the script throws.
    EXPECT_EQ(RunJiami("/A==", ""), Text());
    EXPECT_TRUE(ScriptLastErrorSet());
    // Padding and stray characters are skipped.
    EXPECT_EQ(RunJiami("UFhD QFJ1\nf3lpFx8HAwU", "abc"), Text("2019/03/144459"));
}

TEST(Jiami, EachCallHasAFreshEngine) {
    // A global left behind by one call would show up in the next.
    EXPECT_EQ(RunJiami(JiamiEncode("a", "b"), "b"), Text("a"));
    ScriptObject probe;
    probe.ExecuteStatement(JiamiScript());
    EXPECT_EQ(probe.Eval("typeof J"), Text("undefined"));
    EXPECT_EQ(RunJiami(JiamiEncode("c", "d"), "d"), Text("c"));
}

}  // namespace
}  // namespace velmo
