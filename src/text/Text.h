// The program's value kinds, Text, Bytes and ValueList. They live in base/
// so that the platform layer, below this one, can use them too; the layers
// above keep including them from here.
#pragma once

#include "base/Text.h"
