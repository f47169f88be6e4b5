// The main window's controls by name. Every place that reads, writes or
// builds a control names it through one of these constants, so a misspelt
// name fails to compile instead of quietly addressing no control. The
// string is the control's form name (UTF-8), which is also what the window
// stores and what velmo-cli prints as a JSON field.
#pragma once

#include <string>
#include <string_view>

namespace velmo {

// A control's form name, usable wherever a literal name is: converts to
// the string_view the Form interface takes, the std::string a map of texts is
// keyed by, and the C string Qt and the test output take.
struct ControlName {
    const char* utf8;

    constexpr operator std::string_view() const { return utf8; }
    constexpr operator const char*() const { return utf8; }
    operator std::string() const { return utf8; }
};

namespace controls {

// Edit boxes.
inline constexpr ControlName Address{"编辑框1"};       // the play-page address typed in
inline constexpr ControlName Result{"编辑框2"};        // the direct media address found
inline constexpr ControlName Help{"编辑框3"};          // the help text beside the list
inline constexpr ControlName SecondInput{"编辑框4"};   // the list address the second parse decodes
inline constexpr ControlName StreamPrefix5{"编辑框5"};  // hidden: the stream server's address prefix
inline constexpr ControlName StreamPrefix6{"编辑框6"};  // hidden: the same prefix, second copy
inline constexpr ControlName Notice{"编辑框7"};        // the update notice

// Transparent labels.
inline constexpr ControlName Title{"透明标签1"};           // 歌名: the title of what was found
inline constexpr ControlName Category{"透明标签2"};        // 类别: its kind
inline constexpr ControlName AddressCaption{"透明标签3"};  // 网址：
inline constexpr ControlName ListHint{"透明标签4"};        // the hint above the list
inline constexpr ControlName SecondCaption{"透明标签5"};   // 二次解析：

// Buttons.
inline constexpr ControlName ParseButton{"按钮1"};        // 点我开始解析
inline constexpr ControlName PlayButton{"按钮2"};         // 点我播放
inline constexpr ControlName SecondParseButton{"按钮3"};  // 二次解析
inline constexpr ControlName CopyButton{"按钮4"};         // 复制视频地址
inline constexpr ControlName OpenButton{"按钮5"};         // 打开视频地址

// The rest.
inline constexpr ControlName SiteList{"组合框1"};     // the drop-down list of sites
inline constexpr ControlName List{"超级列表框1"};     // the report-style list of addresses
inline constexpr ControlName Picture{"图片框1"};      // the cover picture
inline constexpr ControlName CommandGroup{"分组框1"};  // holds the copy and open buttons
inline constexpr ControlName ListGroup{"分组框2"};     // holds the list and its hint

}  // namespace controls
}  // namespace velmo
