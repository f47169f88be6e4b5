// What the site rules share with the frame, and the pieces of rules that the
// tests reach directly. Which rule runs for which site is the site files'.
#pragma once

#include "sites/ParseRun.h"
#include "base/Text.h"

namespace velmo {

// What a site block asks of the frame afterwards.
enum class BlockOutcome { Continue, EndRun };

// Shared steps of the frame.
void ResetDisplay(Form& form);
void ReportParseError(ParseRun& run, const Text& comparison);

// A UTF-8 page as GBK text (the page rules' decode_page step).
Text Utf8BytesToText(const Bytes& d);
// Site 17's request address for a video id and 16 random digits, signed.
Text HeadlineRequestAddress(const Text& videoId, const Text& randomDigits);
// Site 5's media address from its play page (the page's script arguments
// run through the stored site script).
Text QingfengMediaAddress(const Text& page);

}  // namespace velmo
