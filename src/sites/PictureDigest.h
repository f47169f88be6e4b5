// A short description of a picture for reports: its size and SHA-256.
#pragma once

#include <string>

#include "base/Text.h"

namespace velmo {

std::string Sha256Hex(const Bytes& data);  // lower-case hex

}  // namespace velmo
