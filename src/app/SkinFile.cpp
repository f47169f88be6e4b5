// Reading and writing skin files, and the built-in one.
#include "app/SkinFile.h"

#include <cstddef>
#include <cstdio>

#include "text/Codecs.h"
#include "base/Ascii.h"

extern const unsigned char velmo_skin_data[];
extern const std::size_t velmo_skin_data_size;

namespace velmo::app {

std::optional<std::string> ParseSkinFile(std::string_view file) {
    if (file.size() < kSkinHeaderSize) return std::nullopt;
    if (file.substr(0, 4) != kSkinMagic || file[4] != '1' || file[13] != '\n') return std::nullopt;
    size_t length = 0;
    // Bytes 5 to 12 hold the length, most significant digit first, so "0000012C" adds up to 0x12C,
    // a 300-byte sheet.
    for (size_t i = 5; i < 13; ++i) {
        const int d = HexDigit(file[i]);
        if (d < 0) return std::nullopt;
        length = length * 16 + static_cast<size_t>(d);
    }
    std::string_view sheet = file.substr(kSkinHeaderSize);
    // The body must be exactly that long, so a cut-short or padded file is refused, and so is any
    // zero byte inside it.
    if (sheet.size() != length || sheet.find('\0') != std::string_view::npos) return std::nullopt;
    return std::string(sheet);
}

std::string MakeSkinFile(std::string_view styleSheet) {
    char header[kSkinHeaderSize + 1];
    // The length is written as eight upper-case digits padded with zeros: a 300-byte sheet gets
    // ".SHE10000012C\n", fourteen characters, which ParseSkinFile reads back.
    std::snprintf(header, sizeof header, ".SHE1%08zX\n", styleSheet.size());
    return std::string(header, kSkinHeaderSize) + std::string(styleSheet);
}

const Bytes& SkinData() {
    // Built on the first call and returned on every later one.
    static const Bytes data(velmo_skin_data, velmo_skin_data_size);
    return data;
}

}  // namespace velmo::app
