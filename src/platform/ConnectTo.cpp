// Reading and splitting VELMO_CONNECT_TO.
#include "platform/ConnectTo.h"

#include <cstdlib>

#include "base/Ascii.h"

namespace velmo {

std::vector<std::string> ParseConnectTo(std::string_view list) {
    std::vector<std::string> entries;
    for (std::string_view item : ListItems(list)) {
        // An entry with a line break would be rejected by libcurl anyway;
        // dropping it keeps a bad variable from breaking every request.
        if (item.find_first_of("\r\n") == std::string_view::npos) entries.emplace_back(item);
    }
    return entries;
}

std::vector<std::string> ConnectToEntries() {
    const char* v = std::getenv("VELMO_CONNECT_TO");
    return v ? ParseConnectTo(v) : std::vector<std::string>();
}

}  // namespace velmo
