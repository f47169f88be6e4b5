// The secondary commands against a recording form and desktop.
#include <gtest/gtest.h>

#include "Fakes.h"
#include "app/SecondaryCommands.h"
#include "base/CodePage.h"
#include "platform/Controls.h"

namespace velmo::app {
namespace {

using test::FakeDesktop;
using test::FakeForm;

TEST(CopyAddress, PutsTheAddressOnTheClipboardThenShowsTheMessageEveryTime) {
    // The loop runs once with an address that holds a space and once with an empty one, so the
    // copy takes the text as it stands and shows the same message even when there is nothing to
    // copy.
    for (Text address : {Text("http://mp3.example.cn/a b.mp3"), Text()}) {
        FakeForm form;
        FakeDesktop desktop;
        form.texts[controls::Result] = address;
        CopyAddressCommand(form, desktop);
        // The order is checked as well: the clipboard is written before the message box appears.
        EXPECT_EQ(desktop.calls, (std::vector<std::string>{"clipboard", "message"}));
        ASSERT_EQ(desktop.clipboard.size(), 1u);
        EXPECT_EQ(desktop.clipboard[0], address);
        ASSERT_EQ(desktop.boxes.size(), 1u);
        EXPECT_EQ(desktop.boxes[0].text, Text("\xB8\xB4\xD6\xC6\xB3\xC9\xB9\xA6\xA3\xAC"  // 复制成功，
                                              "\xC7\xEB\xD4\xDA\xE4\xAF\xC0\xC0\xC6\xF7\xD5\xB3\xCC\xF9"  // 请在浏览器粘贴
                                              "\xB4\xF2\xBF\xAA\xA3\xAC"  // 打开，
                                              "\xD3\xD2\xBC\xFC\xB1\xA3\xB4\xE6\xB5\xBD"  // 右键保存到
                                              "\xCA\xD3\xC6\xB5\xD7\xC0\xC3\xE6"));  // 视频桌面
        EXPECT_EQ(desktop.boxes[0].caption, Text("\xD0\xC5\xCF\xA2\xA3\xBA"));  // 信息：
    }
}

TEST(OpenAddress, HandsTheTextUnchanged) {
    FakeForm form;
    FakeDesktop desktop;
    // The address is GBK text with non-ASCII characters, and the command must pass these bytes on
    // without re-encoding them.
    form.texts[controls::Result] = Gbk("http://www.example.cn/视频.mp4");
    OpenAddressCommand(form, desktop);
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened[0], Gbk("http://www.example.cn/视频.mp4"));
    // A successful open shows no message box, so a box appears only when the address is refused.
    EXPECT_TRUE(desktop.boxes.empty());
}

TEST(OpenAddress, RefusesWhatIsNotAWebAddressWithAMessage) {
    // The inputs cover a file scheme, a bare absolute path, a script scheme and an empty string;
    // each one is refused and nothing is opened.
    for (const char* address : {"file:///etc/passwd", "/etc/passwd", "javascript:x", ""}) {
        FakeForm form;
        FakeDesktop desktop;
        form.texts[controls::Result] = Text(address);
        OpenAddressCommand(form, desktop);
        EXPECT_TRUE(desktop.opened.empty()) << address;
        ASSERT_EQ(desktop.boxes.size(), 1u) << address;
        EXPECT_EQ(desktop.boxes[0].text, Gbk(kOpenRefusedMessage));
        EXPECT_EQ(desktop.boxes[0].caption, Gbk("信息："));
    }
}

TEST(ListPick, CopiesColumnZeroOfTheCurrentRowOnly) {
    FakeForm form;
    for (int i = 0; i < 3; ++i) {
        const int row = form.ListAppendItem();
        form.ListSetCell(row, 0, Text("video-" + std::to_string(i)));
        form.ListSetCell(row, 1, Text("id-" + std::to_string(i)));
    }
    form.texts[controls::SecondInput] = Text("before");

    // With -1 as the current row, the command leaves the second input box unchanged instead of
    // clearing it.
    form.current = -1;  // nothing current: unchanged
    ListPickCommand(form);
    EXPECT_EQ(form.texts[controls::SecondInput], Text("before"));

    // Row 1 gives "video-1", from column 0, and never "id-1", from column 1.
    form.current = 1;
    ListPickCommand(form);
    EXPECT_EQ(form.texts[controls::SecondInput], Text("video-1"));
}

TEST(SecondParse, WritesTheDecodedListAddressIntoTheResult) {
    FakeForm form;
    form.texts[controls::Result] = Text("old");
    form.texts[controls::Title] = Text("title");
    // This encoded value is expected to decode to the path checked below.
    const Text value("ED41L21lZXYZGlhL2NsaXAtMDAwMS5tQqcDQ=");
    form.texts[controls::SecondInput] = value;
    SecondParseCommand(form);
    EXPECT_EQ(form.texts[controls::Result], Text("/media/clip-0001.mp4"));
    EXPECT_EQ(form.texts[controls::Title], Text("title"));  // the second parse touches only 编辑框2

    // An empty second input clears the result rather than leaving the earlier
    // "/media/clip-0001.mp4" in place.
    form.texts[controls::SecondInput] = Text();
    SecondParseCommand(form);
    EXPECT_EQ(form.texts[controls::Result], Text());  // the empty value decodes to nothing
}

}  // namespace
}  // namespace velmo::app
