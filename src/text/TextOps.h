// The text, byte and number operations every rule is written in, and
// TextBetween. Positions are 1-based byte positions, -1 means "not found",
// and no operation fails: bad positions or counts give the empty value.
// Searches walk GBK characters: a match is only tried where a character
// begins, counted from where the walk starts.
#pragma once

#include <climits>
#include <cstdint>

#include "base/Text.h"

namespace velmo {

// The marker that stands for one double-quote character in marker texts.
extern const char* const QuoteMarker;  // "#引号" in GBK

constexpr int kAll = -1;  // "all occurrences" / "all items"

// The letter-case arguments by name. Their sense differs: FindText,
// FindTextReverse and TextBetween take ignoreCase, ReplaceText and
// CompareTextCase take caseSensitive; each name is for the argument it
// spells, and leaving either out compares letters the other way.
inline constexpr bool kIgnoreCase = true;     // for ignoreCase
inline constexpr bool kCaseSensitive = true;  // for caseSensitive

int TextLength(const Text& t);
Text TextLeft(const Text& t, int n);
Text TextRight(const Text& t, int n);
Text TextMid(const Text& t, int start, int n);
int FindText(const Text& t, const Text& sub, int start = 1, bool ignoreCase = false);
// end defaults to "the whole text".
int FindTextReverse(const Text& t, const Text& sub, int end = INT_MAX, bool ignoreCase = false);
Text ReplaceText(const Text& t, const Text& sub, const Text& replacement = Text(), int start = 1,
                 int count = kAll, bool caseSensitive = false);
ValueList<Text> SplitText(const Text& t, const Text& delimiter = ",", int maxItems = kAll);
Text TrimText(const Text& t);
Text RemoveSpaces(const Text& t);
Text ToUpper(const Text& t);
Text ToLower(const Text& t);
int CharCode(const Text& t, int pos = 1);
Text CharFromCode(int c);
Text BlankText(int n);
template <class... T>
Text ConcatText(const Text& a, const Text& b, const T&... rest) {
    Text r = a;
    r += b;
    ((r += Text(rest)), ...);
    return r;
}
int CompareText(const Text& a, const Text& b);
int CompareTextCase(const Text& a, const Text& b, bool caseSensitive);

int ToInt(const Text& t);
int ToInt(double d);
int ToInt(int64_t v);
double ToNumber(const Text& t);
int TruncateToInt(double d);
Text ToText(int v);
Text ToText(int64_t v);
Text ToText(const Bytes& b);
inline Text ToText(const Text& t) { return t; }

int BytesLength(const Bytes& b);
Bytes BytesLeft(const Bytes& b, int n);
Bytes BytesRight(const Bytes& b, int n);
Bytes BytesMid(const Bytes& b, int start, int n);
int FindBytes(const Bytes& b, const Bytes& sub, int start = 1);
Bytes BlankBytes(int n);
template <class... T>
Bytes ConcatBytes(const Bytes& a, const Bytes& b, const T&... rest) {
    Bytes r = a;
    r.append(b.data(), b.size());
    ((r.append(rest.data(), rest.size())), ...);
    return r;
}
int CompareBytes(const Bytes& a, const Bytes& b, int n);
Bytes ToBytes(const Text& t);
Bytes ToBytes(const ValueList<uint8_t>& items);
int32_t BytesGetInt32(const Bytes& b, int pos = 1);  // BytesGetValue kind 3
Text BytesGetText(const Bytes& b, int pos = 1);      // BytesGetValue kind 10

double IntegerDivide(double a, double b);
double Modulo(double a, double b);

// The text between the first `left` at or after `start` and the first
// `right` after it; "#引号" in either marker stands for a double quote.
Text TextBetween(const Text& source, const Text& left, const Text& right, int start = 0,
                 bool ignoreCase = false);

}  // namespace velmo
