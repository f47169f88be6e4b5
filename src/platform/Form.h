// What the core may do to the main window: controls addressed by their form
// names (UTF-8 in our sources, e.g. "编辑框2"), message boxes, the desktop's
// open action, the clipboard and ending the program. The Qt window
// implements these; tests and the command-line tool use recording fakes.
#pragma once

#include <string_view>

#include "base/Text.h"

namespace velmo {

class Form {
public:
    virtual ~Form() = default;

    // Text of an edit box or label (a label's visible text is its title).
    virtual Text GetText(std::string_view control) = 0;
    virtual void SetText(std::string_view control, const Text& text) = 0;
    virtual void AppendText(std::string_view control, const Text& text) = 0;
    // 图片框1's picture from the bytes of an image file.
    virtual void SetPicture(const Bytes& image) = 0;
    // 组合框1's current index (0-based, -1 when none is selected).
    virtual int ComboIndex() = 0;

    // 超级列表框1.
    virtual void ListClear() = 0;
    virtual int ListAppendItem() = 0;  // returns the new item's index
    virtual void ListSetCell(int item, int column, const Text& text) = 0;
    virtual int ListCurrentIndex() = 0;  // -1 when none
    virtual Text ListCellText(int item, int column) = 0;
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // Modal box, one OK button, no icon, no owner.
    virtual void MessageBox(const Text& text, const Text& caption) = 0;
    // The desktop's open action (the default browser for a web address).
    virtual void OpenAddress(const Text& address) = 0;
    virtual void SetClipboardText(const Text& text) = 0;
    // Ends the program with the exit code; the exit routine runs once. In
    // the window this does not return. Fakes record it and return, so a
    // caller must stop its work after this call.
    virtual void EndProgram(int exitCode) = 0;
};

}  // namespace velmo
