// Reading a raw HTTP header block.
#include "platform/HeaderBlock.h"

#include "base/Ascii.h"

namespace velmo {

std::optional<std::string> HeaderValue(std::string_view block, std::string_view name) {
    size_t pos = block.find("\r\n");  // past the status line
    // Each pass reads the line after the CR LF at pos; the loop stops at the CR LF that ends the
    // block, and lines without a colon never match.
    while (pos != std::string_view::npos && pos + 2 < block.size()) {
        size_t start = pos + 2;
        size_t end = block.find("\r\n", start);
        // A last line without CR LF runs to the block's end.
        std::string_view line = block.substr(start, end == std::string_view::npos ? end : end - start);
        size_t colon = line.find(':');
        if (colon != std::string_view::npos && AsciiEqualNoCase(line.substr(0, colon), name))
            return std::string(TrimBlanks(line.substr(colon + 1)));
        // npos, after such a line, ends the loop.
        pos = end;
    }
    return std::nullopt;
}

}  // namespace velmo
