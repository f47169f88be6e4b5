// SHA-256 over OpenSSL's one-shot digest.
#include "sites/PictureDigest.h"

#include <openssl/evp.h>

#include "base/Ascii.h"

namespace velmo {

std::string Sha256Hex(const Bytes& data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // EVP_Digest writes the 32-byte SHA-256 into md and its length into len; if the call fails the
    // result is an empty string, not hex.
    if (EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr) != 1) return {};
    return HexOf(std::string_view(reinterpret_cast<const char*>(md), len));
}

}  // namespace velmo
