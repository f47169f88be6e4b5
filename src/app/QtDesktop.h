// The desktop services over Qt: message boxes, the desktop's open action,
// the clipboard, and ending the program through the exit routine.
#pragma once

#include "platform/Form.h"

namespace velmo::app {

class QtDesktop : public Desktop {
public:
    void MessageBox(const Text& text, const Text& caption) override;
    // Opens web addresses (http, https) only; anything else could name a
    // local program or file, and is ignored.
    void OpenAddress(const Text& address) override;
    void SetClipboardText(const Text& text) override;
    // Runs the exit routine once and ends the process; does not return.
    void EndProgram(int exitCode) override;
};

// True for the addresses OpenAddress hands to the desktop.
bool IsOpenableAddress(const Text& address);

}  // namespace velmo::app
