// Code-page conversion, kept in base/ so that the text layer can use it
// without reaching up to the platform; the layers above include it from here.
#pragma once

#include "base/CodePage.h"
