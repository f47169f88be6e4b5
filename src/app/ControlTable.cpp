// The main window's control table.
#include "app/ControlTable.h"

#include "app/WindowTexts.h"
#include "platform/CodePage.h"

namespace velmo::app {

namespace {

constexpr FontSpec kDefaultFont{};
constexpr const char* kYaHei = "微软雅黑";

constexpr FontSpec YaHei(int height) { return FontSpec{kYaHei, height, 700}; }

using K = ControlKind;
using I = InitialText;

constexpr ControlSpec kControls[] = {
    {"编辑框7", K::MultiLineEditBox, nullptr, 0, 520, 768, 80, I::Notice, "", kDefaultFont},
    {"编辑框6", K::EditBox, nullptr, 824, 464, 376, 80, I::StreamPrefix, "", kDefaultFont},
    {"编辑框5", K::EditBox, nullptr, 648, 760, 408, 88, I::StreamPrefix, "", kDefaultFont},
    {"透明标签5", K::TransparentLabel, nullptr, 8, 48, 88, 32, I::Literal, "二次解析：", YaHei(19)},
    {"编辑框4", K::EditBox, nullptr, 96, 48, 284, 30, I::Literal, "", kDefaultFont},
    {"按钮3", K::Button, nullptr, 380, 52, 146, 25, I::Literal, "二次解析", kDefaultFont},
    {"分组框2", K::GroupBox, nullptr, 528, 1, 248, 87, I::Literal, "", kDefaultFont},
    {"透明标签4", K::TransparentLabel, "分组框2", 8, 8, 232, 24, I::Literal,
     "        双击列表内容即可解析", kDefaultFont},
    {"超级列表框1", K::ListView, "分组框2", 8, 29, 232, 50, I::Literal, "", kDefaultFont},
    {"编辑框3", K::MultiLineEditBox, nullptr, 528, 90, 248, 422, I::Help, "", kDefaultFont},
    {"分组框1", K::GroupBox, nullptr, 5, 445, 515, 67, I::Literal, "", kDefaultFont},
    {"按钮5", K::Button, "分组框1", 328, 19, 168, 40, I::Literal, "打开视频地址", kDefaultFont},
    {"按钮4", K::Button, "分组框1", 11, 19, 168, 40, I::Literal, "复制视频地址", kDefaultFont},
    {"按钮2", K::Button, nullptr, 380, 86, 146, 25, I::Literal, "点我播放", kDefaultFont},
    {"组合框1", K::ComboBox, nullptr, 383, 25, 147, 20, I::SiteItem0, "", kDefaultFont},
    {"透明标签3", K::TransparentLabel, nullptr, 5, 4, 48, 32, I::Literal, "网址：", YaHei(19)},
    {"编辑框2", K::EditBox, nullptr, 8, 83, 372, 30, I::Literal, "", kDefaultFont},
    {"透明标签2", K::TransparentLabel, nullptr, 1126, 368, 56, 31, I::Literal, "类别", YaHei(14)},
    {"图片框1", K::PictureBox, nullptr, 1561, 754, 100, 100, I::Literal, "", kDefaultFont},
    {"透明标签1", K::TransparentLabel, nullptr, 1008, 921, 520, 32, I::Literal, "歌名", YaHei(20)},
    {"按钮1", K::Button, nullptr, 382, 0, 146, 25, I::Literal, "点我开始解析", kDefaultFont},
    {"编辑框1", K::EditBox, nullptr, 61, 5, 315, 32, I::Literal, "", YaHei(16)},
};

}  // namespace

std::span<const ControlSpec> ControlTable() { return kControls; }

const ControlSpec* FindControlSpec(std::string_view name) {
    for (const ControlSpec& c : kControls) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

Text InitialTextOf(const ControlSpec& spec) {
    switch (spec.initial) {
        case InitialText::Notice: return NoticeText();
        case InitialText::Help: return HelpText();
        case InitialText::StreamPrefix: return StreamPrefixText();
        case InitialText::SiteItem0: return SiteItemText(0);
        case InitialText::Literal: break;
    }
    return Gbk(spec.text);
}

}  // namespace velmo::app
