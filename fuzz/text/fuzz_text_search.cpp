// Fuzzes the searching text operations against the plain character walk and
// checks their invariants: positions in range and on character starts,
// ReplaceText with count 0 is the identity, SplitText's items joined with the
// delimiter give a prefix of the text, TextBetween's result lies in the source.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

#include "text/ReferenceWalk.h"
#include "text/TextOps.h"

using namespace velmo;
using namespace velmo::reference;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// Whether pos (1-based) is a character start of the walk that begins at from.
bool OnCharStart(const std::string& t, int from, int pos) {
    size_t i = static_cast<size_t>(std::max(from, 1) - 1);
    while (i + 1 < static_cast<size_t>(pos)) i += RefStep(t, i);
    return i + 1 == static_cast<size_t>(pos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int start = in.ConsumeIntegral<int>();
    const int count = in.ConsumeIntegralInRange<int>(-3, 5);
    const bool fold = in.ConsumeBool();
    // Text can hold no zero byte; cut each piece at its first one, as Text does.
    const std::string sub = Text(in.ConsumeRandomLengthString(16)).str();
    const std::string rep = Text(in.ConsumeRandomLengthString(8)).str();
    const std::string right = Text(in.ConsumeRandomLengthString(8)).str();
    const std::string t = Text(in.ConsumeRemainingBytesAsString()).str();
    const int n = static_cast<int>(t.size());
    const int m = static_cast<int>(sub.size());

    const int f = FindText(t, sub, start, fold);
    Check(f == RefFind(t, sub, start, fold));
    if (f != -1 && m > 0) {
        Check(f >= std::max(start, 1) && f + m - 1 <= n);
        Check(OnCharStart(t, start, f));
        Check(RefEqual(t, static_cast<size_t>(f - 1), sub, fold));
    }

    const int r = FindTextReverse(t, sub, start, fold);
    Check(r == RefFindReverse(t, sub, start, fold));
    if (r != -1 && m > 0) {
        Check(r >= 1 && r + m - 1 <= std::min(n, start - 1));
        Check(OnCharStart(t, 1, r));
    }
    Check(FindTextReverse(t, sub, INT_MAX, fold) == RefFindReverse(t, sub, INT_MAX, fold));

    Check(ReplaceText(t, sub, rep, start, 0, !fold).str() == t);
    Check(ReplaceText(t, sub, rep, start, count, !fold).str() == RefReplace(t, sub, rep, start, count, fold));

    const ValueList<Text> items = SplitText(t, sub, count);
    std::vector<std::string> strs;
    std::string joined;
    for (size_t i = 0; i < items.size(); ++i) {
        strs.push_back(items[i].str());
        joined += (i ? sub : std::string()) + items[i].str();
    }
    Check(t.compare(0, joined.size(), joined) == 0);
    Check(strs == RefSplit(t, sub, count));

    const Text between = TextBetween(t, sub, right, start, fold);
    Check(between.size() < std::max(n, 1));
    if (!between.empty()) Check(t.find(between.str()) != std::string::npos);
    return 0;
}
