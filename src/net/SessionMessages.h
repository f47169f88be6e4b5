// The session client's failure messages, "700 ..." to "713 ...".
#pragma once

#include "base/Text.h"

namespace velmo {

// The message for a failure code (700-705, 707-713); empty for any other.
Text SessionMessage(int code);

}  // namespace velmo
