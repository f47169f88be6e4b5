// Saving a media address to disk as the bytes arrive: a safe file name from
// the title or the address, a ".part" file in the target folder written
// piece by piece (memory stays flat whatever the size), resumed with a Range
// request guarded by the validator kept on the part, and renamed into place
// only when its bytes reach the length the server announced, never over an
// existing file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/Text.h"

namespace velmo {

// The longest file name we write, in bytes (the ".part" suffix comes on top).
inline constexpr size_t kMaxFileNameBytes = 200;

// A piece of a file name made safe: UTF-8 only (broken sequences become
// "_"), no "/" or "\\" (they become "_"), no control characters (dropped),
// no ".." (each becomes "_"), no leading dots or blanks, no trailing
// blanks, at most maxBytes bytes cut at a character boundary. May come back
// empty.
std::string SafeFileName(std::string_view utf8, size_t maxBytes = kMaxFileNameBytes);

// The file name an address names (its last path segment, without query or
// fragment), as UTF-8: percent escapes decoded when that gives UTF-8.
std::string AddressFileName(const Text& address);

// ".mp4" for "x.mp4" (one to five letters or digits after the last dot),
// lower-cased; "" when the name has none.
std::string FileExtension(std::string_view name);

// The extension for a Content-Type value ("video/mp4; x=y" -> ".mp4"); ""
// when we do not know the type.
std::string ExtensionForContentType(std::string_view contentType);

struct MediaDownloadRequest {
    Text address;        // http or https
    std::string folder;  // where the file goes
    std::string title;   // UTF-8; empty: the name comes from the address
    // Pick up the ".part" file a broken-off download left, with a Range request.
    bool resume = false;
    // The most bytes the file may hold; 0: the media cap (MaxBodyBytes()).
    uint64_t maxBytes = 0;
    // Told the bytes the file holds so far and, when known, its full length.
    std::function<void(uint64_t have, std::optional<uint64_t> total)> progress;
};

struct MediaDownloadResult {
    bool ok = false;
    std::string path;    // the finished file
    uint64_t bytes = 0;  // its length
    bool resumed = false;
    // With resume: no part was left, and the file a finished run of this
    // address saved is there whole; nothing was fetched.
    bool alreadyComplete = false;
    // The failure was the size limit (the file is, or grew, larger).
    bool overLimit = false;
    std::string error;   // what went wrong, for the user; may quote the server
    // Where a broken-off download's bytes were kept for a later resume ("" when none).
    std::string partPath;
    uint64_t partBytes = 0;  // what that part holds on disk
};

// Downloads the address into the folder. The page clients' time-outs hold,
// VELMO_CONNECT_TO applies, TLS is verified, and redirects stay on http and
// https. A file is complete only when it holds the length the server
// announced (a 206's total, a 200's Content-Length); a short part is
// followed by Range requests for the rest. A failure leaves no file under
// the final name; a transfer that broke off keeps its ".part" file for a
// resume, and a part that was there before is only ever replaced by a
// longer start of the file, never shortened.
//
// The part carries the file's total length and validator (ETag, else
// Last-Modified) in an extended attribute; a resume sends them back with
// If-Range and starts over beside the part when the server's file changed.
MediaDownloadResult DownloadMedia(const MediaDownloadRequest& request);

}  // namespace velmo
