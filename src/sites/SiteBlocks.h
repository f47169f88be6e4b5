// The site blocks the parse command dispatches to, and the rules that the
// tests reach directly.
#pragma once

#include "sites/ParseRun.h"
#include "text/Text.h"

namespace velmo {

// The five DJ sites whose rule is one row of a table (0-4): each writes
// 编辑框2 and the title, category and picture, then checks for a failed
// extraction with ReportParseError.
void RunDjSiteBlock(ParseRun& run, int site);

// What a site block in the second dispatch asks of the frame afterwards.
enum class BlockOutcome { Continue, EndRun };
// Sites 5-19. Unknown indexes do nothing.
BlockOutcome RunSiteBlock(ParseRun& run, int site);

// Shared steps of the frame.
void ResetDisplay(Form& form);
void ReportParseError(ParseRun& run, const Text& comparison);

// Rules that are worth reaching on their own.
Text Utf8BytesToText(const Bytes& d);
Text IkSiteAddress(const Text& address);
Text BilibiliVideoAddress(const Text& address);
// 16 random digits, the signature and the request address of site 17.
Text HeadlineRequestAddress(const Text& videoId, const Text& randomDigits);

}  // namespace velmo
