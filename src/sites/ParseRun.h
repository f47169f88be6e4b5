// The working state of one parse run, shared by the frame and the site
// blocks, and the steps every block may take on the form.
#pragma once

#include <string>
#include <string_view>

#include "platform/Controls.h"
#include "platform/Form.h"
#include "script/RegexObject.h"
#include "sites/Messages.h"
#include "sites/ParseCommand.h"
#include "base/Text.h"

namespace velmo {

class ParseRun {
public:
    ParseRun(Form& form, Desktop& desktop, const ParseHooks& hooks)
        : form(form), desktop(desktop), hooks(hooks) {}
    ParseRun(const ParseRun&) = delete;
    ParseRun& operator=(const ParseRun&) = delete;

    Form& form;
    Desktop& desktop;
    const ParseHooks& hooks;

    RegexObject regex;  // the run's own; only site 8 uses it
    Text PageText;      // the page of 编辑框1, fetched once per run

    Text Get(std::string_view control) { return form.GetText(control); }
    void Set(std::string_view control, const Text& t) { form.SetText(control, t); }
    Text Input() { return form.GetText(controls::Address); }
    void SetResult(const Text& t) { form.SetText(controls::Result, t); }

    // Tells the trace (when one listens) what a pair of markers found.
    void TraceMarkers(const Text& left, const Text& right, const Text& found) const;
    // A text quoted for the trace: one line, UTF-8, a long one cut.
    static std::string TraceText(const Text& t);
    void Trace(const std::string& line) const {
        if (hooks.Trace) hooks.Trace(line);
    }

    // Shows a message box. Another click can run inside a modal box, so the
    // caller checks Ended() afterwards like after any call that can nest.
    void Show(const messages::Message& m) { desktop.MessageBox(m.text, m.caption); }

    // Ends the program; every run on the stack stops at its next Ended() check.
    void EndProgram(int code);
    // True once this run, or one nested inside it, has ended the program.
    static bool Ended();
};

}  // namespace velmo
