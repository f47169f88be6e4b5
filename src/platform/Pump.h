// The message-pump hook, kept in base/ so that the text layer's long
// decodes can let the window breathe without reaching up to the platform;
// the window installs the hook from here.
#pragma once

#include "base/Pump.h"
