// Reading one site file: its TOML parsed with toml++, an override's keys put
// over the built-in ones, every key checked, and the site built from it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sites/Sites.h"

namespace velmo::sites {

struct SiteLoad {
    std::optional<Site> site;         // absent when anything was wrong
    std::vector<std::string> errors;  // "PATH:LINE:COLUMN: message" or "PATH: message"
};

// Site `index` from its built-in file, with the override's text over it when
// overridePath is given (the path names the override in messages and in
// Site::source).
SiteLoad LoadSiteFile(int index, const BuiltInFile& builtIn, const std::string* overridePath = nullptr,
                      std::string_view overrideText = {});

// True when the text is a host name: dot-separated labels of letters, digits
// and "-", none empty, longer than 63 or starting or ending with "-".
bool IsHostName(std::string_view host);

}  // namespace velmo::sites
