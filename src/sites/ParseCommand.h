// The handler of "点我开始解析": the update gate, the page fetch and the
// dispatch over the twenty site rules, writing results into the form.
#pragma once

#include <functional>
#include <string>

#include "base/Text.h"

namespace velmo {

class Form;
class Desktop;

// What a parse run calls out to besides the form and the desktop.
struct ParseHooks {
    // The play step, run directly before each of the run's empty checks.
    // Empty: nothing is played.
    std::function<void(Form&)> PlayResult;
    // Told the path of every file the run wrote (site 5's download).
    std::function<void(const std::string& path)> FileWritten;
    // Told one line (UTF-8, no line end) for each step a rule takes: each
    // pair of markers or pattern and what it found, and why the update gate
    // stayed open. Empty: no trace, but the gate's line goes to stderr.
    std::function<void(const std::string& line)> Trace;
};

// The hooks the two-argument ParseCommand uses. The player wiring installs
// its play step here; by default nothing is played.
ParseHooks& DefaultParseHooks();

// Runs nest: while a run lets the window process its messages, another
// click starts a run inside it. At most this many runs are on the stack at
// once, the outermost included; a click beyond that is dropped, so a storm
// of clicks during a blocked fetch cannot pile up runs until the stack
// gives out.
inline constexpr int kMaxParseRunDepth = 4;

// Parse runs on the stack now: 0 outside any run.
int ParseRunDepth();

void ParseCommand(Form& form, Desktop& desktop);
void ParseCommand(Form& form, Desktop& desktop, const ParseHooks& hooks);

// The start text of the hidden box 编辑框5 (the stream server's address
// prefix), as its site file gives it; 编辑框6 starts with the same text. A
// headless form starts with it too.
Text StreamServerPrefix();

// Gives the two hidden boxes, 编辑框5 and 编辑框6, the start texts their
// site files name, as the window does when it opens: a form that did not
// come from the window needs this before ParseCommand.
void PresetStartTexts(Form& form);

}  // namespace velmo
