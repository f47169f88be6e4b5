// Where site 5 stores the media file it downloads, and how: the user's
// download folder, a plain file name checked before any request, written
// through a file that is renamed into place.
#pragma once

#include <sys/types.h>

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

// The permission site 5's file gets before the umask.
inline constexpr mode_t kSavedFileMode = 0666;

// Writes the bytes to folder/name through a temporary file in the same
// folder (PartFile::CreateNamedFor) moved over the name once the bytes are
// on disk, so the final name never holds a partial file. Returns false on
// any failure, leaving no temporary file behind.
bool SaveFileAtomically(const std::string& folder, const std::string& name, const Bytes& data);

}  // namespace velmo
