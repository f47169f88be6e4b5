// The sample sites as data: one folder per site (sites/NN-name,
// named by the registry entry's `samples`) holding what a user pastes, the
// controls the parse fills, the requests it sends and the replies the demo
// answers them with. sites/README.md describes the files.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DemoReply.h"

namespace velmo::demo {

// A folder or file that does not follow the format.
struct SiteDataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One request a sample is expected to send: its first line as
// "METHOD http://host/target" and its header lines, CR LF each. "{*}"
// stands for any run of characters within a line (the random parts).
struct ExpectedRequest {
    std::string line;
    std::string head;
};

// The name a message box shown during the parse has in the controls file.
inline constexpr std::string_view kMessageBoxKey = "信息框";
// The value of 图片框1 when the built-in picture stays.
inline constexpr std::string_view kBuiltInPicture = "(built-in)";

struct SiteFolder {
    std::string input;  // as a user pastes it (UTF-8)
    // Control name and expected text (UTF-8), in file order.
    std::vector<std::pair<std::string, std::string>> controls;
    std::vector<ExpectedRequest> requests;

    // The text of the first line for that control, "" when it has none.
    std::string Control(std::string_view name) const;
};

// Reads input, controls and requests of one folder; throws SiteDataError.
SiteFolder LoadSiteFolder(const std::string& folder);

// A site folder's own input, controls and requests are its main case; more
// cases are folders cases/NAME inside it, each a sample folder of its own
// whose replies, if any, overlay the site folder's for that case only.
inline constexpr std::string_view kMainCase = "main";
// "main", then the names under folder/cases in name order. A name is
// letters, digits and '_' (it names a test) and not "main"; any other
// entry there throws SiteDataError.
std::vector<std::string> CaseNames(const std::string& folder);
// The folder of that case: the site folder itself for "main".
std::string CaseFolder(const std::string& folder, const std::string& name);

// "{*}" in the pattern matches any run of characters other than CR and LF;
// everything else matches itself.
bool MatchesWildcards(std::string_view pattern, std::string_view text);

// One canned reply of a folder: the response, and when its body is one of
// the demo media files, that file's name (the body is then left empty).
struct StoredReply {
    RawResponse response;
    std::string media;
    // When set, only a request whose Cookie header holds this text gets the
    // reply; any other gets the reply stored as target + kWithoutCookie.
    std::string needsCookie;
};
inline constexpr std::string_view kWithoutCookie = ".without-cookie";
// Replies by host and target. A target with a query is stored under its
// path and query; the demo tries that first, then the path alone.
using ReplyTable = std::map<std::pair<std::string, std::string>, StoredReply>;

// Adds the replies under folder/replies to the table (an entry already
// there stays); throws SiteDataError.
void LoadReplies(const std::string& folder, ReplyTable& table);

// A file's bytes, empty when it cannot be read.
std::string FileBytes(const std::string& path);

// The folder holding the sample folders, and the demo media folder: under
// share/velmo beside the bin folder of an installed program, else the
// ones of this build.
std::string DefaultSitesFolder();
std::string DefaultMediaFolder();

}  // namespace velmo::demo
