// The layout of the main window as data: every control with its form name,
// kind, parent group box, position, size, initial text and font, in the
// order the window stores them. The Qt window is built from this table.
#pragma once

#include <span>
#include <string_view>

#include "base/Text.h"

namespace velmo::app {

inline constexpr const char* kWindowTitle = "Velmo视频音乐解析下载-V1.5版本";
inline constexpr int kWindowLeft = 50;
inline constexpr int kWindowTop = 50;
inline constexpr int kWindowWidth = 782;
inline constexpr int kWindowHeight = 640;

// Where the player area goes when the player is embedded.
inline constexpr int kPlayerLeft = 4;
inline constexpr int kPlayerTop = 120;
inline constexpr int kPlayerWidth = 520;
inline constexpr int kPlayerHeight = 328;

enum class ControlKind {
    EditBox,           // single line
    MultiLineEditBox,  // edit box showing CR LF line breaks
    Button,
    GroupBox,
    TransparentLabel,
    ListView,  // report style
    ComboBox,  // drop-down list, not editable
    PictureBox,
};

// How the initial text is found.
enum class InitialText { Literal, Notice, Help, StreamPrefix, SiteItem0 };

struct FontChoice {
    const char* family = nullptr;  // null: the default font
    int pixelHeight = 0;
    int weight = 400;
};

struct ControlDef {
    const char* name;    // form name, UTF-8
    ControlKind kind;
    const char* parent;  // name of the group box holding it, or null
    int left, top, width, height;  // relative to the parent
    InitialText initial;
    const char* text;  // UTF-8, for InitialText::Literal
    FontChoice font;
};

// The controls in storage order.
std::span<const ControlDef> ControlTable();
const ControlDef* FindControlDef(std::string_view name);

// The initial text a control starts with, as GBK.
Text InitialTextOf(const ControlDef& def);

// Column captions of 超级列表框1 (UTF-8).
inline constexpr const char* kListColumns[3] = {"序号", "标题", "地址"};

}  // namespace velmo::app
