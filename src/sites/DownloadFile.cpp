// The download folder lookup and the write-then-rename file save.
#include "sites/DownloadFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string_view>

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

bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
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

bool SaveFileAtomically(const std::string& folder, const std::string& name, const Bytes& data) {
    const std::string final = folder + "/" + name;
    // The temporary name starts with a dot and ends in ".part": hidden, and
    // plainly unfinished if a crash leaves one behind.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = folder + "/." + name + "." + std::to_string(getpid()) + "-" +
                           std::to_string(attempt) + ".part";
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        bool ok = WriteAll(fd, data.data(), data.size());
        ok = (fsync(fd) == 0) && ok;
        ok = (close(fd) == 0) && ok;
        if (ok && rename(temp.c_str(), final.c_str()) == 0) return true;
        unlink(temp.c_str());
        return false;
    }
    return false;
}

}  // namespace velmo
