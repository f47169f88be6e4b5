// What the site blocks share with the frame, and the rules that the tests
// reach directly. Which rule runs for which site is the site registry's.
#pragma once

#include "sites/ParseRun.h"
#include "base/Text.h"

namespace velmo {

// What a site block asks of the frame afterwards.
enum class BlockOutcome { Continue, EndRun };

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
