// The decoder the player shows titles through: percent escapes of ASCII,
// of UTF-8 sequences or of GBK double-byte characters, told apart by looking
// at the escapes themselves, as the display title of an item needs.
#pragma once

#include "base/Text.h"

namespace velmo::player {

// "+" becomes a space; then the part from the first "%" on is decoded:
// an escape of 32-127 is that character; a "%" without a valid escape, or
// with one below 32, is dropped; an escape of 128 or more starts a UTF-8
// sequence or a GBK character. Whether the text is UTF-8 is decided at the
// first such escape from the escapes that follow it; a valid two-byte
// sequence leaves the question open, and the first definite answer after an
// open one decodes the whole part again. Decoded characters come back as GBK.
Text URLDecode(const Text& u);

}  // namespace velmo::player
