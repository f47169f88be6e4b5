// The download folder lookup and the write-then-rename file save.
#include "sites/DownloadFile.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "base/CodePage.h"
#include "base/Ascii.h"
#include "platform/PartFile.h"
#include "sites/Environment.h"

namespace velmo {

namespace {

// Falls back from HOME to the user's password entry, and to /tmp when neither gives a folder.
std::string HomeFolder() {
    std::string home = EnvOrEmpty("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

// An empty path is never a folder, so an empty XDG result falls through to the home folder.
bool IsFolder(const std::string& path) {
    struct stat st{};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// XDG_DOWNLOAD_DIR from the environment or from user-dirs.dirs, where it
// reads XDG_DOWNLOAD_DIR="$HOME/Downloads".
std::string XdgDownloadFolder(const std::string& home) {
    // A value from the environment is returned as it stands; only a value read from the file is
    // checked for an absolute path.
    std::string env = EnvOrEmpty("XDG_DOWNLOAD_DIR");
    if (!env.empty()) return env;
    std::string config = EnvOrEmpty("XDG_CONFIG_HOME");
    if (config.empty()) config = home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    const std::string_view key = "XDG_DOWNLOAD_DIR=";
    while (std::getline(in, line)) {
        // rfind at position 0 is a prefix test, so comment lines and other XDG keys are skipped.
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With home "/home/u", "$HOME/Downloads" becomes "/home/u/Downloads": substr(5) drops the
        // five bytes of "$HOME".
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        // Only absolute paths or $HOME-relative ones are valid in that file.
        return value.empty() || value[0] != '/' ? std::string() : value;
    }
    // No readable file, or no line with the key, gives the empty text.
    return {};
}

// A header line's name or value: blanks at either end go, and at its end
// any CR too (the line was split at its LF).
std::string_view TrimField(std::string_view s) {
    s = TrimBlanks(s);
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

// The VELMO_DOWNLOAD_DIR value is used unchecked, while the XDG folder is used only when it exists
// as a folder.
std::string DownloadFolder() {
    std::string own = EnvOrEmpty("VELMO_DOWNLOAD_DIR");
    if (!own.empty()) return own;
    std::string home = HomeFolder();
    std::string xdg = XdgDownloadFolder(home);
    if (IsFolder(xdg)) return xdg;
    return home;
}

bool IsPlainFileName(std::string_view s) {
    return !s.empty() && s.find('/') == std::string_view::npos &&
           s.find('\\') == std::string_view::npos && s.find("..") == std::string_view::npos &&
           s.find('\0') == std::string_view::npos;
}

std::optional<std::string> DownloadFileStem(const Text& code) {
    constexpr std::string_view kSuffix = ".mp4";
    for (unsigned char c : code.view())
        if (c < 0x20 || c == 0x7F) return std::nullopt;
    std::string stem = Utf8FromGbk(code.view());
    // A clean conversion comes back to the same bytes and adds no '?' of
    // its own (an invalid byte becomes '?', which also converts back).
    auto marks = [](std::string_view s) { return std::count(s.begin(), s.end(), '?'); };
    if (marks(stem) != marks(code.view()) || GbkFromUtf8(stem) != code) return std::nullopt;
    // NAME_MAX counts bytes of the UTF-8 stem, which can be longer than the GBK code, and ".mp4"
    // takes 4 of them.
    if (!IsPlainFileName(stem) || stem.size() + kSuffix.size() > NAME_MAX) return std::nullopt;
    return stem;
}

std::optional<size_t> DeclaredBodyLength(const Text& headers) {
    std::string_view rest = headers.view();
    std::optional<size_t> length;
    while (!rest.empty()) {
        size_t eol = rest.find('\n');
        std::string_view line = rest.substr(0, eol);
        // A last line without an LF is still read: eol is npos, so the line is the whole rest.
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = TrimField(line.substr(0, colon));
        std::string_view value = TrimField(line.substr(colon + 1));
        // Any encoding other than identity gives nothing at once, even when a Content-Length came
        // earlier.
        if (AsciiEqualNoCase(name, "Content-Encoding") && !AsciiEqualNoCase(value, "identity")) return std::nullopt;
        if (!AsciiEqualNoCase(name, "Content-Length") || value.empty()) continue;
        size_t n = 0;
        for (char c : value) {
            // The check runs before the multiply, so n * 10 + 9 cannot pass SIZE_MAX; a sign,
            // blank or letter such as "12a" also gives nothing.
            if (c < '0' || c > '9' || n > (SIZE_MAX - 9) / 10) return std::nullopt;
            n = n * 10 + static_cast<size_t>(c - '0');
        }
        // With several Content-Length lines, the last one wins.
        length = n;
    }
    return length;
}

bool SaveFileAtomically(const std::string& folder, const std::string& name, const Bytes& data) {
    PartFile file;
    std::string error;
    // Each step runs only when the one before succeeded, and the rename comes after Sync, so the
    // name points at bytes already on disk.
    return file.CreateNamedFor(folder, name, kSavedFileMode, error) && file.Write(data.view()) && file.Sync() &&
           file.MoveTo(folder + "/" + name, PartFile::Existing::Replace);
}

}  // namespace velmo
