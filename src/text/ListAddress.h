// The decoder of the obfuscated video addresses of the 美拍 list (the
// "二次解析" input): a reversed hex header says where two junk runs lie in a
// Base64 body.
#pragma once

#include "base/Text.h"

namespace velmo {

Text DecodeListAddress(const Text& value);
Text CutSegment(const Text& s, int pos, int length);

}  // namespace velmo
