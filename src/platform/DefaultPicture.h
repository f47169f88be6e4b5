// The built-in album cover shown in 图片框1 at start and after a failed parse.
#pragma once

#include "base/Text.h"

namespace velmo {

const Bytes& DefaultPicture();  // a 300 x 300 JPEG

}  // namespace velmo
