// Lets GoogleTest show a Text in failure messages: its bytes as a C string,
// with non-ASCII bytes in hex, and its UTF-8 reading.
#pragma once

#include <cstdio>
#include <ostream>

#include "base/CodePage.h"
#include "base/Text.h"

namespace velmo {

inline void PrintTo(const Text& t, std::ostream* os) {
    *os << '"';
    for (unsigned char c : t.str()) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            *os << static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            *os << buf;
        }
    }
    *os << "\" (" << Utf8FromGbk(t.view()) << ")";
}

}  // namespace velmo
