// The main window's control table.
#include "app/ControlTable.h"

#include "app/WindowTexts.h"
#include "base/CodePage.h"
#include "platform/Controls.h"

namespace velmo::app {

namespace {

// This is a value-initialised FontChoice, used by every row that sets no font of its own.
constexpr FontChoice kDefaultFont{};
constexpr const char* kYaHei = "微软雅黑";

// Every YaHei font uses weight 700; only the height varies from row to row.
constexpr FontChoice YaHei(int height) { return FontChoice{kYaHei, height, 700}; }

using K = ControlKind;
using I = InitialText;

// Rows with a parent name sit inside that group, and each group's row comes earlier in the table
// than its children. The literal text column matters only when the initial-text kind is Literal.
constexpr ControlDef kControls[] = {
    {controls::Notice, K::MultiLineEditBox, nullptr, 0, 520, 768, 80, I::Notice, "", kDefaultFont},
    {controls::StreamPrefix6, K::EditBox, nullptr, 824, 464, 376, 80, I::StreamPrefix, "", kDefaultFont},
    {controls::StreamPrefix5, K::EditBox, nullptr, 648, 760, 408, 88, I::StreamPrefix, "", kDefaultFont},
    {controls::SecondCaption, K::TransparentLabel, nullptr, 8, 48, 88, 32, I::Literal, "二次解析：", YaHei(19)},
    {controls::SecondInput, K::EditBox, nullptr, 96, 48, 284, 30, I::Literal, "", kDefaultFont},
    {controls::SecondParseButton, K::Button, nullptr, 380, 52, 146, 25, I::Literal, "二次解析", kDefaultFont},
    {controls::ListGroup, K::GroupBox, nullptr, 528, 1, 248, 87, I::Literal, "", kDefaultFont},
    {controls::ListHint, K::TransparentLabel, controls::ListGroup, 8, 8, 232, 24, I::Literal,
     "        双击列表内容即可解析", kDefaultFont},
    {controls::List, K::ListView, controls::ListGroup, 8, 29, 232, 50, I::Literal, "", kDefaultFont},
    {controls::Help, K::MultiLineEditBox, nullptr, 528, 90, 248, 422, I::Help, "", kDefaultFont},
    {controls::CommandGroup, K::GroupBox, nullptr, 5, 445, 515, 67, I::Literal, "", kDefaultFont},
    {controls::OpenButton, K::Button, controls::CommandGroup, 328, 19, 168, 40, I::Literal, "打开视频地址", kDefaultFont},
    {controls::CopyButton, K::Button, controls::CommandGroup, 11, 19, 168, 40, I::Literal, "复制视频地址", kDefaultFont},
    {controls::PlayButton, K::Button, nullptr, 380, 86, 146, 25, I::Literal, "点我播放", kDefaultFont},
    {controls::SiteList, K::ComboBox, nullptr, 383, 25, 147, 20, I::SiteItem0, "", kDefaultFont},
    {controls::AddressCaption, K::TransparentLabel, nullptr, 5, 4, 48, 32, I::Literal, "网址：", YaHei(19)},
    {controls::Result, K::EditBox, nullptr, 8, 83, 372, 30, I::Literal, "", kDefaultFont},
    {controls::Category, K::TransparentLabel, nullptr, 1126, 368, 56, 31, I::Literal, "类别", YaHei(14)},
    {controls::Picture, K::PictureBox, nullptr, 1561, 754, 100, 100, I::Literal, "", kDefaultFont},
    {controls::Title, K::TransparentLabel, nullptr, 1008, 921, 520, 32, I::Literal, "歌名", YaHei(20)},
    {controls::ParseButton, K::Button, nullptr, 382, 0, 146, 25, I::Literal, "点我开始解析", kDefaultFont},
    {controls::Address, K::EditBox, nullptr, 61, 5, 315, 32, I::Literal, "", YaHei(16)},
};

}  // namespace

// The span views the static array, so it stays valid for the whole program.
std::span<const ControlDef> ControlTable() { return kControls; }

// This is a linear search by exact name. The first matching row wins, and an unknown name returns
// nullptr.
const ControlDef* FindControlDef(std::string_view name) {
    for (const ControlDef& c : kControls) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

Text InitialTextOf(const ControlDef& def) {
    // The four non-literal kinds ignore def.text and get their text from the shared window texts.
    // Literal, and any value outside these cases, falls through to Gbk(def.text).
    switch (def.initial) {
        case InitialText::Notice: return NoticeText();
        case InitialText::Help: return HelpText();
        case InitialText::StreamPrefix: return StreamPrefixText();
        // The combo box starts out showing the text of site item 0.
        case InitialText::SiteItem0: return SiteItemText(0);
        case InitialText::Literal: break;
    }
    return Gbk(def.text);
}

}  // namespace velmo::app
