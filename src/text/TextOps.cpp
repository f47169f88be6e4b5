// The text, byte and number operations, and TextBetween.
//
// The searching operations walk the text one GBK character at a time from
// where they start (two bytes when the byte is 0x80 or more, else one) and try
// a match only at a character start. To stay fast on big pages they do not
// walk byte by byte: they look for a candidate with memchr/memcmp and then
// decide whether the candidate is a character start of the walk. That needs
// only the bytes just before it: a byte below 0x80 always ends a character,
// so the byte after it begins one; within a run of bytes of 0x80 or more that
// begins at a character start, characters begin at every second byte. A
// candidate is therefore a character start exactly when the run of high
// bytes right before it (not counting bytes before the walk's start) has an
// even length.
#include "text/TextOps.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace velmo {

const char* const QuoteMarker = "#\xD2\xFD\xBA\xC5";

namespace {

using u8 = unsigned char;
constexpr size_t npos = std::string::npos;

constexpr std::array<u8, 256> MakeFoldTable() {
    std::array<u8, 256> t{};
    for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<u8>(i);
    for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<size_t>(c)] = static_cast<u8>(c + 32);
    return t;
}
// Folds the 26 ASCII letters to lower case; every other byte maps to itself.
constexpr std::array<u8, 256> kFold = MakeFoldTable();

inline const u8* Bytes8(const Text& t) { return reinterpret_cast<const u8*>(t.data()); }
inline size_t CharStep(u8 b) { return b >= 0x80 ? 2 : 1; }

bool EqualFolded(const u8* a, const u8* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (kFold[a[i]] != kFold[b[i]]) return false;
    return true;
}

// The first position c in [from, end - m] where the m bytes of s stand,
// compared exactly; npos when there is none.
size_t NextCandidate(const u8* p, size_t from, size_t end, const u8* s, size_t m) {
    if (from > end || m > end - from) return npos;
    const size_t last = end - m;
    size_t i = from;
    while (i <= last) {
        const void* q = std::memchr(p + i, s[0], last - i + 1);
        if (!q) return npos;
        i = static_cast<size_t>(static_cast<const u8*>(q) - p);
        if (std::memcmp(p + i + 1, s + 1, m - 1) == 0) return i;
        ++i;
    }
    return npos;
}

// Like NextCandidate, comparing under the case rule.
size_t NextCandidateFolded(const u8* p, size_t from, size_t end, const u8* s, size_t m) {
    if (from > end || m > end - from) return npos;
    const size_t last = end - m;
    const u8 first = kFold[s[0]];
    const bool letter = first >= 'a' && first <= 'z';
    for (size_t i = from; i <= last; ++i) {
        if (letter) {
            if ((p[i] | 0x20) != first) continue;
        } else {
            const void* q = std::memchr(p + i, s[0], last - i + 1);
            if (!q) return npos;
            i = static_cast<size_t>(static_cast<const u8*>(q) - p);
        }
        if (EqualFolded(p + i + 1, s + 1, m - 1)) return i;
    }
    return npos;
}

// Whether c is a character start of a walk that passes through w (a known
// character start, w <= c).
inline bool IsCharStart(const u8* p, size_t w, size_t c) {
    size_t i = c;
    while (i > w && p[i - 1] >= 0x80) --i;
    return ((c - i) & 1) == 0;
}

// The first match of s (m > 0 bytes) that begins at a character start of the
// walk starting at `from` and lies wholly within [from, end); npos if none.
constexpr bool kFoldLetters = true;  // WalkFind's fold
size_t WalkFind(const u8* p, size_t from, size_t end, const u8* s, size_t m, bool fold) {
    size_t w = from;
    for (;;) {
        size_t c = fold ? NextCandidateFolded(p, w, end, s, m) : NextCandidate(p, w, end, s, m);
        if (c == npos) return npos;
        if (IsCharStart(p, w, c)) return c;
        w = c + 1;  // c is a trail byte, so the next byte begins a character
    }
}

// A cursor over a text that reads full-width forms as their ASCII characters
// (0xA3 0xA1..0xFE) and the full-width space as a space. Any other
// double-byte character reads as kOther.
constexpr int kOther = 0x100;
constexpr int kEnd = -1;

class NumberCursor {
public:
    explicit NumberCursor(const Text& t) : p_(Bytes8(t)), n_(static_cast<size_t>(t.size())) {}
    int Peek() const {
        if (i_ >= n_) return kEnd;
        u8 b = p_[i_];
        if (b < 0x80) return b;
        if (i_ + 1 >= n_) return kOther;
        u8 trail = p_[i_ + 1];
        if (b == 0xA3 && trail >= 0xA1 && trail <= 0xFE) return trail - 0x80;
        if (b == 0xA1 && trail == 0xA1) return ' ';
        return kOther;
    }
    void Next() { i_ += CharStep(p_[i_]); }

private:
    const u8* p_;
    size_t n_;
    size_t i_ = 0;
};

bool IsWhite(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

template <class S>
int CompareViews(const S& a, const S& b) {
    int r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

}  // namespace

int TextLength(const Text& t) { return t.size(); }

Text TextLeft(const Text& t, int n) {
    if (n <= 0) return Text();
    return Text(t.view().substr(0, static_cast<size_t>(n)));
}

Text TextRight(const Text& t, int n) {
    if (n <= 0) return Text();
    if (n >= t.size()) return t;
    return Text(t.view().substr(static_cast<size_t>(t.size() - n)));
}

Text TextMid(const Text& t, int start, int n) {
    if (start < 1 || start > t.size() || n <= 0) return Text();
    return Text(t.view().substr(static_cast<size_t>(start - 1), static_cast<size_t>(n)));
}

int FindText(const Text& t, const Text& sub, int start, bool ignoreCase) {
    const int n = t.size();
    if (start < 1) start = 1;
    if (start > n) return -1;
    if (sub.empty()) return 1;
    size_t c = WalkFind(Bytes8(t), static_cast<size_t>(start - 1), static_cast<size_t>(n), Bytes8(sub),
                        static_cast<size_t>(sub.size()), ignoreCase);
    return c == npos ? -1 : static_cast<int>(c) + 1;
}

int FindTextReverse(const Text& t, const Text& sub, int end, bool ignoreCase) {
    if (end <= 1) return -1;
    const size_t limit = std::min(static_cast<size_t>(end) - 1, static_cast<size_t>(t.size()));
    if (limit == 0) return -1;
    if (sub.empty()) return 1;
    const u8* p = Bytes8(t);
    const size_t m = static_cast<size_t>(sub.size());
    size_t last = npos;
    // The walk begins at the first byte; each match is remembered and the
    // walk goes on one character past it, so overlapping matches count too.
    for (size_t w = 0;;) {
        size_t c = WalkFind(p, w, limit, Bytes8(sub), m, ignoreCase);
        if (c == npos) break;
        last = c;
        w = c + CharStep(p[c]);
    }
    return last == npos ? -1 : static_cast<int>(last) + 1;
}

Text ReplaceText(const Text& t, const Text& sub, const Text& replacement, int start, int count,
                 bool caseSensitive) {
    const int n = t.size();
    if (t.empty() || sub.empty() || start > n || count == 0) return t;
    if (start < 1) start = 1;
    const u8* p = Bytes8(t);
    const size_t m = static_cast<size_t>(sub.size());
    std::string out;
    out.reserve(static_cast<size_t>(n));
    size_t w = static_cast<size_t>(start - 1);
    out.append(t.data(), w);
    for (int left = count; left != 0;) {
        size_t c = WalkFind(p, w, static_cast<size_t>(n), Bytes8(sub), m, !caseSensitive);
        if (c == npos) break;
        out.append(t.data() + w, c - w);
        out += replacement.str();
        w = c + m;
        if (left > 0) --left;
    }
    out.append(t.data() + w, static_cast<size_t>(n) - w);
    return Text(std::move(out));
}

ValueList<Text> SplitText(const Text& t, const Text& delimiter, int maxItems) {
    ValueList<Text> items;
    if (t.empty() || maxItems == 0 || maxItems < kAll) return items;
    if (delimiter.empty()) {
        items.push_back(t);
        return items;
    }
    const u8* p = Bytes8(t);
    const size_t n = static_cast<size_t>(t.size());
    const size_t m = static_cast<size_t>(delimiter.size());
    size_t piece = 0;
    int left = maxItems;
    while (left != 0) {
        size_t c = WalkFind(p, piece, n, Bytes8(delimiter), m, !kFoldLetters);
        if (c == npos) break;
        items.emplace_back(t.view().substr(piece, c - piece));
        piece = c + m;
        if (left > 0) --left;
    }
    if (left != 0 && piece < n) items.emplace_back(t.view().substr(piece));
    return items;
}

Text TrimText(const Text& t) {
    const u8* p = Bytes8(t);
    const size_t n = static_cast<size_t>(t.size());
    size_t begin = 0;
    while (begin < n) {
        if (p[begin] == ' ')
            begin += 1;
        else if (p[begin] == 0xA1 && begin + 1 < n && p[begin + 1] == 0xA1)
            begin += 2;
        else
            break;
    }
    // The last character can only be a space when the last byte is 0x20 or
    // 0xA1; otherwise no walk is needed to find where the text ends.
    size_t end = n;
    if (begin < n && (p[n - 1] == ' ' || p[n - 1] == 0xA1)) {
        end = begin;
        for (size_t i = begin; i < n;) {
            size_t step = std::min(CharStep(p[i]), n - i);
            bool space = p[i] == ' ' || (step == 2 && p[i] == 0xA1 && p[i + 1] == 0xA1);
            i += step;
            if (!space) end = i;
        }
    }
    if (begin == 0 && end == n) return t;
    return Text(t.view().substr(begin, end > begin ? end - begin : 0));
}

Text RemoveSpaces(const Text& t) {
    const u8* p = Bytes8(t);
    const size_t n = static_cast<size_t>(t.size());
    std::string out;
    size_t run = 0;  // start of the bytes not yet copied
    size_t i = 0;
    while (i < n) {
        const u8 b = p[i];
        if (b == ' ') {
            out.append(t.data() + run, i - run);
            run = ++i;
        } else if (b < 0x80) {
            ++i;
        } else if (b == 0xA1 && i + 1 < n && p[i + 1] == 0xA1) {
            out.append(t.data() + run, i - run);
            i += 2;
            run = i;
        } else {
            i += 2;
        }
    }
    if (run == 0) return t;
    if (run < n) out.append(t.data() + run, n - run);
    return Text(std::move(out));
}

namespace {
enum class Letters { Upper, Lower };
Text ChangeCase(const Text& t, Letters to) {
    const bool upper = to == Letters::Upper;
    std::string s = t.str();
    for (size_t i = 0; i < s.size();) {
        const u8 b = static_cast<u8>(s[i]);
        if (upper && b >= 'a' && b <= 'z') s[i] = static_cast<char>(b - 32);
        if (!upper && b >= 'A' && b <= 'Z') s[i] = static_cast<char>(b + 32);
        i += CharStep(b);
    }
    return Text(std::move(s));
}
}  // namespace

Text ToUpper(const Text& t) { return ChangeCase(t, Letters::Upper); }
Text ToLower(const Text& t) { return ChangeCase(t, Letters::Lower); }

int CharCode(const Text& t, int pos) {
    if (pos < 1 || pos > t.size()) return 0;
    return static_cast<signed char>(t.at(pos - 1));
}

Text CharFromCode(int c) {
    const char b = static_cast<char>(static_cast<unsigned>(c) & 0xFFu);
    if (b == 0) return Text();
    return Text(std::string(1, b));
}

Text BlankText(int n) {
    if (n < 1) return Text();
    return Text(std::string(static_cast<size_t>(n), ' '));
}

int CompareText(const Text& a, const Text& b) { return CompareViews(a.view(), b.view()); }

int CompareTextCase(const Text& a, const Text& b, bool caseSensitive) {
    const u8* pa = Bytes8(a);
    const u8* pb = Bytes8(b);
    const size_t na = static_cast<size_t>(a.size());
    const size_t nb = static_cast<size_t>(b.size());
    // One character as one unit: a double-byte character is lead * 256 + trail
    // (a lead byte cut off at the end counts as itself).
    auto unit = [caseSensitive](const u8* p, size_t n, size_t& i) {
        unsigned v = p[i];
        if (v >= 0x80 && i + 1 < n) {
            v = v << 8 | p[i + 1];
            i += 2;
            return v;
        }
        ++i;
        return caseSensitive ? v : kFold[v];
    };
    size_t i = 0, j = 0;
    while (i < na && j < nb) {
        unsigned ua = unit(pa, na, i);
        unsigned ub = unit(pb, nb, j);
        if (ua != ub) return ua < ub ? -1 : 1;
    }
    if (i < na) return 1;
    if (j < nb) return -1;
    return 0;
}

int ToInt(const Text& t) {
    NumberCursor c(t);
    while (IsWhite(c.Peek())) c.Next();
    bool negative = false;
    if (c.Peek() == '+' || c.Peek() == '-') {
        negative = c.Peek() == '-';
        c.Next();
    }
    // Saturates at the int range instead of overflowing.
    int64_t v = 0;
    for (int d = c.Peek(); IsDigit(d); c.Next(), d = c.Peek()) {
        v = v * 10 + (d - '0');
        if (v > int64_t{INT_MAX} + 1) v = int64_t{INT_MAX} + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    return static_cast<int>(v);
}

int ToInt(double d) { return TruncateToInt(d); }

int ToInt(int64_t v) { return static_cast<int>(static_cast<uint32_t>(v)); }

double ToNumber(const Text& t) {
    NumberCursor c(t);
    while (IsWhite(c.Peek())) c.Next();
    std::string s;
    if (c.Peek() == '+' || c.Peek() == '-') {
        if (c.Peek() == '-') s += '-';
        c.Next();
    }
    int digits = 0;
    auto takeDigits = [&] {
        int k = 0;
        for (int d = c.Peek(); IsDigit(d); c.Next(), d = c.Peek(), ++k) s += static_cast<char>(d);
        return k;
    };
    digits += takeDigits();
    if (c.Peek() == '.') {
        s += '.';
        c.Next();
        digits += takeDigits();
    }
    if (digits == 0) return 0.0;
    if (c.Peek() == 'e' || c.Peek() == 'E') {
        // The exponent counts only when digits follow; peek on a copy.
        NumberCursor save = c;
        std::string exp = "e";
        c.Next();
        if (c.Peek() == '+' || c.Peek() == '-') {
            exp += static_cast<char>(c.Peek());
            c.Next();
        }
        size_t before = s.size();
        s += exp;
        if (takeDigits() == 0) {
            s.resize(before);
            c = save;
        }
    }
    // The C locale, whatever LC_NUMERIC the process runs with.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(s.c_str(), nullptr, cLocale);
}

int TruncateToInt(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return INT_MAX;
    if (d <= -2147483648.0) return INT_MIN;
    return static_cast<int>(d);
}

Text ToText(int v) { return ToText(static_cast<int64_t>(v)); }

Text ToText(int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return Text(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

Text ToText(const Bytes& b) { return Text(b.view()); }

int BytesLength(const Bytes& b) { return static_cast<int>(b.size()); }

Bytes BytesLeft(const Bytes& b, int n) {
    if (n <= 0) return Bytes();
    return Bytes(b.str().substr(0, static_cast<size_t>(n)));
}

Bytes BytesRight(const Bytes& b, int n) {
    if (n <= 0) return Bytes();
    if (static_cast<size_t>(n) >= b.size()) return b;
    return Bytes(b.str().substr(b.size() - static_cast<size_t>(n)));
}

Bytes BytesMid(const Bytes& b, int start, int n) {
    if (n <= 0) return Bytes();
    int64_t s = std::clamp<int64_t>(start, 1, static_cast<int64_t>(b.size()) + 1);
    return Bytes(b.str().substr(static_cast<size_t>(s - 1), static_cast<size_t>(n)));
}

int FindBytes(const Bytes& b, const Bytes& sub, int start) {
    if (sub.empty()) return -1;
    if (start < 1) start = 1;
    if (static_cast<size_t>(start) > b.size()) return -1;
    size_t c = b.view().find(sub.view(), static_cast<size_t>(start - 1));
    return c == npos ? -1 : static_cast<int>(c) + 1;
}

Bytes BlankBytes(int n) {
    if (n <= 0) return Bytes();
    return Bytes(std::string(static_cast<size_t>(n), '\0'));
}

int CompareBytes(const Bytes& a, const Bytes& b, int n) {
    if (n <= 0) return 0;
    return CompareViews(a.view().substr(0, static_cast<size_t>(n)), b.view().substr(0, static_cast<size_t>(n)));
}

Bytes ToBytes(const Text& t) { return Bytes(t.str()); }

Bytes ToBytes(const ValueList<uint8_t>& items) { return Bytes(items.data(), items.size()); }

int32_t BytesGetInt32(const Bytes& b, int pos) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
        int64_t at = static_cast<int64_t>(pos) - 1 + k;  // 0-based; outside the bytes counts as zero
        if (at >= 0 && at < static_cast<int64_t>(b.size()))
            v |= static_cast<uint32_t>(static_cast<u8>(b.data()[at])) << (8 * k);
    }
    return static_cast<int32_t>(v);
}

Text BytesGetText(const Bytes& b, int pos) {
    if (pos < 1 || static_cast<size_t>(pos) > b.size()) return Text();
    return Text(b.view().substr(static_cast<size_t>(pos - 1)));
}

double IntegerDivide(double a, double b) {
    if (b == 0) return 0;
    return std::trunc(a / b);
}

double Modulo(double a, double b) {
    if (b == 0) return 0;
    return std::fmod(a, b);
}

Text TextBetween(const Text& source, const Text& left, const Text& right, int start, bool ignoreCase) {
    const Text quote("\"");
    const Text marker(QuoteMarker);
    const Text L = ReplaceText(left, marker, quote, 1, kAll, kCaseSensitive);
    const Text R = ReplaceText(right, marker, quote, 1, kAll, kCaseSensitive);
    int p = FindText(source, L, start, ignoreCase);
    if (p == -1) return Text();
    p += L.size();
    int q = FindText(source, R, p, ignoreCase);
    if (q == -1) return Text();
    return TextMid(source, p, q - p);
}

}  // namespace velmo
