// Reading and splitting VELMO_CONNECT_TO.
#include "platform/ConnectTo.h"

#include <cstdlib>

#include "base/Ascii.h"

namespace velmo {

std::vector<std::string> ParseConnectTo(std::string_view list) {
    std::vector<std::string> entries;
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string_view::npos) comma = list.size();
        std::string_view item = TrimBlanks(list.substr(start, comma - start));
        // An entry with a line break would be rejected by libcurl anyway;
        // dropping it keeps a bad variable from breaking every request.
        if (!item.empty() && item.find_first_of("\r\n") == std::string_view::npos)
            entries.emplace_back(item);
        start = comma + 1;
    }
    return entries;
}

std::vector<std::string> ConnectToEntries() {
    const char* v = std::getenv("VELMO_CONNECT_TO");
    return v ? ParseConnectTo(v) : std::vector<std::string>();
}

}  // namespace velmo
