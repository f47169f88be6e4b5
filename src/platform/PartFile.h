// The file a download writes before it is whole: either a ".part" file
// under a name of its own, or a file made in the target folder under no name
// yet. Its bytes go through a buffer; it reaches its final name in one
// rename, so the final name never holds a partial file, and a failure at any
// step leaves the file that holds that name as it was.
//
// Threading and re-entry: a PartFile belongs to one thread at a time; no
// call blocks longer than its disk operation. The file is held with an
// exclusive flock while open, so a second run (another process, or another
// PartFile in this one) that opens the same name is refused instead of
// writing into it.
//
// Ownership and lifetime: a PartFile owns its descriptor and, until it gets
// a name, its temporary name. It can be moved, not copied. Destroyed or
// discarded before MoveTo, a created file leaves nothing behind; a
// file opened by Open stays on disk (its bytes are kept for a resume) and is
// only closed. Bytes still in the buffer are lost unless Flush, Sync or
// MoveTo ran: a caller that wants them on disk flushes first.
//
// Errors: every operation returns false on failure with errno set by the
// call that failed, and an operation that reports a message for the user
// fills `error`. After a failed write, have() follows what is really on
// disk, so a later message and a resume both start from there.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace velmo {

// Writes all n bytes to the descriptor, going on after interrupted writes.
bool WriteAll(int fd, const char* p, size_t n);

class PartFile {
public:
    PartFile() = default;
    PartFile(PartFile&& other) noexcept { *this = std::move(other); }
    PartFile& operator=(PartFile&& other) noexcept;
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;
    ~PartFile() { Discard(); }

    // Opens and locks an existing or new file at path, the bytes going on
    // after what it holds; mode is the permission a new file gets before the
    // umask. False when the name cannot be used: a symlink, no regular file,
    // a file with more than one link (writing it would change a file
    // elsewhere), another run holding it, or the name replaced while we
    // opened it. `error` is set only when the folder itself refuses the file.
    bool Open(const std::string& path, mode_t mode, std::string& error);

    // A new empty file in the folder under no name of its own yet (a hidden
    // temporary name where the file system cannot make unnamed files or
    // /proc is missing). False, with `error` set, when the folder takes none.
    bool Create(const std::string& folder, mode_t mode, std::string& error);

    // A new empty file in the folder under a hidden temporary name made from
    // the name it is to get: "." + the start of that name (cut at a UTF-8
    // character boundary) + "-" + six random characters, as long as the
    // final name but at least 8 bytes. So it shows in the folder while it
    // grows, a crash leaves it recognisable, and any name the folder takes
    // also works for the write.
    bool CreateNamedFor(const std::string& folder, const std::string& name, mode_t mode, std::string& error);

    // What MoveTo does with a file that has the name already.
    enum class Existing { Replace, Keep };

    // Puts the file under path in one step, after flushing the buffer.
    // Replace: a file there is replaced whole. Keep: a file there stays, and
    // the call fails with errno EEXIST. The lock comes along, so no other
    // run can take the file up meanwhile.
    bool MoveTo(const std::string& path, Existing existing);

    // Appends through a buffer: the network hands over pieces of a few KiB,
    // the disk is written a MiB at a time.
    bool Write(std::string_view piece);
    bool Flush();
    // Flushes and waits until the bytes are on the disk.
    bool Sync();
    // Empties the file; meant for one this run made.
    bool Truncate();
    // Allocates the buffer up front.
    void Reserve();

    // Closes the file; one made by Create that never got its name is gone.
    void Discard();

    bool IsOpen() const { return fd_ >= 0; }
    // For the file's metadata (extended attributes); bytes go through Write.
    int fd() const { return fd_; }
    // The name it is held under ("" for a created file not yet moved).
    const std::string& path() const { return path_; }
    // The bytes the file holds, those still in the buffer included.
    uint64_t have() const { return have_; }
    // The bytes really on disk (fewer than have() after a failed write).
    uint64_t OnDisk() const;

private:
    bool Written(bool ok);
    bool Created(int fd, const std::string& folder, std::string& error);
    bool LinkUnnamed(const std::string& name) const;

    static constexpr size_t kBuffer = 1 << 20;
    int fd_ = -1;
    std::string path_;
    std::string tempPath_;  // a created file's temporary name, when it has one
    std::string folder_;    // where a created file lives
    uint64_t have_ = 0;
    std::string buffer_;
};

}  // namespace velmo
