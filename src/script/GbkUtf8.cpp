// GBK -> UTF-8 by a table of the double-byte characters, built once from
// iconv's CP936 (the Windows code page 936 table).
#include "script/GbkUtf8.h"

#include <iconv.h>

#include <array>
#include <memory>
#include <unordered_map>

#include "base/CodePage.h"

namespace velmo::script {

namespace {

constexpr unsigned kLeadFirst = 0x81, kLeadLast = 0xFE;
constexpr unsigned kTrailFirst = 0x40, kTrailLast = 0xFE;
// 191 trail values per lead byte (0x40 to 0xFE); the table is indexed (lead - 0x81) * 191 + (trail
// - 0x40), so lead 0x82 with trail 0x41 is entry 192.
constexpr unsigned kTrails = kTrailLast - kTrailFirst + 1;
constexpr char32_t kReplacement = 0xFFFD;

// Code point of each lead/trail pair, 0 where CP936 has no character.
using PairTable = std::array<char32_t, (kLeadLast - kLeadFirst + 1) * kTrails>;

char32_t DecodeUtf8(const char* p, size_t n) {
    auto b = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(p[i])); };
    // Only the one- to three-byte forms are decoded; any other length gives 0, which the tables
    // treat as no character.
    if (n == 1 && b(0) < 0x80) return b(0);
    if (n == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    if (n == 3) return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    return 0;
}

char32_t ConvertOne(iconv_t cd, const char* in, size_t inLen) {
    char src[2] = {in[0], inLen > 1 ? in[1] : '\0'};
    char out[8];
    char* s = src;
    char* d = out;
    size_t sl = inLen, dl = sizeof out;
    // Resets the converter's shift state so each conversion starts fresh; a failed conversion, or
    // one that leaves input unconsumed, gives 0.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &s, &sl, &d, &dl) == static_cast<size_t>(-1) || sl != 0) return 0;
    return DecodeUtf8(out, static_cast<size_t>(d - out));
}

struct Tables {
    PairTable pairs{};
    char32_t euro = 0;  // CP936 puts the euro sign on the single byte 0x80
    // Code point -> GBK code (one or two bytes), as iconv converts it back.
    std::unordered_map<char32_t, uint16_t> reverse;
};

// The reverse table comes from iconv's own UTF-8 -> CP936 direction, so that
// a character with two GBK codes gets the one iconv would write.
void BuildReverse(Tables& t) {
    iconv_t cd = iconv_open("CP936", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    auto add = [&](char32_t c) {
        // Zero slots and characters already converted are skipped; the code stored is whatever
        // iconv writes, so a character reached from two GBK pairs maps back to a single code.
        if (c == 0 || t.reverse.count(c)) return;
        std::string in;
        AppendUtf8(in, c);
        char out[4];
        char* s = in.data();
        char* d = out;
        size_t sl = in.size(), dl = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &s, &sl, &d, &dl) == static_cast<size_t>(-1)) return;
        const size_t n = static_cast<size_t>(d - out);
        // One output byte is stored as is, two as lead << 8 | trail; an output longer than the
        // four-byte buffer fails and the character is left out.
        if (n == 1) t.reverse[c] = static_cast<unsigned char>(out[0]);
        if (n == 2) t.reverse[c] = static_cast<uint16_t>(static_cast<unsigned char>(out[0]) << 8 |
                                                         static_cast<unsigned char>(out[1]));
    };
    for (char32_t c : t.pairs) add(c);
    add(t.euro);
    iconv_close(cd);
}

const Tables& GetTables() {
    // The lambda runs once, on the first call; the language makes that initialization run only
    // once even when first calls race.
    static const std::unique_ptr<Tables> tables = [] {
        auto t = std::make_unique<Tables>();
        iconv_t cd = iconv_open("UTF-8", "CP936");
        if (cd == reinterpret_cast<iconv_t>(-1)) return t;  // every pair stays unmapped
        for (unsigned lead = kLeadFirst; lead <= kLeadLast; ++lead)
            for (unsigned trail = kTrailFirst; trail <= kTrailLast; ++trail) {
                if (trail == 0x7F) continue;
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                t->pairs[(lead - kLeadFirst) * kTrails + (trail - kTrailFirst)] = ConvertOne(cd, pair, 2);
            }
        const char euro = static_cast<char>(0x80);
        t->euro = ConvertOne(cd, &euro, 1);
        iconv_close(cd);
        BuildReverse(*t);
        return t;
    }();
    return *tables;
}

// Walks the GBK text and calls emit(codePoint, gbkStart) per character.
template <class Emit>
void WalkGbk(std::string_view gbk, Emit&& emit) {
    const Tables& t = GetTables();
    size_t i = 0;
    while (i < gbk.size()) {
        unsigned b = static_cast<unsigned char>(gbk[i]);
        if (b < 0x80) {
            emit(static_cast<char32_t>(b), i);
            ++i;
            continue;
        }
        if (b >= kLeadFirst && b <= kLeadLast && i + 1 < gbk.size()) {
            unsigned trail = static_cast<unsigned char>(gbk[i + 1]);
            if (trail >= kTrailFirst && trail <= kTrailLast && trail != 0x7F) {
                char32_t c = t.pairs[(b - kLeadFirst) * kTrails + (trail - kTrailFirst)];
                if (c != 0) {
                    emit(c, i);
                    i += 2;
                    continue;
                }
            }
        }
        // A byte that starts no known pair is replaced alone and the walk resumes at the next
        // byte, so a stray lead before 'A' gives U+FFFD followed by 'A'; 0x80 becomes the euro
        // sign when iconv gave one.
        emit(b == 0x80 && t.euro ? t.euro : kReplacement, i);
        ++i;
    }
}

}  // namespace

MappedUtf8 MapGbkToUtf8(std::string_view gbk) {
    MappedUtf8 m;
    // Half again the input leaves room for every pair turning into three UTF-8 bytes.
    m.utf8.reserve(gbk.size() + gbk.size() / 2);
    m.gbkOffset.reserve(gbk.size() + gbk.size() / 2 + 1);
    WalkGbk(gbk, [&](char32_t c, size_t at) {
        AppendUtf8(m.utf8, c);
        // Every UTF-8 byte just appended gets the GBK start of its character: "a" then a pair
        // encoded in three UTF-8 bytes gives offsets 0, 1, 1, 1, and the final push adds 3.
        m.gbkOffset.resize(m.utf8.size(), static_cast<int32_t>(at));
    });
    m.gbkOffset.push_back(static_cast<int32_t>(gbk.size()));
    return m;
}

std::string GbkToUtf8(std::string_view gbk) {
    std::string out;
    out.reserve(gbk.size() + gbk.size() / 2);
    WalkGbk(gbk, [&](char32_t c, size_t) { AppendUtf8(out, c); });
    return out;
}

std::string Utf8ToGbk(std::string_view s) {
    const auto& reverse = GetTables().reverse;
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    auto next = [&]() -> char32_t {  // one code point, or kReplacement for a bad sequence
        const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
        unsigned lead = b(i);
        // Length from the lead byte: 0xxxxxxx one, 110xxxxx two, 1110xxxx three, 11110xxx four; a
        // continuation byte or any other byte as lead is invalid.
        size_t n = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || i + n > s.size()) {
            ++i;
            return kReplacement;
        }
        // Keeps the payload bits of the lead: 0x7F >> n is 0x1F for two bytes, 0x0F for three,
        // 0x07 for four.
        char32_t c = n == 1 ? lead : lead & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
            // A bad continuation byte consumes only the lead, so the next call starts over at the
            // byte after it.
            if ((b(i + k) & 0xC0) != 0x80) {
                ++i;
                return kReplacement;
            }
            c = (c << 6) | (b(i + k) & 0x3F);
        }
        i += n;
        return c;
    };
    while (i < s.size()) {
        char32_t c = next();
        if (c == 0) break;
        if (c >= 0xD800 && c <= 0xDBFF && i < s.size()) {
            const size_t save = i;
            char32_t lo = next();
            // Joins an encoded surrogate pair: D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200
            // = 0x1F600; anything else after a high surrogate is rewound and read again on its
            // own.
            if (lo >= 0xDC00 && lo <= 0xDFFF) c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
            else i = save;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        auto it = reverse.find(c);
        if (it == reverse.end()) {
            out += '?';
        } else {
            // Two-byte codes go out high byte first, matching how BuildReverse packed them.
            if (it->second > 0xFF) out += static_cast<char>(it->second >> 8);
            out += static_cast<char>(it->second & 0xFF);
        }
    }
    return out;
}

}  // namespace velmo::script
