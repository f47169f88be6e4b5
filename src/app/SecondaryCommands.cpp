// The secondary commands of the main window.
#include "app/SecondaryCommands.h"

#include "app/PlayerSlots.h"
#include "platform/CodePage.h"
#include "platform/Form.h"
#include "text/ListAddress.h"

namespace velmo::app {

void PlayCommand(Form& form) { PlayResult(form); }

void CopyAddressCommand(Form& form, Desktop& desktop) {
    desktop.SetClipboardText(form.GetText("编辑框2"));
    // Shown every time, also for an empty address: the clipboard is not checked.
    desktop.MessageBox(Gbk("复制成功，请在浏览器粘贴打开，右键保存到视频桌面"), Gbk("信息："));
}

void OpenAddressCommand(Form& form, Desktop& desktop) { desktop.OpenAddress(form.GetText("编辑框2")); }

void ListPickCommand(Form& form) {
    const int current = form.ListCurrentIndex();
    if (current < 0) return;
    form.SetText("编辑框4", form.ListCellText(current, 0));
}

void SecondParseCommand(Form& form) { form.SetText("编辑框2", DecodeListAddress(form.GetText("编辑框4"))); }

}  // namespace velmo::app
