// Reading a raw HTTP header block: the status line, then one "Name: value"
// line each, every line ending in CR LF, as the transport hands it back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmo {

// The value of the first header line with this name (any letter case) after
// the status line, without the blanks around it; nothing when no line has it.
std::optional<std::string> HeaderValue(std::string_view block, std::string_view name);

}  // namespace velmo
