// Reading the program's lifecycle record in tests: with VELMO_STARTUP_LOG
// set to "-" a child process writes one "lifecycle: " line per step to
// standard error; the parent keeps those lines and compares them in order.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>

namespace velmo::test {

using Lines = std::vector<std::string>;

// The lifecycle steps in the order written, without the prefix; every
// other line of the output is left out.
inline Lines LifecycleLines(const std::string& err) {
    Lines out;
    std::istringstream in(err);
    std::string line;
    const std::string prefix = "lifecycle: ";
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
    }
    return out;
}

// Matches a child's standard error whose lifecycle steps are exactly the
// expected ones; on a mismatch it prints the steps that were written.
MATCHER_P(LifecycleIs, expected, "") {
    const Lines got = LifecycleLines(arg);
    if (got == expected) return true;
    *result_listener << "the lifecycle was:";
    for (const auto& l : got) *result_listener << "\n  " << l;
    return false;
}

}  // namespace velmo::test
