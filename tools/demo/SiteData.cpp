// Reading the sample folders: the text files (input, controls, requests)
// and the reply tree.
#include "SiteData.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "text/Codecs.h"
#include "base/Ascii.h"

namespace velmo::demo {

namespace fs = std::filesystem;

namespace {

const char* const kHeadSuffix = ".head";
const char* const kIndexName = "index.html";

// Unlike FileBytes, this throws when the file cannot be opened, so a sample folder that lacks one
// of its files is reported as malformed.
std::string ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SiteDataError("cannot read " + file.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of a text file, without their LF (and a CR before it).
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Splitting on LF and dropping one trailing CR accepts both LF and CR LF files; a final
    // newline adds no empty line, but an empty line inside the file stays, which ReadRequests
    // relies on to part its blocks.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// \r \n \t \\ and \xHH; anything else after a backslash is an error.
std::string Unescape(std::string_view s, const std::string& where) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // A backslash at the very end reads as '\0', which falls through to the error branch
        // below.
        const char c = i + 1 < s.size() ? s[++i] : '\0';
        if (c == 'r') out += '\r';
        else if (c == 'n') out += '\n';
        else if (c == 't') out += '\t';
        else if (c == '\\') out += '\\';
        else if (c == 'x' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
            // Reached only when two hexadecimal digits follow the x, so "\x0a" gives the byte 10
            // and the two digits are skipped, while "\x4" at the end of the string or "\xZZ" is
            // refused.
            out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
            i += 2;
        } else {
            throw SiteDataError(where + ": unknown escape in \"" + std::string(s) + "\"");
        }
    }
    return out;
}

std::string Trimmed(std::string_view s) {
    // Only spaces are trimmed, not tabs, and an all-space string yields an empty one.
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

std::vector<std::pair<std::string, std::string>> ReadControls(const fs::path& file) {
    std::vector<std::pair<std::string, std::string>> controls;
    for (const std::string& line : Lines(ReadWhole(file))) {
        // Blank lines are skipped; every other line must hold "=", and it is split at the first
        // one, so a value may itself contain "=".
        if (Trimmed(line).empty()) continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) throw SiteDataError(file.string() + ": no \"=\" in \"" + line + "\"");
        std::string_view value = std::string_view(line).substr(eq + 1);
        // Leading spaces of the value go and trailing ones stay; when the value is all spaces,
        // find_first_not_of gives npos and the min clamps the cut to an empty value. Escapes are
        // decoded only after this, so "\x20" keeps a space that the trimming would drop.
        value.remove_prefix(std::min(value.size(), value.find_first_not_of(' ')));
        controls.emplace_back(Trimmed(std::string_view(line).substr(0, eq)), Unescape(value, file.string()));
    }
    return controls;
}

// Blocks parted by empty lines: "METHOD http://host/target", then the
// header lines.
std::vector<ExpectedRequest> ReadRequests(const fs::path& file) {
    std::vector<ExpectedRequest> requests;
    bool inBlock = false;
    for (const std::string& line : Lines(ReadWhole(file))) {
        // An empty line closes the current block, so several empty lines in a row are harmless,
        // and the next non-empty line must be a request line.
        if (line.empty()) {
            inBlock = false;
        } else if (!inBlock) {
            if (line.find(" http://") == std::string::npos)
                throw SiteDataError(file.string() + ": not a request line: \"" + line + "\"");
            requests.push_back({line, {}});
            inBlock = true;
        } else {
            requests.back().head += line + "\r\n";
        }
    }
    return requests;
}

// A name that stays inside its folder.
bool PlainName(const std::string& name) {
    // Refusing "", ".", ".." and any "/" keeps a host or media name to a single entry inside its
    // folder.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The request target a reply file stands for: "/" + its path under the
// host's folder, with each %XX read as the byte XX. The query's "?" is
// written %3F (and "*" %2A, "%" %25), since a packaged file name must hold no
// wildcard; a raw "?" or "*", or a "%" without two hexadecimal digits, is
// refused so that such a name never slips in.
std::string TargetOfFileName(const std::string& name, const fs::path& file) {
    // name is the path relative to the host folder with '/' separators, so "a/b%3Fq=1" becomes
    // "/a/b?q=1".
    std::string target = "/";
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '?' || c == '*')
            throw SiteDataError(file.string() + ": write '" + c + "' in a reply's file name as %" +
                                (c == '?' ? "3F" : "2A"));
        if (c != '%') {
            target += c;
            continue;
        }
        // The test i + 2 >= size catches a "%" that has fewer than two characters after it.
        if (i + 2 >= name.size() || HexDigit(name[i + 1]) < 0 || HexDigit(name[i + 2]) < 0)
            throw SiteDataError(file.string() + ": '%' in a reply's file name takes two hexadecimal digits");
        target += static_cast<char>(HexDigit(name[i + 1]) * 16 + HexDigit(name[i + 2]));
        i += 2;
    }
    return target;
}

// The reply's head file: "Status: N", "Content-Type: T", "Media: NAME",
// "Needs-Cookie: TEXT", and any other line as an extra header.
void ReadHead(const fs::path& file, StoredReply& reply) {
    for (const std::string& line : Lines(ReadWhole(file))) {
        if (line.empty()) continue;
        const size_t colon = line.find(':');
        // A colon at position 0 would give an empty name, so such a line is refused like a line
        // without a colon.
        if (colon == std::string::npos || colon == 0)
            throw SiteDataError(file.string() + ": not a header line: \"" + line + "\"");
        // The name keeps its case and is matched exactly, so "status: 404" becomes an extra header
        // rather than the status; the value is trimmed of spaces.
        const std::string name = line.substr(0, colon), value = Trimmed(line.substr(colon + 1));
        if (name == "Status") {
            // atoi gives 0 for text that is no number, and the range check refuses that just as it
            // refuses 99 or 600.
            const int status = std::atoi(value.c_str());
            if (status < 100 || status > 599) throw SiteDataError(file.string() + ": bad status " + value);
            reply.response.status = status;
        } else if (name == "Content-Type") {
            reply.response.contentType = value;
        } else if (name == "Needs-Cookie") {
            reply.needsCookie = value;
        } else if (name == "Media") {
            // Media names a file of the demo media folder, so it must be a plain name.
            if (!PlainName(value)) throw SiteDataError(file.string() + ": bad media name " + value);
            reply.media = value;
        } else {
            reply.response.headers.emplace_back(name, value);
        }
    }
}

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

}  // namespace

// When the controls file repeats a name, the first line for it wins.
std::string SiteFolder::Control(std::string_view name) const {
    for (const auto& [control, text] : controls)
        if (control == name) return text;
    return {};
}

SiteFolder LoadSiteFolder(const std::string& folder) {
    const fs::path dir(folder);
    if (!fs::is_directory(dir)) throw SiteDataError("no sample folder " + folder);
    SiteFolder data;
    data.input = ReadWhole(dir / "input");
    // Only one LF is removed, so an input file that ends in a newline yields the text without it,
    // while one that ends in two keeps one.
    if (EndsWith(data.input, "\n")) data.input.pop_back();
    data.controls = ReadControls(dir / "controls");
    data.requests = ReadRequests(dir / "requests");
    return data;
}

std::vector<std::string> CaseNames(const std::string& folder) {
    std::vector<std::string> names;
    const fs::path cases = fs::path(folder) / "cases";
    // A site folder without a cases folder has only its main case.
    if (fs::exists(cases)) {
        if (!fs::is_directory(cases)) throw SiteDataError(cases.string() + ": not a folder");
        for (const fs::directory_entry& e : fs::directory_iterator(cases)) {
            const std::string name = e.path().filename().string();
            const bool wordChars = std::all_of(name.begin(), name.end(), [](unsigned char c) {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
            });
            // A stray file, an empty or non-word name, or a folder named "main" throws instead of
            // being skipped.
            if (!e.is_directory() || name.empty() || !wordChars || name == kMainCase)
                throw SiteDataError(e.path().string() +
                                    ": cases/ holds one folder per case, named by letters, digits and _, not main");
            names.push_back(name);
        }
    }
    // Sorting makes the case order independent of directory iteration order, and main is always
    // put first.
    std::sort(names.begin(), names.end());
    names.insert(names.begin(), std::string(kMainCase));
    return names;
}

std::string CaseFolder(const std::string& folder, const std::string& name) {
    return name == kMainCase ? folder : (fs::path(folder) / "cases" / name).string();
}

bool MatchesWildcards(std::string_view pattern, std::string_view text) {
    constexpr std::string_view any = "{*}";
    const size_t star = pattern.find(any);
    if (star == std::string_view::npos) return pattern == text;
    // Text before the first "{*}" must match exactly; the rest of the pattern is then tried by
    // recursion against each suffix of the text, shortest run first.
    if (text.substr(0, star) != pattern.substr(0, star)) return false;
    const std::string_view rest = pattern.substr(star + any.size());
    // Try every length of the run, up to the end of its line.
    for (size_t end = star; end <= text.size(); ++end) {
        if (MatchesWildcards(rest, text.substr(end))) return true;
        // The check comes after the current end has been tried, so the run may stop just before a
        // CR or LF but never include one. For "a{*}c" against "abbc" the run is tried as "", "b"
        // and "bb", and it matches at the third.
        if (end < text.size() && (text[end] == '\r' || text[end] == '\n')) break;
    }
    return false;
}

void LoadReplies(const std::string& folder, ReplyTable& table) {
    const fs::path replies = fs::path(folder) / "replies";
    // A folder without replies adds nothing to the table.
    if (!fs::is_directory(replies)) return;
    for (const fs::directory_entry& hostDir : fs::directory_iterator(replies)) {
        const std::string host = hostDir.path().filename().string();
        if (!hostDir.is_directory() || !PlainName(host))
            throw SiteDataError(hostDir.path().string() + ": replies/ holds one folder per host");
        // Each reply is a body file, a head file, or both.
        std::set<std::string> names;
        // Stripping ".head" gathers a body file and its head file under one name, and the set then
        // holds each reply once, in name order.
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(hostDir.path())) {
            if (!e.is_regular_file()) continue;
            std::string name = e.path().lexically_relative(hostDir.path()).generic_string();
            if (EndsWith(name, kHeadSuffix)) name.resize(name.size() - std::string_view(kHeadSuffix).size());
            names.insert(name);
        }
        for (const std::string& name : names) {
            const fs::path body = hostDir.path() / name, head = body.string() + kHeadSuffix;
            StoredReply reply;
            // This is the content type unless the head file sets another.
            reply.response.contentType = "text/html; charset=utf-8";
            if (fs::exists(head)) ReadHead(head, reply);
            if (fs::exists(body)) {
                // A reply's body comes either from the body file or from a media file, never from
                // both.
                if (!reply.media.empty()) throw SiteDataError(body.string() + ": both a body and a Media line");
                reply.response.body = ReadWhole(body);
            }
            // "dir/index.html" answers "/dir/index.html" and "/dir/".
            const std::string target = TargetOfFileName(name, body);
            // std::map::emplace leaves an existing key untouched, so entries already in the table
            // win over ones loaded later.
            table.emplace(std::pair(host, target), reply);
            const std::string_view index = kIndexName;
            // target always starts with "/", so rfind finds a slash, and searching back from the
            // "?" (or from the end when there is none) finds the last slash of the path, not one
            // in the query. For "/d/index.html?x=1", slash is 2, after is 13, target[13] is "?",
            // and the bare entry is "/d/?x=1".
            const size_t slash = target.rfind('/', target.find('?')), after = slash + 1 + index.size();
            if (target.compare(slash + 1, index.size(), index) == 0 &&
                (after == target.size() || target[after] == '?')) {
                std::string bare = target;
                bare.erase(slash + 1, index.size());
                table.emplace(std::pair(host, bare), reply);
            }
        }
    }
}

namespace {

// share/velmo/NAME beside the bin folder of this program when installed.
std::string InstalledOr(const char* name, const char* buildFolder) {
    std::error_code ec;
    // /proc/self/exe is the running program's path on Linux; when it cannot be read, or the share
    // folder is absent, the build's folder is used instead.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Two parent steps leave the program's file and then its bin folder.
        const fs::path installed = self.parent_path().parent_path() / "share" / "velmo" / name;
        if (fs::is_directory(installed, ec)) return installed.string();
    }
    return buildFolder;
}

}  // namespace

// Unlike ReadWhole, this does not throw when the file cannot be opened.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The second argument is this build's folder, used when no installed copy is found.
std::string DefaultSitesFolder() { return InstalledOr("demo-sites", VELMO_SITE_DATA_DIR); }
std::string DefaultMediaFolder() { return InstalledOr("demo-media", VELMO_DEMO_MEDIA_DIR); }

}  // namespace velmo::demo
