// Where site 5 stores the media file it downloads, and how: the user's
// download folder, a plain file name, written through a temporary file that
// is renamed into place.
#pragma once

#include <string>
#include <string_view>

#include "text/Text.h"

namespace velmo {

// VELMO_DOWNLOAD_DIR when set, else the XDG download folder, else the home
// folder.
std::string DownloadFolder();

// True when the name (UTF-8, as the file system gets it) can stand as a
// file name on its own: not empty, no "/" or "\\", no "..", no zero byte.
bool IsPlainFileName(std::string_view name);

// Writes the bytes to folder/name via a temporary file in the same folder,
// so the final name never holds a partial file. Returns false on any
// failure, leaving no temporary file behind.
bool SaveFileAtomically(const std::string& folder, const std::string& name, const Bytes& data);

}  // namespace velmo
