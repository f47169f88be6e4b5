// The skin file format. A skin file is a Qt style sheet behind a short text
// header: the magic ".SHE", a format version digit ("1"), the style sheet's
// length in bytes as eight hexadecimal digits, and a line feed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Text.h"

namespace velmo::app {

inline constexpr std::string_view kSkinMagic = ".SHE";
inline constexpr size_t kSkinHeaderSize = 14;

// The style sheet of a well-formed skin file; nothing for anything else
// (short, wrong magic or version, a length that does not match, zero bytes).
std::optional<std::string> ParseSkinFile(std::string_view file);

// Builds a skin file around a style sheet (the inverse of ParseSkinFile).
std::string MakeSkinFile(std::string_view styleSheet);

// The skin built into the program.
const Bytes& SkinData();

}  // namespace velmo::app
