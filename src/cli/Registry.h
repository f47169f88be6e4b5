// The table of top-level velmo-cli commands, filled by CommandRegistrar.
#pragma once

#include <vector>

#include "cli/CliSupport.h"

namespace velmo::cli {

struct Command {
    const char* name;
    const char* usage;
    CommandFn fn;
};

std::vector<Command>& Commands();

}  // namespace velmo::cli
