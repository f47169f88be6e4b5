// Whether a text is a web address the desktop may be asked to open: the
// open command hands 编辑框2 to the desktop's open action, and anything but
// an http or https address could name a local file or program there.
#pragma once

#include "base/Text.h"

namespace velmo {

// True for "http://" or "https://" (either letter case) followed by a host,
// blanks around the address allowed. False for the empty text, other schemes
// (file:, javascript:, ftp:...), plain paths, a missing host, and any text
// holding a control character (a line break cannot be part of an address).
bool IsWebAddress(const Text& address);

}  // namespace velmo
