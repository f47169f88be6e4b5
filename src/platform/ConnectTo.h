// VELMO_CONNECT_TO: libcurl CONNECT_TO entries ("HOST:PORT:TO-HOST:TO-PORT",
// comma-separated) that every network access of the program honours, so a
// test or the demo can send any host to a loopback server.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// Splits a comma-separated list into entries, dropping empty ones and
// surrounding spaces.
std::vector<std::string> ParseConnectTo(std::string_view list);
// The entries of the VELMO_CONNECT_TO variable as it is now.
std::vector<std::string> ConnectToEntries();

}  // namespace velmo
