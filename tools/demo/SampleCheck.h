// One case of a site's sample folder run against the demo with the site
// rules in effect, as the sample runner runs it: the controls its controls
// file names, the message boxes in order and the requests of its requests
// file. velmo-cli's "sites check" prints what this finds.
#pragma once

#include <optional>
#include <string>

#include "DemoSites.h"

namespace velmo::demo {

// Parses the case's input for the site on a form of its own, the demo's
// state reset first and the case's own replies over the folders'; the demo
// must be started and VELMO_CONNECT_TO point at it. The first difference,
// or nothing when the case passes. Throws SiteDataError for a malformed
// folder.
std::optional<std::string> CheckSampleCase(DemoServer& demo, int site, const std::string& caseName,
                                           const std::string& sitesFolder = DefaultSitesFolder(),
                                           const std::string& mediaFolder = DefaultMediaFolder());

// A request as the sample folders write it: "METHOD http://host/target",
// CR LF, then the header block.
std::string WrittenRequest(const RawRequest& r);
std::string WrittenRequest(const ExpectedRequest& r);

}  // namespace velmo::demo
