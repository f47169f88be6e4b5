// JiamiEncode: XOR with position and key bytes, then Base64.
#include "script/JiamiEncoder.h"

#include <string>

#include "script/GbkUtf8.h"

namespace velmo {

namespace {

std::string Base64(const std::string& in) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters per started group of three bytes: 4 input bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((in.size() + 2) / 3 * 4);
    for (size_t i = 0; i < in.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
        if (i + 2 < in.size()) v |= static_cast<unsigned char>(in[i + 2]);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        // A final group of one byte ends in "==", a final group of two bytes in one '='.
        out += i + 1 < in.size() ? alphabet[(v >> 6) & 63] : '=';
        out += i + 2 < in.size() ? alphabet[v & 63] : '=';
    }
    return out;
}

}  // namespace

Text JiamiEncode(const Text& plain, const Text& key) {
    // Both texts are GBK and are turned into UTF-8 first, so the XOR works on UTF-8 bytes.
    std::string bytes = script::GbkToUtf8(plain.view());
    const std::string k = script::GbkToUtf8(key.view());
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The position byte wraps at 256: i = 0 gives 3, i = 1 gives 10, i = 37 gives 262 & 255 =
        // 6; an empty key leaves only this XOR.
        unsigned c = static_cast<unsigned char>(bytes[i]) ^ ((i * 7 + 3) & 255);
        if (!k.empty()) c ^= static_cast<unsigned char>(k[i % k.size()]);
        bytes[i] = static_cast<char>(c);
    }
    return Text(Base64(bytes));
}

}  // namespace velmo
