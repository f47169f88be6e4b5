// Small address and answer helpers of the player: the extension that picks
// an engine, the whole-number test of numeric item ids, and the byte-wise
// cut of a raw service answer.
#pragma once

#include "base/Text.h"

namespace velmo::player {

// The text after the last "." of the whole address (all of it when there is
// no "."); when that holds a "?", only the part before the first "?",
// lower-cased. Without a "?" the letter case is kept: 'a/b/c.FLV' gives
// 'FLV', 'a/b/c.FLV?x=1' gives 'flv'.
Text UrlExtension(const Text& address);

// True when the text is exactly the decimal form of a number: "12", "0" and
// "-5" are; "007", "12a" and the empty text are not.
bool IsWholeNumber(const Text& t);

// The bytes between the first `left` in data and the first `right` after
// it, compared byte for byte with letter case, as a Text (cut at a zero
// byte); empty when either marker is missing.
Text BytesBetween(const Bytes& data, const Text& left, const Text& right);

}  // namespace velmo::player
