// Fuzzes RegexObject with any pattern bytes, subject bytes and options: no
// crash, and every match and group is a piece of the subject.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "script/RegexObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t flags = data[0];
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t cut = rest.find('\0');
    if (cut == std::string::npos) return 0;
    const velmo::Text pattern(rest.substr(0, cut));
    const velmo::Text subject(rest.substr(cut + 1));
    velmo::RegexObject re;
    re.RegexCreate(pattern, subject, flags & 1, flags & 2, flags & 4, flags & 8);
    const int count = re.MatchCount();
    for (int i = 1; i <= count && i <= 64; ++i) {
        int pos = 0;
        const velmo::Text m = re.MatchText(i, &pos);
        if (subject.str().find(m.str()) == std::string::npos) std::abort();
        for (int g = 1; g <= re.SubMatchCount(); ++g)
            if (subject.str().find(re.SubMatchText(i, g).str()) == std::string::npos) std::abort();
    }
    re.RegexReplace("[$1$&$$]");
    return 0;
}
