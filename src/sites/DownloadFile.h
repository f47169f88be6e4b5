// Where site 5 stores the media file it downloads, and how: the user's
// download folder, a plain file name checked before any request, written
// through a temporary file that is renamed into place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/Text.h"

namespace velmo {

// VELMO_DOWNLOAD_DIR when set, else the XDG download folder, else the home
// folder.
std::string DownloadFolder();

// True when the name (UTF-8, as the file system gets it) can stand as a
// file name on its own: not empty, no "/" or "\\", no "..", no zero byte.
bool IsPlainFileName(std::string_view name);

// The UTF-8 file stem for site 5's code, or nothing when the code cannot
// name a file of its own: it must be a plain name, hold no control
// character (a CR or LF would end up in the folder listing), convert from
// GBK without a single replaced byte (else different invalid codes would
// all become "??" and overwrite each other), and leave room for ".mp4"
// within the longest file name the system takes.
std::optional<std::string> DownloadFileStem(const Text& code);

// The Content-Length of a header block ("Name: value" lines), when it has
// one and the body is sent as it is (no Content-Encoding), so the received
// body can be held against it.
std::optional<size_t> DeclaredBodyLength(const Text& headers);

// A file written piece by piece under a temporary name in its folder (the
// name SaveFileAtomically uses) and put in place under its final name only
// by Commit, replacing a file that is there. Destroyed uncommitted, it
// leaves nothing behind.
class PendingFile {
public:
    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    // Creates the temporary file for folder/name; false when the folder
    // takes none.
    bool Open(const std::string& folder, const std::string& name);
    bool IsOpen() const { return fd_ >= 0; }
    bool Write(std::string_view piece);
    uint64_t Size() const { return size_; }
    // To disk and into place; false (and nothing left behind) on any failure.
    bool Commit();

private:
    void Discard();

    int fd_ = -1;
    bool writeFailed_ = false;
    uint64_t size_ = 0;
    std::string temp_, final_;
};

// Writes the bytes to folder/name via a temporary file in the same folder,
// so the final name never holds a partial file. The temporary name is no
// longer than the final one (names shorter than 8 bytes excepted), so any
// name the folder takes also works for the write. Returns false on any
// failure, leaving no temporary file behind.
bool SaveFileAtomically(const std::string& folder, const std::string& name, const Bytes& data);

}  // namespace velmo
