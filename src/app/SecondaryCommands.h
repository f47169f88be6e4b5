// The small commands on a parse result: play, copy, open, pick an entry of
// the video list and decode it (the second parse). They work on the form and
// the desktop only, so they run the same against the window or a fake.
#pragma once

namespace velmo {
class Form;
class Desktop;
}  // namespace velmo

namespace velmo::app {

// What Open shows, caption "信息：", when 编辑框2 holds no web address.
inline constexpr const char* kOpenRefusedMessage = "只能打开以 http:// 或 https:// 开头的网页地址";

void PlayCommand(Form& form);                          // 按钮2
void CopyAddressCommand(Form& form, Desktop& desktop); // 按钮4
void OpenAddressCommand(Form& form, Desktop& desktop); // 按钮5
void ListPickCommand(Form& form);                      // double-click on 超级列表框1
void SecondParseCommand(Form& form);                   // 按钮3

}  // namespace velmo::app
