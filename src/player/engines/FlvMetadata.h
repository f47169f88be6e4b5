// The onMetaData block at the start of an FLV file (AMF0), read for the
// keyframe seek of HTTP pseudo-streaming: the duration and the byte
// positions of the keyframes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::player {

// Every number kept is finite and not negative; others are left out.
struct FlvMetadata {
    std::optional<double> duration;
    std::vector<double> filepositions;  // keyframes.filepositions; empty: no table
};

// Reads the first script tag of an FLV file from its first bytes. Nothing
// when the bytes are no FLV or the tag is not onMetaData or is cut short.
std::optional<FlvMetadata> ParseFlvMetadata(std::string_view head);

// Fetches the start of an http or https address through the program's
// transport (a Range request, bounded whatever the server does) and parses it.
std::optional<FlvMetadata> FetchFlvMetadata(const std::string& url);

// How many bytes of the file start are read at most.
constexpr size_t kFlvMetadataBytes = 1 << 20;

}  // namespace velmo::player
