// The environment as the site library reads it: the download folder and the
// override folder are both found through variables that may be unset.
#pragma once

#include <cstdlib>
#include <string>

namespace velmo {

// The variable's value, empty when it is unset.
inline std::string EnvOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

}  // namespace velmo
