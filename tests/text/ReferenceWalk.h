// A plain reference for the searching text operations: walks character by
// character exactly as they are described, with no shortcuts. The tests and
// the fuzz targets compare the fast implementations against it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace velmo::reference {

// Compares sub with t at byte offset at; the caller must first check that sub fits. Folding lowers
// only ASCII A to Z on both sides, so a trail byte in that range folds too.
inline bool RefEqual(const std::string& t, size_t at, const std::string& sub, bool fold) {
    for (size_t k = 0; k < sub.size(); ++k) {
        unsigned char a = static_cast<unsigned char>(t[at + k]);
        unsigned char b = static_cast<unsigned char>(sub[k]);
        if (fold) {
            if (a >= 'A' && a <= 'Z') a += 32;
            if (b >= 'A' && b <= 'Z') b += 32;
        }
        if (a != b) return false;
    }
    return true;
}

// A byte of 0x80 or more is taken as a lead byte and moves the walk two bytes. A lead byte that is
// the last byte steps past the end, which ends the loops.
inline size_t RefStep(const std::string& t, size_t i) {
    return static_cast<unsigned char>(t[i]) >= 0x80 ? 2 : 1;
}

// start counts from 1, and anything below 1 means the first byte. The walk begins at start, so a
// trail byte there is treated as a character start. An empty sub returns 1 whenever start lies
// inside t.
inline int RefFind(const std::string& t, const std::string& sub, int start, bool fold) {
    size_t i = start < 1 ? 0 : static_cast<size_t>(start - 1);
    if (i >= t.size()) return -1;
    if (sub.empty()) return 1;
    for (; i < t.size(); i += RefStep(t, i))
        if (t.size() - i >= sub.size() && RefEqual(t, i, sub, fold)) return static_cast<int>(i) + 1;
    return -1;
}

// A match must end before byte end, so "abcabc", "bc", 6 gives limit 5. The match at 5 would need
// byte 6, leaving 2. The walk goes forward and keeps the last hit because character starts are
// known only from the front.
inline int RefFindReverse(const std::string& t, const std::string& sub, int end, bool fold) {
    if (end <= 1) return -1;
    size_t limit = std::min(static_cast<size_t>(end - 1), t.size());
    if (limit == 0) return -1;
    if (sub.empty()) return 1;
    int last = -1;
    for (size_t i = 0; i < limit; i += RefStep(t, i))
        if (limit - i >= sub.size() && RefEqual(t, i, sub, fold)) last = static_cast<int>(i) + 1;
    return last;
}

inline std::string RefReplace(const std::string& t, const std::string& sub, const std::string& rep, int start,
                       int count, bool fold) {
    if (t.empty() || sub.empty() || start > static_cast<int>(t.size()) || count == 0) return t;
    size_t i = start < 1 ? 0 : static_cast<size_t>(start - 1);
    std::string out = t.substr(0, i);
    while (i < t.size()) {
        // A negative count never reaches zero, so it means replace all.
        if (count == 0 || t.size() - i < sub.size()) break;
        if (RefEqual(t, i, sub, fold)) {
            out += rep;
            i += sub.size();
            if (count > 0) --count;
        } else {
            // The min keeps a lone lead byte at the end from reading past t.
            size_t step = std::min(RefStep(t, i), t.size() - i);
            out += t.substr(i, step);
            i += step;
        }
    }
    if (i < t.size()) out += t.substr(i);
    return out;
}

inline std::vector<std::string> RefSplit(const std::string& t, const std::string& d, int maxItems) {
    std::vector<std::string> items;
    if (t.empty() || maxItems == 0 || maxItems < -1) return items;
    if (d.empty()) return {t};
    size_t piece = 0, i = 0;
    while (i < t.size() && maxItems != 0) {
        if (t.size() - i >= d.size() && RefEqual(t, i, d, false)) {
            items.push_back(t.substr(piece, i - piece));
            i += d.size();
            piece = i;
            if (maxItems > 0) --maxItems;
        } else {
            i += RefStep(t, i);
        }
    }
    // The trailing piece is kept only if it is non-empty, so "a,,b," splits into "a", "", "b".
    if (maxItems != 0 && piece < t.size()) items.push_back(t.substr(piece));
    return items;
}

}  // namespace velmo::reference
