// The secondary commands of the main window.
#include "app/SecondaryCommands.h"

#include "app/PlayerSlots.h"
#include "net/WebAddress.h"
#include "base/CodePage.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "text/ListAddress.h"

namespace velmo::app {

void PlayCommand(Form& form) { PlayResult(form); }

void CopyAddressCommand(Form& form, Desktop& desktop) {
    desktop.SetClipboardText(form.GetText(controls::Result));
    // Shown every time, also for an empty address: the clipboard is not checked.
    desktop.MessageBox(Gbk("复制成功，请在浏览器粘贴打开，右键保存到视频桌面"), Gbk("信息："));
}

void OpenAddressCommand(Form& form, Desktop& desktop) {
    const Text address = form.GetText(controls::Result);
    // Only web addresses reach the desktop's open action: a file:// address,
    // a plain path or a script address there would open a local file or run
    // a program. The user is told why nothing opened.
    if (!IsWebAddress(address)) {
        desktop.MessageBox(Gbk(kOpenRefusedMessage), Gbk("信息："));
        return;
    }
    desktop.OpenAddress(address);
}

void ListPickCommand(Form& form) {
    const int current = form.ListCurrentIndex();
    if (current < 0) return;
    form.SetText(controls::SecondInput, form.ListCellText(current, 0));
}

void SecondParseCommand(Form& form) { form.SetText(controls::Result, DecodeListAddress(form.GetText(controls::SecondInput))); }

}  // namespace velmo::app
