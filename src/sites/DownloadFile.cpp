// The download folder lookup and the write-then-rename file save.
#include "sites/DownloadFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string_view>

#include "net/MediaDownload.h"
#include "base/CodePage.h"
#include "base/Ascii.h"

namespace velmo {

namespace {

std::string EnvOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string HomeFolder() {
    std::string home = EnvOrEmpty("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

bool IsFolder(const std::string& path) {
    struct stat st{};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// XDG_DOWNLOAD_DIR from the environment or from user-dirs.dirs, where it
// reads XDG_DOWNLOAD_DIR="$HOME/Downloads".
std::string XdgDownloadFolder(const std::string& home) {
    std::string env = EnvOrEmpty("XDG_DOWNLOAD_DIR");
    if (!env.empty()) return env;
    std::string config = EnvOrEmpty("XDG_CONFIG_HOME");
    if (config.empty()) config = home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    const std::string_view key = "XDG_DOWNLOAD_DIR=";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        // Only absolute paths or $HOME-relative ones are valid in that file.
        return value.empty() || value[0] != '/' ? std::string() : value;
    }
    return {};
}

// A header line's name or value: blanks at either end go, and at its end
// any CR too (the line was split at its LF).
std::string_view TrimField(std::string_view s) {
    s = TrimBlanks(s);
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Six characters that make a temporary name unique enough to be taken with
// O_EXCL in a few attempts.
std::string RandomTag() {
    static thread_local std::mt19937_64 engine{std::random_device{}() ^ static_cast<uint64_t>(getpid())};
    static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string tag(6, 'a');
    for (char& c : tag) c = kDigits[engine() % (sizeof kDigits - 1)];
    return tag;
}

// "." + the start of the name (cut at a character boundary) + "-" + six
// random characters, as long as the final name but at least 8 bytes.
std::string TemporaryName(const std::string& name) {
    constexpr size_t kTail = 7;  // "-" and the tag
    const size_t total = std::max(name.size(), size_t{1} + kTail);
    size_t head = total - 1 - kTail;
    while (head > 0 && (static_cast<unsigned char>(name[head]) & 0xC0) == 0x80) --head;
    return "." + name.substr(0, head) + "-" + RandomTag();
}

}  // namespace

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
    if (!IsPlainFileName(stem) || stem.size() + kSuffix.size() > NAME_MAX) return std::nullopt;
    return stem;
}

std::optional<size_t> DeclaredBodyLength(const Text& headers) {
    std::string_view rest = headers.view();
    std::optional<size_t> length;
    while (!rest.empty()) {
        size_t eol = rest.find('\n');
        std::string_view line = rest.substr(0, eol);
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = TrimField(line.substr(0, colon));
        std::string_view value = TrimField(line.substr(colon + 1));
        if (AsciiEqualNoCase(name, "Content-Encoding") && !AsciiEqualNoCase(value, "identity")) return std::nullopt;
        if (!AsciiEqualNoCase(name, "Content-Length") || value.empty()) continue;
        size_t n = 0;
        for (char c : value) {
            if (c < '0' || c > '9' || n > (SIZE_MAX - 9) / 10) return std::nullopt;
            n = n * 10 + static_cast<size_t>(c - '0');
        }
        length = n;
    }
    return length;
}

PendingFile::~PendingFile() { Discard(); }

void PendingFile::Discard() {
    if (fd_ < 0) return;
    close(fd_);
    unlink(temp_.c_str());
    fd_ = -1;
}

bool PendingFile::Open(const std::string& folder, const std::string& name) {
    Discard();
    final_ = folder + "/" + name;
    size_ = 0;
    writeFailed_ = false;
    // The temporary name starts with a dot: hidden, and named after the
    // file it becomes if a crash leaves one behind.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = folder + "/" + TemporaryName(name);
        fd_ = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

bool PendingFile::Write(std::string_view piece) {
    if (fd_ < 0 || writeFailed_) return false;
    writeFailed_ = !WriteAll(fd_, piece.data(), piece.size());
    if (!writeFailed_) size_ += piece.size();
    return !writeFailed_;
}

bool PendingFile::Commit() {
    if (fd_ < 0) return false;
    bool ok = !writeFailed_;
    ok = (fsync(fd_) == 0) && ok;
    ok = (close(fd_) == 0) && ok;
    fd_ = -1;
    if (ok && rename(temp_.c_str(), final_.c_str()) == 0) return true;
    unlink(temp_.c_str());
    return false;
}

bool SaveFileAtomically(const std::string& folder, const std::string& name, const Bytes& data) {
    PendingFile file;
    return file.Open(folder, name) && file.Write(data.view()) && file.Commit();
}

}  // namespace velmo
