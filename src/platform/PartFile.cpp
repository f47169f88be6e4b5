// The write-then-rename file of the downloads.
#include "platform/PartFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

namespace velmo {

namespace {

// Six characters that make a temporary name unique enough to be taken with
// O_EXCL in a few attempts.
std::string RandomTag() {
    static thread_local std::mt19937_64 engine{std::random_device{}() ^ static_cast<uint64_t>(getpid())};
    static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string tag(6, 'a');
    for (char& c : tag) c = kDigits[engine() % (sizeof kDigits - 1)];
    return tag;
}

// A new file named prefix + six random characters; `path` gets its name.
int CreateExclusive(const std::string& prefix, mode_t mode, std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = prefix + RandomTag();
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The start of the temporary name CreateNamedFor gives: the random tag
// follows it.
std::string TemporaryPrefix(const std::string& name) {
    constexpr size_t kTail = 7;  // "-" and the tag
    const size_t total = std::max(name.size(), size_t{1} + kTail);
    size_t head = total - 1 - kTail;
    while (head > 0 && (static_cast<unsigned char>(name[head]) & 0xC0) == 0x80) --head;
    return "." + name.substr(0, head) + "-";
}

// Renames without ever replacing a file that is there; false with errno
// EEXIST when the name is taken.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a hard link fails on a taken name too.
    if (link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());
    return true;
}

}  // namespace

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

PartFile& PartFile::operator=(PartFile&& other) noexcept {
    if (this == &other) return *this;
    Discard();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::exchange(other.path_, {});
    tempPath_ = std::exchange(other.tempPath_, {});
    folder_ = std::exchange(other.folder_, {});
    have_ = std::exchange(other.have_, 0);
    buffer_ = std::exchange(other.buffer_, {});
    return *this;
}

bool PartFile::Open(const std::string& path, mode_t mode, std::string& error) {
    Discard();
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
        if (errno != ELOOP) error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st{}, named{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        lstat(path.c_str(), &named) != 0 || named.st_dev != st.st_dev || named.st_ino != st.st_ino ||
        lseek(fd, st.st_size, SEEK_SET) < 0) {  // bytes go on after what is there
        close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    have_ = static_cast<uint64_t>(st.st_size);
    return true;
}

bool PartFile::Create(const std::string& folder, mode_t mode, std::string& error) {
    Discard();
    // An unnamed file is named later through /proc; without /proc it gets a
    // temporary name from the start.
    int fd = access("/proc/self/fd", X_OK) == 0 ? open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode) : -1;
    if (fd < 0) fd = CreateExclusive(folder + "/.velmo-part-", mode, tempPath_);
    return Created(fd, folder, error);
}

bool PartFile::CreateNamedFor(const std::string& folder, const std::string& name, mode_t mode, std::string& error) {
    Discard();
    return Created(CreateExclusive(folder + "/" + TemporaryPrefix(name), mode, tempPath_), folder, error);
}

// Takes up a file Create or CreateNamedFor made (-1: none), locked.
bool PartFile::Created(int fd, const std::string& folder, std::string& error) {
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = "cannot create a file in " + folder + ": " + std::strerror(errno);
        if (fd >= 0) {
            close(fd);
            if (!tempPath_.empty()) unlink(tempPath_.c_str());
        }
        tempPath_.clear();
        return false;
    }
    fd_ = fd;
    folder_ = folder;
    path_.clear();
    have_ = 0;
    return true;
}

// Gives an unnamed file the name: false (errno EEXIST) when it is taken.
// The kernel names such a file once only, so a failed rename later must
// not drop the name it gets here.
bool PartFile::LinkUnnamed(const std::string& name) const {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool PartFile::MoveTo(const std::string& path, Existing existing) {
    if (fd_ < 0 || !Flush()) return false;
    if (tempPath_.empty() && path_.empty()) {
        if (existing == Existing::Keep) {
            if (!LinkUnnamed(path)) return false;
            path_ = path;
            return true;
        }
        // Only rename replaces a name in one step, and it needs a name to
        // move: a passing one, ours to remove until the move is done.
        for (int i = 0; tempPath_.empty() && i < 100; ++i) {
            std::string name = folder_ + "/.velmo-swap-" + std::to_string(getpid()) + "-" + std::to_string(i);
            if (LinkUnnamed(name)) tempPath_ = name;
            else if (errno != EEXIST) return false;
        }
        if (tempPath_.empty()) return false;
    }
    const std::string& from = !tempPath_.empty() ? tempPath_ : path_;
    if (existing == Existing::Replace ? rename(from.c_str(), path.c_str()) != 0 : !RenameNoReplace(from, path))
        return false;
    tempPath_.clear();
    path_ = path;
    return true;
}

bool PartFile::Write(std::string_view piece) {
    if (fd_ < 0) return false;
    if (buffer_.size() + piece.size() > kBuffer && !Flush()) return false;
    have_ += piece.size();
    if (piece.size() >= kBuffer) return Written(WriteAll(fd_, piece.data(), piece.size()));
    buffer_.append(piece);
    return true;
}

bool PartFile::Flush() {
    bool ok = WriteAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    return Written(ok);
}

bool PartFile::Sync() { return Flush() && fsync(fd_) == 0; }

bool PartFile::Truncate() {
    have_ = 0;
    buffer_.clear();
    return ftruncate(fd_, 0) == 0 && lseek(fd_, 0, SEEK_SET) == 0;
}

void PartFile::Reserve() { buffer_.reserve(kBuffer); }

void PartFile::Discard() {
    if (!tempPath_.empty()) unlink(tempPath_.c_str());
    tempPath_.clear();
    buffer_.clear();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

uint64_t PartFile::OnDisk() const {
    struct stat st{};
    return fstat(fd_, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// After a failed write the count follows the disk.
bool PartFile::Written(bool ok) {
    if (!ok) {
        int e = errno;
        have_ = OnDisk();
        lseek(fd_, static_cast<off_t>(have_), SEEK_SET);
        errno = e;
    }
    return ok;
}

}  // namespace velmo
