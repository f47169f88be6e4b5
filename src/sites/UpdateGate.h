// The update gate: before every parse the notice page is read, and a notice
// that announces no newer version than the history one ends the program.
// Only a notice that was really read can do that: a page that could not be
// fetched or carries no version numbers leaves the gate open.
#pragma once

#include <optional>
#include <string>

#include "base/Text.h"

namespace velmo {

class ParseRun;

// The notice's address: VELMO_NOTICE_URL when the variable is set, the
// maker's page otherwise. Nothing when the variable is set but empty: the
// gate is switched off and no request is made.
std::optional<Text> NoticeAddress();

// What one answer of the notice page comes to.
enum class NoticeVerdict {
    Open,    // read: the latest version is the greater one
    Close,   // read: the latest version is not greater than the history one
    Unread,  // no notice in the answer: the gate stays open
};

struct NoticeReading {
    NoticeVerdict verdict = NoticeVerdict::Unread;
    std::string why;  // for Unread: one phrase saying what was missing
};

// Judges an answer: its HTTP status (0 when none came) and its body. Read
// means a 2xx status and a body holding both version markers with a number
// after each.
NoticeReading JudgeNotice(int status, const Text& body);

// Runs the gate for a parse run. True when the run may go on; false when the
// program was ended (message, the notice opened in the browser, exit 0).
// A notice that could not be read is not asked for again at that address for
// the rest of the process, so a dead host costs its time-out once.
bool UpdateGate(ParseRun& run);

// Forgets the addresses whose notice could not be read (tests start afresh).
void ForgetUnreadNotices();

}  // namespace velmo
